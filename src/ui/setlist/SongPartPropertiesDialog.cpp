/*
 * Edits one song part in a modal dialog: name, time override, program number and extra MIDI
 * messages. The constructor copies the part's values into the controls, and nothing is written
 * back until apply() has checked the MIDI text and settled the program number. The dialog and its
 * questions run the message loop, during which songs can be deleted, so the part is found again
 * through its song's uid before writing. Result 0 means applied and makes show() enter the song
 * again; 1 means cancelled or that the part has gone.
 */
#include "ui/setlist/SongPartPropertiesDialog.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "app/UserDialogs.h"
#include "document/RackSpaceManager.h"
#include "internal/midi/NamedMidiMessage.h"
#include "setlist/SetlistManager.h"
#include "ui/browser/BrowserControls.h"
#include "ui/setlist/SetlistViewSupport.h"

namespace vux
{

namespace
{
const char* const midiErrorTitle = "Error in midi out data.";

// Compares addresses only and never looks inside the pointer, so it can be asked about a setlist
// that may already have been deleted.
bool isLiveSetlist (const SetlistManager& setlists, const Setlist* setlist)
{
    for (int i = 0; i < setlists.getNumSetlists(); ++i)
        if (setlists.getSetlist (i) == setlist)
            return true;

    return false;
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}
} // namespace

using namespace SetlistViewSupport;

SongPartPropertiesDialog::SongPartPropertiesDialog (const ProgramServices& programServices, const SongPart& part)
    : services (programServices),
      songUid (part.song != nullptr ? part.song->uid : juce::String()),
      editedPart (&part),
      setlist (getActiveSetlist (services.setlists))
{
    setUpCaption (*this, lblName, "Name:");
    setUpCaption (*this, lblTempo, "Tempo");
    setUpCaption (*this, lblBpm, "bpm");
    setUpCaption (*this, lblTime, "Time");
    setUpCaption (*this, lblSlash, "/");
    setUpCaption (*this, lblPC, "Program Change:");
    setUpCaption (*this, lblBank, "Bank:");
    setUpCaption (*this, lblMIDIOut, "Advanced: Extra MIDI messages to send out");
    lblMIDIOut.setTooltip ("You can send out extra MIDI messages when a part is selected. See documentation for more information");
    setUpCaption (*this, lblExample, "Example: mySynth: xB0 07 64, xB0 64 0");
    lblExample.setTooltip ("Set the volume to 50% and the sustain pedal off for a block with the handle name \"mySynth\"");

    edtName.addListener (this);
    addAndMakeVisible (edtName);
    txtMIDIOut.setMultiLine (true, true);
    // Return does not break the line in this box; it is reported to the listener, which acts on it
    // only for the name editor.
    txtMIDIOut.setReturnKeyStartsNewLine (false);
    txtMIDIOut.setScrollbarsShown (true);
    txtMIDIOut.addListener (this);
    addAndMakeVisible (txtMIDIOut);

    setUpValueBox (*this, sliderBPM, 10.0, 640.0, 0.1);
    sliderBPM.setTooltip ("Tempo information (BPM)");
    setUpValueBox (*this, sliderPCNumber, 1.0, 128.0, 1.0);
    setUpValueBox (*this, sliderBank, 0.0, 16383.0, 1.0);
    setUpNumerator (*this, lblNumerator, *this);
    setUpDenominator (*this, cbDenominator);
    tglChangeTimeInfo.setTooltip ("If enabled - switching to this song part will override the time information of the song/rackspace");

    const juce::URL helper ("https://vuxstage.example/tools/midi-hex");
    lnkHelper.setButtonText ("Open helper tool");
    lnkHelper.setURL (helper);
    lnkHelper.setTooltip (helper.toString (false));
    addAndMakeVisible (lnkHelper);

    for (auto* button : { (juce::Button*) &tglChangeTimeInfo, (juce::Button*) &toggleUsePC,
                          (juce::Button*) &btnCancel, (juce::Button*) &btnApply })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (400, 400);

    // Fill from the part, the song's place in the active setlist and the key it holds there.
    if (setlist != nullptr && part.song != nullptr)
    {
        songIndex = setlist->songs.indexOf (part.song);
        partIndex = part.song->currentPart;
    }

    const auto zeroBased = isZeroBasedPC (services.settings);

    // The range has to be set before the value: a slider limits values to its range, and with 1 to
    // 128 a program of 0 would show as 1.
    if (zeroBased)
        sliderPCNumber.setRange (0.0, 127.0, 1.0);

    // A program key is bank * 256 + program, and a negative key means that none is assigned. Key
    // 515 is bank 2, program 3, shown as 4 when numbers count from 1.
    const auto key = setlist != nullptr ? setlist->getPartProgram (songIndex, partIndex) : -1;

    if (key >= 0)
    {
        toggleUsePC.setToggleState (true, juce::dontSendNotification);
        sliderPCNumber.setValue ((key % 256) + (zeroBased ? 0 : 1), juce::dontSendNotification);
        sliderBank.setValue (key / 256, juce::dontSendNotification);
    }

    enableProgramControls (key >= 0);

    edtName.setText (part.songPartName, false);
    tglChangeTimeInfo.setToggleState (part.overrideTime, juce::dontSendNotification);
    sliderBPM.setValue (part.bpm, juce::dontSendNotification);
    lblNumerator.setText (juce::String (part.sigNum), juce::dontSendNotification);
    showDenominator (cbDenominator, part.sigDen);
    txtMIDIOut.setText (part.midiOut, false);

    // Posted so that the warning comes after construction, from the message loop. The lambda holds
    // its own copy of the text and nothing of the dialog, which may be gone by then.
    if (const auto error = part.checkMidiOutTargets(); error.isNotEmpty())
        juce::MessageManager::callAsync ([error] { showWarningLater (midiErrorTitle, error); });
}

SongPartPropertiesDialog::~SongPartPropertiesDialog()
{
    edtName.removeListener (this);
    txtMIDIOut.removeListener (this);
}

void SongPartPropertiesDialog::show (const ProgramServices& services, SongPart* part)
{
    if (part == nullptr || part->song == nullptr)
        return;

    // Copied before the dialog runs, since the part pointer may no longer be valid afterwards.
    const auto uid = part->song->uid;
    SongPartPropertiesDialog dialog (services, *part);

    if (runDialog (dialog, "Song Part Properties", nullptr) != 0)
        return;

    // The dialog ran the message loop: the song may have gone meanwhile.
    auto* song = findSongByUid (services.setlists, uid);
    auto* active = getActiveSetlist (services.setlists);

    // Only the song being played needs its new values put into effect. It is entered at the part
    // that is current now, which may have changed while the dialog was open.
    if (song != nullptr && active != nullptr && active->getActiveSong() == song)
        services.setlists.enterSong (*song, song->currentPart);
}

SongPart* SongPartPropertiesDialog::findPart() const
{
    auto* song = findSongByUid (services.setlists, songUid);

    if (song == nullptr)
        return nullptr;

    // The stored address is compared with the song's present parts and handed out only when it is
    // among them. The constructor took the part as const, so the cast makes it writable for
    // apply().
    return song->parts.contains (editedPart) ? const_cast<SongPart*> (editedPart) : nullptr;
}

//==============================================================================
bool SongPartPropertiesDialog::decideProgramKey (const Setlist& list, int& key) const
{
    // The key stays -1, meaning no assignment, on the early successful returns. A false result
    // means that the user has to choose again and that apply() must write nothing.
    key = -1;

    if (! toggleUsePC.getToggleState())
        return true;

    const auto typed = (int) sliderPCNumber.getValue();
    // The typed number is brought back to counting from 0 with the setting as it is now. Typing 4
    // with bank 2 while counting from 1 gives program 3 and the key 2 * 256 + 3 = 515.
    const auto program = typed - (isZeroBasedPC (services.settings) ? 0 : 1);
    const auto bank = (int) sliderBank.getValue();

    if (program < 0)
        return true;

    const auto wanted = bank * 256 + program;

    if (const auto found = list.programLookup.find (wanted); found != list.programLookup.end())
    {
        // Finding the part's own key is no conflict: the user has kept the number, and the key is
        // returned unchanged.
        if (found->second.song == songIndex && found->second.part == partIndex)
        {
            key = wanted;
            return true;
        }

        auto* owner = list.getSong (found->second.song);
        auto* ownerPart = owner != nullptr ? owner->parts[found->second.part] : nullptr;
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Assignment conflict.",
            "Program number " + juce::String (typed) + " is already in use by:\n"
                + quoted (owner != nullptr ? owner->songName : juce::String()) + " : "
                + (ownerPart != nullptr ? ownerPart->songPartName : juce::String())
                + "\n\nPlease select a different PC number!", "OK");
        return false;
    }

    // In bank 0 a song without part programs of its own answers to its position in the list.
    // Counting from 1, typing 3 gives program 2; if the song at index 2 holds no programs, it
    // would lose that number to this part, so the user is asked. Nothing is asked when that song
    // is the one being edited.
    const auto heldBySong = list.partPrograms.find (program);
    const auto automatic = program <= 127 && bank == 0 && program < list.getNumSongs()
                            && (heldBySong == list.partPrograms.end() || heldBySong->second.empty());

    if (automatic && program != songIndex)
    {
        // The song pointer is used without a test because automatic already requires the program
        // to be below the number of songs.
        const auto message = "Program number " + juce::String (typed) + " is automatically assigned to:\n"
                             + quoted (list.getSong (program)->songName) + "\n\n"
                             + "Assigning this PC message here will override the automatic mapping to that Song(Part).\n"
                               "Are you sure you want to do this?";

        if (! askOkCancel (message, "Please confirm?", "Yes", "No", true))
            return false;
    }

    key = wanted;
    return true;
}

// Returns true once the dialog has been told to close and false when it stays open for a
// correction. Every check that can refuse comes before the first write, so a refusal leaves the
// part as it was.
bool SongPartPropertiesDialog::apply()
{
    auto* part = findPart();

    if (part == nullptr)
    {
        finish (1);
        return true;
    }

    juce::String parseError;
    juce::Array<NamedMidiMessage> parsed;
    // This checks the syntax only. A list that cannot be parsed keeps the dialog open, whereas
    // missing targets are reported further down after the text has been stored.
    parseMidiMessageList (parseError, txtMIDIOut.getText(), parsed, ",;");

    if (parseError.isNotEmpty())
    {
        showWarningLater (midiErrorTitle, parseError);
        return false;
    }

    // The order of the tests matters: the setlist is looked into only after it was found among the
    // existing ones. The song must also still be at the remembered index, or the number would go
    // to another song. If any test fails, the other fields are still saved and the program number
    // is left alone.
    const auto assigns = setlist != nullptr && isLiveSetlist (services.setlists, setlist) && songIndex >= 0 && partIndex >= 0
                          && setlist->getSong (songIndex) == part->song;
    int key = -1;

    // The question ran the message loop: the part is looked up again before anything is written.
    if (assigns && (! decideProgramKey (*setlist, key) || findPart() != part))
        return false;

    part->songPartName = edtName.getText();
    part->overrideTime = tglChangeTimeInfo.getToggleState();
    part->bpm = (float) sliderBPM.getValue();
    part->sigNum = parseNumerator (lblNumerator.getText());
    part->sigDen = readDenominator (cbDenominator);

    // An unchanged key is not written again. Otherwise the key is split for the call: 515 becomes
    // program 3 and bank 2, while -1 is passed as program -1 with bank 0.
    if (assigns && key != setlist->getPartProgram (songIndex, partIndex))
        setlist->setPartProgram (songIndex, partIndex, key < 0 ? -1 : key % 256, key < 0 ? 0 : key / 256, false);

    // Targets that are missing now (a device not plugged in) are kept, with a warning.
    if (const auto error = part->setMidiOut (txtMIDIOut.getText()); error.isNotEmpty())
        showWarningLater (midiErrorTitle, error);

    services.show.markChanged();
    services.globals.getActionBroadcaster().sendActionMessage (MSG_SONG_CHANGED);
    finish (0);
    return true;
}

void SongPartPropertiesDialog::finish (int result)
{
    endDialog (*this, result);
}

// Disabling leaves the values in place, so ticking the box again brings them back. While it is
// unticked, decideProgramKey() returns before reading them.
void SongPartPropertiesDialog::enableProgramControls (bool enabled)
{
    for (auto* control : { (juce::Component*) &sliderPCNumber, (juce::Component*) &sliderBank,
                           (juce::Component*) &lblPC, (juce::Component*) &lblBank })
        control->setEnabled (enabled);
}

void SongPartPropertiesDialog::buttonClicked (juce::Button* button)
{
    // The time override toggle reports here too but needs no reaction, as apply() reads its state.
    if (button == &toggleUsePC)
        enableProgramControls (toggleUsePC.getToggleState());
    else if (button == &btnCancel)
        finish (1);
    else if (button == &btnApply)
        apply();
}

void SongPartPropertiesDialog::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // A label creates a new editor each time editing starts, so the restriction has to be applied
    // again on every opening.
    restrictNumeratorEditor (editor);
}

void SongPartPropertiesDialog::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &edtName)
        apply();
}

// Escape cancels from the name editor and the MIDI box alike, since both report to this listener.
void SongPartPropertiesDialog::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    finish (1);
}

//==============================================================================
void SongPartPropertiesDialog::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x20ffffff));
    // The band lies behind the tempo and time controls and reaches past both sides of the
    // 400-pixel dialog, so no edge shows left or right.
    g.fillRect (-11, 53, 416, 51);

    // Called from paint() because a component can take the keyboard focus only once it is showing,
    // which is not yet so in the constructor.
    focusWhileOpening (edtName, paintCount);
}

void SongPartPropertiesDialog::resized()
{
    lblName.setBounds (8, 16, 56, 24);
    edtName.setBounds (64, 16, 320, 24);

    lblTempo.setBounds (8, 56, 56, 20);
    lblBpm.setBounds (8, 78, 56, 20);
    sliderBPM.setBounds (64, 64, 120, 24);
    lblTime.setBounds (190, 64, 40, 24);
    lblNumerator.setBounds (230, 64, 32, 24);
    lblSlash.setBounds (262, 64, 14, 24);
    cbDenominator.setBounds (276, 64, 52, 24);
    tglChangeTimeInfo.setBounds (330, 64, 70, 24);

    toggleUsePC.setBounds (8, 116, 384, 24);
    lblPC.setBounds (24, 146, 140, 24);
    sliderPCNumber.setBounds (240, 146, 144, 24);
    lblBank.setBounds (24, 176, 140, 24);
    sliderBank.setBounds (240, 176, 144, 24);

    lblMIDIOut.setBounds (8, 214, 384, 20);
    lblExample.setBounds (8, 236, 384, 20);
    txtMIDIOut.setBounds (8, 260, 384, 70);
    lnkHelper.setBounds (8, 334, 140, 20);

    btnCancel.setBounds (232, 366, 76, 26);
    btnApply.setBounds (316, 366, 76, 26);
}

} // namespace vux
