#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class Setlist;
class Song;
class SongPart;

/** The "Song Part Properties" dialog: the part's name, its tempo and time-signature override,
    the program number (with bank) that selects it from the active setlist, and the extra MIDI
    messages it sends when it becomes current.

    Apply checks before it writes: a program number held by another part ("Assignment
    conflict."), a "No" to overriding the setlist's automatic mapping ("Please confirm?") or
    MIDI text that does not parse keep the dialog open and store nothing, so Cancel always
    leaves the part as it was. The part is found again at Apply; one removed meanwhile is
    left alone. Message thread only. */
class SongPartPropertiesDialog : public juce::Component,
                                 private juce::TextEditor::Listener,
                                 private juce::Button::Listener,
                                 private juce::Label::Listener
{
public:
    SongPartPropertiesDialog (const ProgramServices& services, const SongPart& part);
    ~SongPartPropertiesDialog() override;

    /** Runs the dialog for the part; nothing for none. */
    static void show (const ProgramServices& services, SongPart* part);

    /** Apply: checks, then writes and ends the run; false while the dialog stays open. */
    bool apply();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextEditor edtName, txtMIDIOut;
    juce::ToggleButton tglChangeTimeInfo { "Override" };
    juce::ToggleButton toggleUsePC { "Assign program change number for this part" };
    juce::Slider sliderBPM, sliderPCNumber, sliderBank;
    juce::Label lblNumerator, lblPC, lblBank, lblMIDIOut;
    juce::ComboBox cbDenominator;
    juce::HyperlinkButton lnkHelper;
    juce::TextButton btnCancel { "Cancel" }, btnApply { "Apply" };

private:
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void labelTextChanged (juce::Label*) override {}
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;
    void enableProgramControls (bool enabled);
    SongPart* findPart() const;

    /** The key to give the part (-1: none), or false when the user must choose again. */
    bool decideProgramKey (const Setlist& setlist, int& key) const;
    void finish (int result);

    const ProgramServices services;
    const juce::String songUid;
    const SongPart* const editedPart;
    Setlist* const setlist;   // the active setlist when the dialog was built; checked before use
    int songIndex = -1, partIndex = -1;
    juce::Label lblName, lblTempo, lblBpm, lblTime, lblSlash, lblExample;
    int paintCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongPartPropertiesDialog)
};

} // namespace vux
