#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class Song;

/** The "Song Properties" dialog: name and artist, key, transpose, the tempo and time
    signature override, the lyrics (ChordPro) file and the program change the song sends when
    it becomes active. It reads the song when it is built and writes only on Apply; the song
    is found again by its uid at Apply, so one removed meanwhile is left alone. Message
    thread only. */
class SongPropertiesDialog : public juce::Component,
                             private juce::TextEditor::Listener,
                             private juce::Button::Listener,
                             private juce::Label::Listener
{
public:
    SongPropertiesDialog (const ProgramServices& services, const Song& song);
    ~SongPropertiesDialog() override;

    /** Runs the dialog for the song; after Apply (or the close button) the song's entry
        steps run again when it is the active song. */
    static void show (const ProgramServices& services, Song& song);

    /** Apply: writes every field into the song, if it still exists, and ends the run. */
    void apply();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextEditor edtName, edtArtist;
    juce::ComboBox cbSongRootNote, cbMajorMinor, cbDenominator;
    juce::Slider sliderTranspose, sliderBPM, sliderPCNumber, sliderBank;
    juce::ToggleButton tglChangeTimeInfo { "Override" };
    juce::ToggleButton toggleSendPC { "Send program change number when song activates" };
    juce::Label lblNumerator, lblChordProFile;
    juce::TextButton btnSetChordProFile { "i" }, btnClearChordPro { "Clear" };
    juce::TextButton btnCancel { "Cancel" }, btnApply { "Apply" };

private:
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void labelTextChanged (juce::Label*) override {}
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;
    void fillFrom (const Song& song);
    void finish (int result);

    const ProgramServices services;
    const juce::String songUid;
    juce::Label lblName, lblArtist, lblKey, lblTranspose, lblSemitones, lblTempo, lblBpm, lblTime, lblSlash,
                lblChordProCaption, lblPC, lblBank;
    int paintCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongPropertiesDialog)
};

} // namespace vux
