/*
 * Lists the registered built-in functions, narrows the list by a filter and puts the chosen call
 * into the enclosing code editor. The panel owns the entries; the list box holds only a pointer to
 * them and the indexes that pass the filter. rebuildSuggestions fills the entries and hands them
 * over, setFilter then picks the rows, and each selection change updates the description label.
 * Editor and panel are found by walking up the parents, so steps that need one are skipped while
 * it is absent.
 */
#include "ui/script/ScriptHelperPanel.h"

#include "script/library/SystemFunctionRegistry.h"
#include "ui/script/VXCodeEditorComponent.h"

namespace vux
{

namespace
{
juce::Colour faintHighlight (const juce::Component& c)
{
    // Keeps 30 percent of the highlight's alpha, so 200 becomes 60. The cast selects the withAlpha
    // overload that takes 0 to 255 and not the one that takes a fraction from 0 to 1.
    const auto colour = c.findColour (juce::TextEditor::highlightColourId);
    return colour.withAlpha ((juce::uint8) juce::roundToInt (colour.getAlpha() * 0.3f));
}

juce::String displayTextOf (const juce::String& declaration)
{
    // Cuts the text at the first " system", together with whatever follows it: "function f(integer
    // a) system" becomes "f(integer a)". A declaration without that word loses only its prefix.
    auto text = declaration.replaceFirstOccurrenceOf ("function ", {});
    const int system = text.indexOf (" system");
    return system >= 0 ? text.substring (0, system) : text;
}
} // namespace

//==============================================================================
ScriptHelperPanel::SuggestionsListBox::SuggestionsListBox()
    : juce::ListBox ("lbSuggestions")
{
    setModel (this);
    setOutlineThickness (2);
    setColour (juce::ListBox::outlineColourId, juce::Colour (0x00ffffff));
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
}

ScriptHelperPanel::SuggestionsListBox::~SuggestionsListBox()
{
    // The list box is its own model, and the model base is destroyed before the ListBox base.
    // Detaching here keeps the ListBox destructor from holding a pointer to a dead model.
    setModel (nullptr);
}

void ScriptHelperPanel::SuggestionsListBox::setEntries (const juce::Array<SuggestionEntry>* newEntries)
{
    // Not owned: the array must outlive this list. The panel declares its entries before the list
    // box, so they are destroyed after it. The rows are not refreshed here; the caller does that.
    entries = newEntries;
}

const SuggestionEntry* ScriptHelperPanel::SuggestionsListBox::getEntryForRow (int row) const
{
    if (entries == nullptr || row < 0)
        return nullptr;

    // An empty shownIndexes means no narrowing, so a row is its own index. With shownIndexes
    // holding 4 and 9, row 1 gives entry 9 and row 2 gives -1, hence null. getNumRows has to
    // follow the same convention, or rows and entries would drift apart.
    const int index = shownIndexes.isEmpty() ? row : (row < shownIndexes.size() ? shownIndexes[row] : -1);
    return juce::isPositiveAndBelow (index, entries->size()) ? &entries->getReference (index) : nullptr;
}

void ScriptHelperPanel::SuggestionsListBox::setFilter (const juce::String& newFilter)
{
    filter = newFilter;
    shownIndexes.clearQuick();
    juce::String longest;

    if (entries != nullptr)
    {
        for (int i = 0; i < entries->size(); ++i)
        {
            const auto& text = entries->getReference (i).displayText;

            if (filter.isEmpty() || text.containsIgnoreCase (filter))
            {
                shownIndexes.add (i);

                if (text.length() > longest.length())
                    longest = text;
            }
        }
    }

    // When nothing matches, longest is empty and the panel keeps its width, although all the
    // entries are then listed.
    if (longest.isNotEmpty())
        if (auto* panel = findParentComponentOfClass<ScriptHelperPanel>())
            panel->fitWidthTo (longest);

    updateContent();
    selectRow (0);
    // Called directly because selectRow does not notify when row 0 was selected already, while the
    // entry behind that row may have changed with the filter.
    selectedRowsChanged (0);
    repaint();
}

juce::String ScriptHelperPanel::SuggestionsListBox::getSelectedInsertionText() const
{
    if (auto* entry = getEntryForRow (getLastRowSelected()))
        return entry->insertionText;

    return {};
}

int ScriptHelperPanel::SuggestionsListBox::getNumRows()
{
    if (entries == nullptr)
        return 0;

    return shownIndexes.isEmpty() ? entries->size() : shownIndexes.size();
}

void ScriptHelperPanel::SuggestionsListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (faintHighlight (*this));

    if (auto* entry = getEntryForRow (row))
    {
        g.setColour (juce::Colours::black);

        if (auto* editor = findParentComponentOfClass<VXCodeEditorComponent>())
            g.setFont (editor->getFont());

        g.drawText (entry->displayText, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    }
}

void ScriptHelperPanel::SuggestionsListBox::selectedRowsChanged (int lastRowSelected)
{
    // Without an entry for the row, the label keeps the last description.
    if (auto* entry = getEntryForRow (lastRowSelected))
        if (auto* panel = findParentComponentOfClass<ScriptHelperPanel>())
            panel->getDescriptionLabel().setText (entry->description, juce::dontSendNotification);
}

void ScriptHelperPanel::SuggestionsListBox::choose()
{
    const auto text = getSelectedInsertionText();
    auto* panel = findParentComponentOfClass<ScriptHelperPanel>();

    // The editor swaps the partly typed word for the whole call, so what was typed as a filter
    // does not stay in front of it.
    if (auto* editor = findParentComponentOfClass<VXCodeEditorComponent>())
        editor->replaceWordAtCaret (text);

    if (panel != nullptr)
        panel->setVisible (false);
}

bool ScriptHelperPanel::SuggestionsListBox::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Only a plain Return chooses. Returning true marks the key as used, so it does not travel on
    // to another component; Return with a modifier goes to the list box's own handling, as do the
    // arrow keys.
    if (key.getKeyCode() == juce::KeyPress::returnKey
        && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown()))
    {
        choose();
        return true;
    }

    return juce::ListBox::keyPressed (key);
}

void ScriptHelperPanel::SuggestionsListBox::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    choose();
}

//==============================================================================
ScriptHelperPanel::ScriptHelperPanel (VXScriptManager* manager)
    : scriptManager (manager)
{
    lblDescription.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    lblDescription.setJustificationType (juce::Justification::centredLeft);
    lblDescription.setEditable (false, false, false);
    lblDescription.setColour (juce::Label::textColourId, juce::Colours::black);
    lblDescription.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    lblDescription.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    // Resolved once, at construction; a later change of the highlight colour does not reach the
    // label.
    lblDescription.setColour (juce::Label::backgroundColourId, faintHighlight (*this));

    addAndMakeVisible (suggestions);
    addAndMakeVisible (lblDescription);
    setSize (250, 300);
}

ScriptHelperPanel::~ScriptHelperPanel() = default;

void ScriptHelperPanel::fitWidthTo (const juce::String& text)
{
    if (auto* editor = findParentComponentOfClass<VXCodeEditorComponent>())
        setSize ((int) std::ceil (editor->getFont().getStringWidthFloat (text)) + 20, getHeight());
}

void ScriptHelperPanel::rebuildSuggestions()
{
    entries.clearQuick();
    juce::String longest;

    for (int i = 0; i < SystemFunctionRegistry::getNumSystemFunctionEntries(); ++i)
    {
        const auto& info = SystemFunctionRegistry::getSystemFunctionEntry (i);
        SuggestionEntry entry { displayTextOf (info.declaration), info.description, info.category,
                                juce::String (info.name) + info.argumentHint };

        // Compared before the entry is moved into the array, since its strings may be empty
        // afterwards.
        if (entry.displayText.length() > longest.length())
            longest = entry.displayText;

        entries.add (std::move (entry));
    }

    fitWidthTo (longest);
    suggestions.setEntries (&entries);
    suggestions.updateContent();
    suggestions.selectRow (0);
    suggestions.repaint();

    // The constructor cannot do this, because the panel has no parent at that point and so no
    // editor to take the font from.
    if (auto* editor = findParentComponentOfClass<VXCodeEditorComponent>())
        lblDescription.setFont (editor->getFont());
}

void ScriptHelperPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);
    // This line sits at the top of the 40 pixel description strip and must follow that height in
    // resized.
    g.fillRect (0, getHeight() - 40, getWidth(), 1);
}

bool ScriptHelperPanel::keyPressed (const juce::KeyPress& key)
{
    // Keys that reach the panel itself act as if the list had the focus.
    return suggestions.keyPressed (key);
}

void ScriptHelperPanel::resized()
{
    // At the initial height of 300, the list gets the upper 260 pixels and the label the 40 below.
    suggestions.setBounds (0, 0, getWidth(), getHeight() - 40);
    lblDescription.setBounds (0, getHeight() - 40, getWidth(), 40);
}

} // namespace vux
