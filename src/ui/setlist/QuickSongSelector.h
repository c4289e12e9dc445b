#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** A small modal pop-up that finds a song by typing. Jump mode ("Quick song finder") lists
    the active setlist and makes the chosen song active; add mode ("Add songs to setlist")
    lists every song and adds the chosen ones to the active setlist, staying open and greying
    the songs already there. Message thread only. */
class QuickSongSelector : public juce::Component,
                          public juce::ListBoxModel,
                          private juce::TextEditor::Listener,
                          private juce::KeyListener,
                          private juce::Button::Listener
{
public:
    QuickSongSelector (const ProgramServices& services, bool addMode);
    ~QuickSongSelector() override;

    /** Builds, runs and removes the pop-up. Add mode opens nothing while the master list is
        the active setlist. */
    static void show (const ProgramServices& services, bool addMode);

    /** Keeps the rows whose text contains the filter, ignoring case, and selects the first. */
    void applyFilter (const juce::String& text);

    /** Acts on the selected row: adds it, or jumps to it and closes. */
    void chooseSelectedSong();

    int getNumFilteredRows() const noexcept          { return filteredRows.size(); }
    juce::String getRowText (int row) const;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    void returnKeyPressed (int lastRowSelected) override;

    /** Arrow and page keys typed in the filter field move the list's selection. */
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextButton btnClose { "Close" };
    juce::TextEditor teFilter;
    juce::Label lblFilter, lblHint;
    juce::ListBox songList;

private:
    struct NamedIndex
    {
        juce::String name;
        int index;
    };

    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;
    bool isInActiveSetlist (int row) const;
    void close();

    const ProgramServices services;
    const bool addMode;
    int paintCount = 0;
    std::vector<NamedIndex> entries;
    juce::Array<int> filteredRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickSongSelector)
};

} // namespace vux
