/*
 * Runs a modal chooser that filters a rackspace tree by name and gives back the indexes of the
 * variation picked. selectRackspace() keeps the component and its window on the stack, runs the
 * loop on the component itself and reads the selection only after a non-zero result. Typing
 * refills the tree, while the filter field offers its keys to the selector first, which turns
 * plain Up and Down into moves in the tree; the focus can thus stay in the field. The tree works
 * in chooser mode, where selecting a row switches nothing in the show.
 */
#include "ui/browser/QuickRackspaceSelector.h"

#include "app/ModalContentFocus.h"
#include "app/WindowBackground.h"
#include "ui/browser/BrowserControls.h"
#include "ui/browser/RackSpacesTreeView.h"

namespace vux
{

namespace
{
/** Closing the window ends the selector's run as "Cancel" does. */
class SelectorWindow final : public juce::DialogWindow
{
public:
    SelectorWindow (QuickRackspaceSelector& content)
        : juce::DialogWindow ("Select a rackspace/variation", getWindowBackgroundColour(), true, true), selector (content)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, false);
        // The window takes its size from the content, so the selector must have set its own size
        // before it gets here.
        setContentNonOwned (&content, true);
        centreWithSize (getWidth(), getHeight());
    }

    // Only ends the modal loop; the window itself goes when selectRackspace() returns.
    void closeButtonPressed() override { selector.exitModalState (0); }

    // What the user types goes to the filter (see ModalContentFocus).
    void focusGained (FocusChangeType) override { selector.teFilter.grabKeyboardFocus(); }

private:
    QuickRackspaceSelector& selector;
};
} // namespace

bool QuickRackspaceSelector::canModalEventBeSentToComponent (const juce::Component* target)
{
    // The loop is modal on this component, and the window around it is its parent, which JUCE
    // would otherwise treat as blocked. Letting its events through keeps the title bar usable.
    return ModalContentFocus::isOwnWindow (*this, target);
}

bool QuickRackspaceSelector::FilterField::keyPressed (const juce::KeyPress& key)
{
    // The selector's key listener sees every key first; the editor gets the rest.
    if (auto* selector = findParentComponentOfClass<QuickRackspaceSelector>(); selector != nullptr && selector->keyPressed (key, this))
        return true;

    return juce::TextEditor::keyPressed (key);
}

QuickRackspaceSelector::QuickRackspaceSelector (const ProgramServices& services)
{
    pnlRackSpaces = std::make_unique<RackSpacesTreeView> (services, true);
    addAndMakeVisible (*pnlRackSpaces);

    lblFilter.setJustificationType (juce::Justification::centredLeft);
    lblFilter.setEditable (false, false, false);
    addAndMakeVisible (lblFilter);

    teFilter.setMultiLine (false);
    teFilter.setReturnKeyStartsNewLine (false);
    teFilter.setScrollbarsShown (false);
    teFilter.setCaretVisible (true);
    teFilter.setPopupMenuEnabled (false);
    teFilter.setExplicitFocusOrder (1);
    teFilter.addListener (this);
    addAndMakeVisible (teFilter);

    for (auto* button : { &btnCancel, &btnOk })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    setSize (400, 500);
}

QuickRackspaceSelector::~QuickRackspaceSelector() = default;

bool QuickRackspaceSelector::selectRackspace (const ProgramServices& services, int& rackspaceIndex, int& variationIndex)
{
    // Set before anything can fail; getChoice() writes the indexes only on success, so a false
    // result leaves both at -1.
    rackspaceIndex = variationIndex = -1;

    // Declared before the window, and so destroyed after it: the window refers to the selector but
    // does not own it.
    QuickRackspaceSelector selector (services);
    selector.setName ("Select a rackspace/variation");
    // The tree has no rows until its first refresh.
    selector.pnlRackSpaces->refresh();
    SelectorWindow window (selector);
    window.setVisible (true);
    window.toFront (true);
    selector.teFilter.grabKeyboardFocus();

    // Cancel, Escape and closing the window give 0; OK, Return and a double click on a variation
    // row give 1.
    if (selector.runModalLoop() == 0)
        return false;

    return selector.getChoice (rackspaceIndex, variationIndex);
}

bool QuickRackspaceSelector::getChoice (int& rackspaceIndex, int& variationIndex) const
{
    if (pnlRackSpaces->getNumSelectedItems() != 1)
        return false;

    // A rackspace row fails this cast. One can stay selected when its rackspace has no variations
    // to pass the selection on to.
    auto* row = dynamic_cast<PresetTreeViewItem*> (pnlRackSpaces->getSelectedItem (0));

    if (row == nullptr)
        return false;

    rackspaceIndex = row->rackspaceIndex;
    variationIndex = row->variationIndex;
    return true;
}

//==============================================================================
void QuickRackspaceSelector::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff373737));
    g.setColour (juce::Colour (0xffc5c3cf));
    g.fillRect (0, getHeight() - 42, getWidth(), 2);
}

void QuickRackspaceSelector::resized()
{
    const auto w = getWidth(), h = getHeight();
    pnlRackSpaces->setBounds (0, 0, w, h - 48);
    lblFilter.setBounds (8, h - 31, 45, 24);
    teFilter.setBounds (56, h - 31, w - 218, 24);
    btnCancel.setBounds (w - 146, h - 31, 64, 23);
    btnOk.setBounds (w - 74, h - 31, 64, 23);
}

void QuickRackspaceSelector::textEditorTextChanged (juce::TextEditor& editor)
{
    // The refill selects the first variation of the first match, so Return can confirm straight
    // after typing.
    if (&editor == &teFilter)
        pnlRackSpaces->refresh (teFilter.getText().trim());
}

void QuickRackspaceSelector::textEditorReturnKeyPressed (juce::TextEditor&)
{
    exitModalState (1);
}

void QuickRackspaceSelector::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    exitModalState (0);
}

void QuickRackspaceSelector::buttonClicked (juce::Button* button)
{
    exitModalState (button == &btnOk ? 1 : 0);
}

bool QuickRackspaceSelector::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Keys with a modifier are left to the editor, so Shift with an arrow still works on the text.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key.isKeyCode (juce::KeyPress::downKey))
    {
        // The tree's own handling is enough downwards: stepping onto the next rackspace row passes
        // the selection to its first variation.
        pnlRackSpaces->keyPressed (key);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::upKey))
    {
        if (! moveUpFromFirstVariation())
            pnlRackSpaces->keyPressed (key);

        return true;
    }

    return false;
}

// Upwards the tree's own step would stick: from a first variation it lands on the rackspace row,
// which hands the selection straight back. This jumps to the last variation of the rackspace
// listed before, for example from the first variation of row 2 to the fourth of four in row 1.
bool QuickRackspaceSelector::moveUpFromFirstVariation()
{
    auto* row = dynamic_cast<PresetTreeViewItem*> (pnlRackSpaces->getSelectedItem (0));
    auto* rackSpaceRow = row != nullptr ? row->getParentItem() : nullptr;

    // With a later variation, a rackspace row or nothing selected, false leaves the key to the
    // tree.
    if (rackSpaceRow == nullptr || row->getIndexInParent() != 0)
        return false;

    auto* root = rackSpaceRow->getParentItem();
    const auto position = rackSpaceRow->getIndexInParent();

    // The first listed rackspace has nothing above it; true uses up the key and the selection
    // stays.
    if (root == nullptr || position <= 0)
        return true;

    auto* previous = root->getSubItem (position - 1);

    if (! previous->isOpen())
        previous->setOpen (true);

    if (previous->getNumSubItems() > 0)
        previous->getSubItem (previous->getNumSubItems() - 1)->setSelected (true, true, juce::sendNotification);

    if (rackSpaceRow->isOpen())
        rackSpaceRow->setOpen (false);

    // Done last, because opening one rackspace and closing another shifts the rows.
    pnlRackSpaces->scrollToKeepItemVisible (pnlRackSpaces->getSelectedItem (0));
    return true;
}

} // namespace vux
