/*
 * Lists a processor's input and output buses and lets the user choose another channel layout for
 * them. The constructor copies the processor's layout into pendingLayout, and both lists hold a
 * reference to that one copy, so a menu choice in clickRow shows up in getPendingLayout. The lbx
 * components draw nothing; resized places them and gives their bounds to the real lists. runModal
 * blocks until the dialog ends, through buttonClicked or by being closed. The edits stay in
 * pendingLayout after Cancel too, so a caller has to check the result code before using them.
 */
#include "ui/wiring/BusArrangementComponent.h"

#include "app/WindowBackground.h"

namespace vux
{

namespace
{
/** A colour with its red, green and blue scaled by 1/6. */
juce::Colour sixth (juce::uint32 argb)
{
    const juce::Colour c (argb);
    // Integer division, and the result is opaque: 0xffff4500 has 255, 69 and 0, which become 42,
    // 11 and 0.
    return juce::Colour ((juce::uint8) (c.getRed() / 6), (juce::uint8) (c.getGreen() / 6), (juce::uint8) (c.getBlue() / 6));
}
} // namespace

//==============================================================================
BusArrangementComponent::BusArrangementComponent (AudioProcessorGraph::Node& nodeToEdit)
    : node (nodeToEdit)
{
    // Without a processor the layout stays empty, and the lists below get no rows.
    if (auto* processor = node.getProcessor())
        pendingLayout = processor->getBusesLayout();

    // Both lists refer to the pendingLayout member. It is declared before them and so outlives
    // them on destruction; keep that order.
    inputList = std::make_unique<BusListBox> (node, true, pendingLayout);
    outputList = std::make_unique<BusListBox> (node, false, pendingLayout);

    lbxInputBusList.setName ("lbxInputBusList");
    lbxOutputBusList.setName ("lbxOutputBusList");
    addAndMakeVisible (lbxInputBusList);
    addAndMakeVisible (lbxOutputBusList);
    addAndMakeVisible (*inputList);
    addAndMakeVisible (*outputList);

    for (auto* label : { &lblInputs, &lblOutputs })
    {
        label->setFont (juce::Font (15.0f));
        label->setJustificationType (juce::Justification::centredLeft);
    }

    lblBlockName.setFont (juce::Font (18.0f));
    lblBlockName.setJustificationType (juce::Justification::centred);
    lblBlockName.setText (node.properties["nodeName"].toString(), juce::dontSendNotification);

    for (auto* label : { &lblInputs, &lblBlockName, &lblOutputs })
    {
        label->setEditable (false, false, false);
        label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (label);
    }

    for (auto* button : { &btnClose, &btnApply })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // Comes last because the size change calls resized at once, and that dereferences both lists.
    setSize (400, 400);
}

BusArrangementComponent::~BusArrangementComponent() = default;

// Asks the bus for one layout per channel count from 1 to 35, so two layouts with the same number
// of channels never both appear. The current layout is therefore missing from the result when the
// bus proposes another one of the same size.
juce::Array<juce::AudioChannelSet> BusArrangementComponent::getAvailableLayouts (const juce::AudioProcessor::Bus& bus,
                                                                                 bool skipCurrent, bool& differs)
{
    juce::Array<juce::AudioChannelSet> layouts;
    differs = false;
    const auto current = bus.getCurrentLayout();

    for (int channels = 1; channels <= 35; ++channels)
    {
        const auto layout = bus.supportedLayoutWithChannels (channels);

        if (layout.isDisabled() || ! bus.isLayoutSupported (layout))
            continue;

        if (skipCurrent && layout == current)
            continue;

        layouts.add (layout);
        // The current layout never sets the flag. With skipCurrent, differs is thus true exactly
        // when the result is not empty.
        differs = differs || layout != current;
    }

    return layouts;
}

void BusArrangementComponent::buttonClicked (juce::Button* button)
{
    // In the modal dialog the parent is the dialog window, since the editor is its content
    // component. Ending its modal state makes runModal return this code.
    if (auto* parent = getParentComponent())
        parent->exitModalState (button == &btnApply ? 1 : 0);
}

int BusArrangementComponent::runModal (BusArrangementComponent& editor, juce::Component* parent)
{
    juce::DialogWindow::LaunchOptions options;
    // The dialog does not delete the editor, so its pending layout can still be read after the
    // window has gone.
    options.content.setNonOwned (&editor);
    options.dialogTitle = "Channel and Bus Layout";
    options.dialogBackgroundColour = getWindowBackgroundColour();
    options.componentToCentreAround = parent;
    // Escape ends the dialog without passing through buttonClicked; the result is then 0, as with
    // Cancel.
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    return options.runModal();
}

void BusArrangementComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff858585));
    g.fillRect (9, 22, 384, 1);
}

void BusArrangementComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto* processor = node.getProcessor();
    const auto hasInputs = processor != nullptr && processor->getBusCount (true) > 0;

    lblBlockName.setBounds (8, 3, 384, 16);

    if (hasInputs)
    {
        lblInputs.setBounds (8, 40, 120, 16);
        lbxInputBusList.setBounds (8, 64, 384, 72);
        lblOutputs.setBounds (8, 144, 120, 16);
        // The height leaves 40 pixels for the buttons: at 400 the list runs from 168 to 360, and
        // the buttons start at 368. The branch without inputs ends at the same place, as 64 + 296
        // is also 360.
        lbxOutputBusList.setBounds (8, 168, w - 16, h - 208);
    }
    else
    {
        lblOutputs.setBounds (8, 40, 120, 16);
        lbxOutputBusList.setBounds (8, 64, w - 16, h - 104);
        // With no input buses the label and list are moved out of view instead of being hidden;
        // the real input list follows through the bounds copied below.
        lblInputs.setBounds (-1000, -1000, 120, 16);
        lbxInputBusList.setBounds (-1000, -1000, 384, 72);
    }

    inputList->setBounds (lbxInputBusList.getBounds());
    outputList->setBounds (lbxOutputBusList.getBounds());
    btnClose.setBounds (w - 144, h - 32, 62, 24);
    btnApply.setBounds (w - 72, h - 32, 62, 24);
}

//==============================================================================
BusArrangementComponent::BusListBox::BusListBox (AudioProcessorGraph::Node& nodeToList, bool input,
                                                 juce::AudioProcessor::BusesLayout& layout)
    : juce::ListBox ({}, nullptr), node (nodeToList), isInput (input), pendingLayout (layout)
{
    setName (isInput ? "inputBuses" : "outputBuses");

    // The names are read once, and getNumRows counts them, so a bus added to the processor later
    // gets no row in this list.
    if (auto* processor = node.getProcessor())
    {
        for (int i = 0; i < processor->getBusCount (isInput); ++i)
        {
            auto name = processor->getBus (isInput, i)->getName();

            // Unnamed buses are numbered from zero: the first input becomes "Input #0".
            if (name.isEmpty())
                name = (isInput ? "Input #" : "Output #") + juce::String (i);

            busNames.add (name);
        }
    }

    // Setting the model makes the list box ask for the row count, so the names must be filled in
    // before this.
    setModel (this);
    setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    setOutlineThickness (outlineThickness);
    getViewport()->setScrollBarThickness (4);
    setColour (juce::ListBox::backgroundColourId, isInput ? sixth (0xffff4500) : sixth (0xff4682b4));
}

BusArrangementComponent::BusListBox::~BusListBox()
{
    // The list is its own model. Detaching it here keeps the ListBox base from calling a model
    // that is destroyed before it.
    setModel (nullptr);
}

juce::AudioProcessor::Bus* BusArrangementComponent::BusListBox::getBus (int row) const
{
    if (auto* processor = node.getProcessor())
        return processor->getBus (isInput, row);

    return nullptr;
}

juce::AudioChannelSet BusArrangementComponent::BusListBox::getPendingSet (int row) const
{
    // A row beyond the stored sets yields a default, disabled set instead of reading out of range.
    const auto& sets = isInput ? pendingLayout.inputBuses : pendingLayout.outputBuses;
    return juce::isPositiveAndBelow (row, sets.size()) ? sets.getReference (row) : juce::AudioChannelSet();
}

int BusArrangementComponent::BusListBox::getNumRows()
{
    return busNames.size();
}

bool BusArrangementComponent::BusListBox::hasMenuMark (int row) const
{
    auto* bus = getBus (row);
    bool differs = false;

    // Only the flag matters here. It compares with the processor's current layout, not the pending
    // one, so picking an entry does not make the mark vanish.
    if (bus != nullptr)
        getAvailableLayouts (*bus, true, differs);

    return differs;
}

void BusArrangementComponent::BusListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const auto fill = getWindowBackgroundColour().brighter (0.1f).withAlpha ((juce::uint8) 0x7f);
    const auto outline = getWindowBackgroundColour().brighter (0.4f).withAlpha ((juce::uint8) 0x7f);
    const auto w = (float) width, h = (float) height;

    const juce::Rectangle<float> nameBox (0.0f, 1.0f, (float) nameColumnWidth + 6.0f, h - 2.0f);
    // The 156 is layoutColumnWidth plus 6, and the arrow's 198 is nameColumnWidth plus 6, so the
    // arrow spans the space between the boxes. Change these numbers together with the column
    // widths.
    const juce::Rectangle<float> layoutBox (w - 156.0f, 1.0f, (float) layoutColumnWidth + 6.0f, h - 2.0f);

    for (const auto& box : { nameBox, layoutBox })
    {
        g.setColour (fill);
        g.fillRect (box);
        g.setColour (outline);
        g.drawRect (box, 1.0f);
    }

    g.setColour (outline);
    g.drawArrow ({ 198.0f, h / 2.0f, w - 156.0f, h / 2.0f }, 2.0f, 8.0f, 8.0f);

    if (hasMenuMark (row))
    {
        juce::Path mark;
        mark.addTriangle (w - 15.0f, h / 2.0f - 5.0f, w - 5.0f, h / 2.0f - 5.0f, w - 10.0f, h / 2.0f + 5.0f);
        g.setColour (outline.brighter (0.4f).withAlpha ((juce::uint8) 0x7f));
        g.fillPath (mark);
    }

    g.setColour (findColour (juce::ListBox::textColourId));
    g.setFont (juce::Font (0.6f * h));
    g.drawText (busNames[row], 0, 0, nameColumnWidth, height, juce::Justification::centredRight, true);
    // Shows the pending set, so a choice is visible before it has been applied.
    g.drawText (getPendingSet (row).getDescription(), width - layoutColumnWidth, 0, layoutColumnWidth, height,
                juce::Justification::centredLeft, true);
}

void BusArrangementComponent::BusListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    clickRow (row, e.x);
}

void BusArrangementComponent::BusListBox::clickRow (int row, int x)
{
    // In a list 384 wide the limit is 384 - 150 - 6 - 10 = 218: a click at 217 does nothing, one
    // at 218 goes on.
    if (x < getWidth() - layoutColumnWidth - outlineThickness - 10)
        return;

    selectRow (row);
    auto* bus = getBus (row);

    if (bus == nullptr)
        return;

    bool differs = false;
    // The current layout is kept in this list, so the user can return to it after picking another.
    const auto layouts = getAvailableLayouts (*bus, false, differs);

    if (! differs)
        return;

    juce::PopupMenu menu;
    const auto pending = getPendingSet (row);

    // Ids are index plus one because a popup menu reserves 0 for no choice. The tick follows the
    // pending set, not the processor's.
    for (int k = 0; k < layouts.size(); ++k)
        menu.addItem (k + 1, layouts.getReference (k).getDescription(), true, layouts.getReference (k) == pending);

    int chosen = 0;

    if (chooseFromMenu != nullptr)
    {
        chosen = chooseFromMenu (menu);
    }
    else
    {
        const auto screen = getScreenBounds();
        const juce::Rectangle<int> below (screen.getRight() - outlineThickness,
                                          screen.getY() + outlineThickness + (row + 1) * getRowHeight(), 1, 1);
        chosen = menu.showMenu (juce::PopupMenu::Options().withTargetScreenArea (below));
    }

    if (! juce::isPositiveAndNotGreaterThan (chosen, layouts.size()))
        return;

    const auto& layout = layouts.getReference (chosen - 1);

    if (layout == pending)
        return;

    // A reference into the editor's own pendingLayout: writing here is what hands the choice to
    // the editor.
    auto& sets = isInput ? pendingLayout.inputBuses : pendingLayout.outputBuses;

    if (row < sets.size())
        sets.getReference (row) = layout;
    else
        sets.add (layout);

    repaint();
}

void BusArrangementComponent::BusListBox::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ListBox::backgroundColourId));

    if (busNames.isEmpty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (juce::Font (13.0f));
        // Half the height is passed, so the text sits in the middle of the upper half.
        g.drawText (emptyText, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

} // namespace vux
