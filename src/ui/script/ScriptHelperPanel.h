#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class VXScriptManager;

/** One built-in function as the helper panel lists it. */
struct SuggestionEntry
{
    juce::String displayText;    ///< the declaration without "function " and " system"
    juce::String description;
    juce::String category;
    juce::String insertionText;  ///< the name and its argument template
};

/** The pop-up list of built-in functions a script can call, with the selected one's
    description underneath. A hidden child of a code editor, which shows it under the caret,
    filters it by the word being typed and passes it the arrow keys; Return or a double click
    puts the chosen call in place of that word. Message thread only. */
class ScriptHelperPanel : public juce::Component
{
public:
    class SuggestionsListBox : public juce::ListBox,
                               private juce::ListBoxModel
    {
    public:
        SuggestionsListBox();
        ~SuggestionsListBox() override;

        void setEntries (const juce::Array<SuggestionEntry>* entries);

        /** Keeps the entries whose display text holds the filter (any case); an empty filter,
            or one that nothing matches, shows them all. */
        void setFilter (const juce::String& filter);
        const juce::String& getFilter() const noexcept       { return filter; }

        /** The insertion text of the selected row, empty when none is selected. */
        juce::String getSelectedInsertionText() const;

        /** The entry a row shows, or null. */
        const SuggestionEntry* getEntryForRow (int row) const;

        void paint (juce::Graphics&) override {}
        bool keyPressed (const juce::KeyPress& key) override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        void selectedRowsChanged (int lastRowSelected) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    private:
        void choose();

        const juce::Array<SuggestionEntry>* entries = nullptr;
        juce::Array<int> shownIndexes;
        juce::String filter;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuggestionsListBox)
    };

    explicit ScriptHelperPanel (VXScriptManager* manager);
    ~ScriptHelperPanel() override;

    /** Refills the list from the registered built-in functions and fits the width to the
        longest signature. */
    void rebuildSuggestions();

    SuggestionsListBox& getSuggestionList() noexcept         { return suggestions; }
    juce::Label& getDescriptionLabel() noexcept              { return lblDescription; }
    const juce::Array<SuggestionEntry>& getEntries() const noexcept { return entries; }

    /** Fits the panel's width to the text in the enclosing editor's font, plus 20. */
    void fitWidthTo (const juce::String& text);

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    juce::Array<SuggestionEntry> entries;
    VXScriptManager* scriptManager = nullptr;
    juce::Label lblDescription { "lblDescription" };
    SuggestionsListBox suggestions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptHelperPanel)
};

} // namespace vux
