#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vux
{

class AppSettings;

/** A filterable list of plug-ins to insert into the current rackspace. Each entry has a text
    and an index: an index of 0 or more is a position in the known-plug-in list, a negative
    one (position minus 100000) a built-in block. Typing filters the list (every entry whose
    text holds the typed text, in any letter case); Up and Down move the selection while the
    filter keeps the focus. Confirming with "Insert", Return or a double-click inserts the
    chosen entry, with a gain control after it when "Also add gain control" is on or Shift
    is held, and ends the modal loop; "Cancel" or Escape only ends it. */
class QuickPluginSelector : public juce::Component,
                            private juce::ListBoxModel,
                            private juce::TextEditor::Listener,
                            private juce::Button::Listener,
                            private juce::KeyListener
{
public:
    struct Entry
    {
        juce::String text;
        int index = 0;
    };

    /** "Also add gain control" is kept in the settings. */
    explicit QuickPluginSelector (AppSettings& settings);
    ~QuickPluginSelector() override;

    void setEntries (juce::Array<Entry> newEntries);
    const juce::Array<Entry>& getEntries() const noexcept        { return entries; }

    /** Shows the entries whose text holds the filter ignoring case (all for an empty one) and
        selects the first. */
    void updateFilter (const juce::String& filterText);
    const juce::Array<Entry>& getShownEntries() const noexcept   { return shown; }

    /** Selects a shown row; -1 for none. */
    void selectRow (int row);

    /** Inserts the selected entry and ends the modal loop with 0; without a selection only
        gives the filter the focus. */
    void insertSelectedPlugin();

    /** Inserts an entry: the function that does it (the current rackspace's insert). */
    std::function<void (const Entry& entry, bool addGainControl)> insertEntry;

    juce::TextEditor& getFilterField() noexcept       { return teFilter; }
    juce::ToggleButton& getGainToggle() noexcept      { return cbAddGainFader; }
    juce::ListBox& getList() noexcept                 { return list; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
    bool canModalEventBeSentToComponent (const juce::Component* target) override;

    juce::TextEditor teFilter { "teFilter" };
    juce::TextButton btnInsert { "btnInsert" }, btnCancel { "btnCancel" };
    juce::Label lblFilter { "new label", "Filter" };
    juce::ListBox list;
    juce::ToggleButton cbAddGainFader { "cbAddGainFader" };

    juce::Array<Entry> entries, shown;
    AppSettings& settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickPluginSelector)
};

} // namespace vux
