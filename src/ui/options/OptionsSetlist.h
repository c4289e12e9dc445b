#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

class MIDIControlListener;

/** The "Setlist Control" page: the song part buttons' layout, the MIDI assignments of the
    setlist commands (global mappings 10 to 38: next and previous song and part, capture,
    song part 1 to 24) with learn, momentary and clearing, whether part stepping stays in
    the song, whether program changes bring the setlist view up, the MIDI output of song
    program changes, the default part names and the lyrics/chords folder.

    Every control but the default part names is stored the moment it changes; the names
    are stored, cleaned up, when the page goes. Message thread. */
class OptionsSetlist : public juce::Component,
                       public juce::ActionListener,
                       public juce::ComboBox::Listener,
                       public juce::Button::Listener,
                       private juce::AsyncUpdater
{
public:
    static constexpr int firstMapping = 10;
    static constexpr int numMappings = 29;

    explicit OptionsSetlist (const ProgramServices& services);
    ~OptionsSetlist() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void actionListenerCallback (const juce::String& message) override;

    /** The Learn toggle for a mapping: Shift clears it first, a running learn ends (a
        duplicate is reported), an unlit button starts learning the mapping. */
    void learnButtonClicked (int mappingIndex);

    /** Takes a folder as the lyrics/chords folder when it is an existing directory. */
    bool chooseChordProFolder (const juce::File& folder);

    /** Clears every mapping of the list (what "Clear all" does once confirmed). */
    void clearAllAssignments();

    /** The default part names as stored: split at ',' and ';', blank names and later
        duplicates (any letter case) dropped, at most 24, joined with ','. */
    static juce::String normaliseDefaultParts (const juce::String& text);

    class SongPartMidiListBox;

    SongPartMidiListBox& getList() noexcept          { return *lbSongPartsMidi; }
    juce::Component* findControl (const juce::String& name) const;

private:
    juce::PropertiesFile& settings() const;
    MIDIControlListener& midiListener() const;
    void clearMapping (int mappingIndex);
    int storedInRange (const juce::String& key, int defaultValue, int minimum, int maximum) const;
    void handleAsyncUpdate() override;
    void storeToggle (const juce::String& key, const juce::Button& toggle);
    void storeLayoutChoice (const juce::ComboBox& box, const juce::String& key, int defaultValue, int minimum, int maximum);
    void fillMidiOutDevices();
    int getSelectedMapping() const;

    const ProgramServices services;
    std::unique_ptr<juce::GroupComponent> grpChordPro, grpMIDI, grpParts;
    std::unique_ptr<juce::Label> lblPartsPerRow, lblRows;
    std::unique_ptr<juce::ComboBox> cbSongPartsPerRow, cbSongPartRows;
    std::unique_ptr<juce::ToggleButton> tglInvertRows;
    std::unique_ptr<SongPartMidiListBox> lbSongPartsMidi;
    std::unique_ptr<juce::TextButton> btnLearnMidi, btnMidiMomentary, btnClear, btnClearAll;
    std::unique_ptr<juce::ToggleButton> tglSongPartSwitchingOnly;
    std::unique_ptr<juce::Label> lblChordProFolder;
    std::unique_ptr<juce::TextButton> btnRootChordProFolder;
    std::unique_ptr<juce::Label> lblRootFolder, lblDefaultParts;
    std::unique_ptr<juce::TextEditor> edtDefaultSongParts;
    std::unique_ptr<juce::ToggleButton> tglPCMessagesAlwaysControlSetlist;
    std::unique_ptr<juce::ComboBox> cbMIDIOutDevice;
    std::unique_ptr<juce::Label> lblMidiOutDevice, lblMidiOutPort;
    std::unique_ptr<juce::ComboBox> cbMIDIOutChannel;

    int rowToSave = -1;
    const int importCountAtOpen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsSetlist)
};

//==============================================================================
/** The 29 setlist mappings, one row each: the command's name and its assignment. */
class OptionsSetlist::SongPartMidiListBox : public juce::ListBox,
                                            private juce::ListBoxModel
{
public:
    explicit SongPartMidiListBox (MIDIControlListener& midiListener);
    ~SongPartMidiListBox() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;

    /** "Next Song --> Keys : Controller 64, Channel 1", or the row's text for no assignment. */
    juce::String getRowText (int row) const;

    /** A click on a row: selects it, and while learning, learning follows it. */
    void clickRow (int row);

    /** A double click: starts learning the row's mapping unless a learn runs. */
    void doubleClickRow (int row);

private:
    OptionsSetlist* getPage() const;

    MIDIControlListener& midiListener;
    const int rowCount = numMappings;
    const int textInset = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongPartMidiListBox)
};

} // namespace vux
