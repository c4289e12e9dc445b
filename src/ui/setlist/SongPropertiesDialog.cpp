/*
 * Puts one song's settings into a form and copies them back only when the user applies. show()
 * builds the dialog, whose constructor sets up choices and ranges before fillFrom() loads the
 * values, and then waits for a result: 0 lets it go on to announce the change and enter the song
 * again, 1 ends it there. apply() reads the controls back, so each conversion in fillFrom() has
 * its counterpart there. Between the two, the song is known only by its uid.
 */
#include "ui/setlist/SongPropertiesDialog.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "document/RackSpaceManager.h"
#include "setlist/SetlistManager.h"
#include "ui/browser/BrowserControls.h"
#include "ui/setlist/SetlistViewSupport.h"

namespace vux
{

namespace
{
// Stands for an empty path on the label. apply() turns exactly this text back into an empty
// string, so "no file" must be shown with this constant.
const char* const noFileText = "<none>";

/** Writes the value and marks the show changed when it differs. */
template <typename Value>
void store (RackSpaceManager& show, Value& field, const Value& value)
{
    // Both arguments decide Value, so their types must match exactly; that is why callers cast
    // slider values to int or float. An equal value leaves the changed mark alone.
    if (field == value)
        return;

    field = value;
    show.markChanged();
}
} // namespace

using namespace SetlistViewSupport;

SongPropertiesDialog::SongPropertiesDialog (const ProgramServices& programServices, const Song& song)
    : services (programServices),
      songUid (song.uid)
{
    setUpCaption (*this, lblName, "Name:");
    setUpCaption (*this, lblArtist, "Artist:");
    setUpCaption (*this, lblKey, "Key:");
    setUpCaption (*this, lblTranspose, "Transpose:");
    setUpCaption (*this, lblSemitones, "semitones");
    setUpCaption (*this, lblTempo, "Tempo");
    setUpCaption (*this, lblBpm, "bpm");
    setUpCaption (*this, lblTime, "Time");
    setUpCaption (*this, lblSlash, "/");
    setUpCaption (*this, lblChordProCaption, "Lyrics/Chord (ChordPro) File:");
    setUpCaption (*this, lblPC, "Program Change:");
    setUpCaption (*this, lblBank, "Bank:");

    for (auto* editor : { &edtName, &edtArtist })
    {
        editor->addListener (this);
        addAndMakeVisible (editor);
    }

    cbSongRootNote.setTooltip ("Select the root note this song is performed in");
    cbSongRootNote.setTextWhenNothingSelected ({});
    cbSongRootNote.setTextWhenNoChoicesAvailable ("(no choices)");

    // Ids are one higher than the note because juce keeps id 0 for no selection. The item index
    // equals the note, and the index is what gets loaded and stored.
    for (int note = 0; note < 12; ++note)
        cbSongRootNote.addItem (Song::getRootNoteName (note), note + 1);

    cbSongRootNote.setSelectedItemIndex (0, juce::dontSendNotification);
    addAndMakeVisible (cbSongRootNote);

    cbMajorMinor.setTooltip ("Select major or minor key for this song");
    cbMajorMinor.setTextWhenNothingSelected ("major");
    cbMajorMinor.setTextWhenNoChoicesAvailable ("(no choices)");
    // The order counts: fillFrom() and apply() take index 1 as minor.
    cbMajorMinor.addItem ("major", 1);
    cbMajorMinor.addItem ("minor", 2);
    addAndMakeVisible (cbMajorMinor);

    setUpValueBox (*this, sliderTranspose, -48.0, 48.0, 1.0);
    sliderTranspose.setTooltip ("Set global transpose while playing this song");
    setUpValueBox (*this, sliderBPM, 10.0, 640.0, 0.1);
    sliderBPM.setTooltip ("Tempo information (BPM)");
    setUpValueBox (*this, sliderPCNumber, 1.0, 128.0, 1.0);
    setUpValueBox (*this, sliderBank, 0.0, 16383.0, 1.0);

    tglChangeTimeInfo.setTooltip ("If enabled - switching to this song will change the global time information");
    setUpNumerator (*this, lblNumerator, *this);
    setUpDenominator (*this, cbDenominator);

    lblChordProFile.setTooltip ("Lyrics/chords (ChordPro) file for this song ");
    lblChordProFile.setColour (juce::Label::backgroundColourId, juce::Colour (0xff4a4a4a));
    addAndMakeVisible (lblChordProFile);
    btnSetChordProFile.setTooltip ("Select the lyrics/chords file for this song");
    btnClearChordPro.setTooltip ("Set the song lyrics/chords file to none.");

    for (auto* button : { (juce::Button*) &tglChangeTimeInfo, (juce::Button*) &toggleSendPC, (juce::Button*) &btnSetChordProFile,
                          (juce::Button*) &btnClearChordPro, (juce::Button*) &btnCancel, (juce::Button*) &btnApply })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (400, 420);
    // Comes last, since selecting an item needs the items, and a slider holds a value within its
    // range.
    fillFrom (song);
}

SongPropertiesDialog::~SongPropertiesDialog()
{
    edtName.removeListener (this);
    edtArtist.removeListener (this);
}

void SongPropertiesDialog::fillFrom (const Song& song)
{
    edtName.setText (song.songName, false);
    edtArtist.setText (song.songArtist, false);

    // Anything outside 0 to 11 shows as no selection. apply() then reads index -1 and stores that,
    // which shows as no selection again next time.
    if (juce::isPositiveAndBelow (song.rootNote, 12))
        cbSongRootNote.setSelectedItemIndex (song.rootNote, juce::dontSendNotification);
    else
        cbSongRootNote.setSelectedId (0, juce::dontSendNotification);

    cbMajorMinor.setSelectedItemIndex (song.usesMinorKey ? 1 : 0, juce::dontSendNotification);
    sliderTranspose.setValue (song.transpose, juce::dontSendNotification);
    tglChangeTimeInfo.setToggleState (song.overrideTime, juce::dontSendNotification);
    sliderBPM.setValue (song.bpm, juce::dontSendNotification);
    lblNumerator.setText (juce::String (song.sigNum), juce::dontSendNotification);
    showDenominator (cbDenominator, song.sigDen);
    lblChordProFile.setText (song.songCordsLyrics.isEmpty() ? juce::String (noFileText) : song.songCordsLyrics,
                             juce::dontSendNotification);
    toggleSendPC.setToggleState (song.sendPC, juce::dontSendNotification);

    const auto zeroBased = isZeroBasedPC (services.settings);

    // Has to come before setValue: with the range still at 1 to 128, program 0 would be pulled up
    // to 1.
    if (zeroBased)
        sliderPCNumber.setRange (0.0, 127.0, 1.0);

    // pcToSend counts from 0 whatever the setting: a stored 4 is shown as 5 when numbers start at
    // 1, and apply() takes the 1 off again.
    sliderPCNumber.setValue (song.pcToSend + (zeroBased ? 0 : 1), juce::dontSendNotification);
    sliderBank.setValue (song.bankToSend, juce::dontSendNotification);
}

//==============================================================================
void SongPropertiesDialog::show (const ProgramServices& services, Song& song)
{
    // Copied first, because the song reference may be dead once the dialog has run.
    const auto uid = song.uid;
    SongPropertiesDialog dialog (services, song);

    if (runDialog (dialog, "Song Properties", nullptr) != 0)
        return;

    services.globals.getActionBroadcaster().sendActionMessage (MSG_SONG_CHANGED);

    // The dialog ran the message loop: the song may have gone meanwhile.
    auto* found = findSongByUid (services.setlists, uid);
    auto* setlist = getActiveSetlist (services.setlists);

    // Only the active song is entered again, with its own current part, so editing another song in
    // the setlist does not switch to it.
    if (found != nullptr && setlist != nullptr && setlist->getActiveSong() == found)
        services.setlists.enterSong (*found, found->currentPart);
}

void SongPropertiesDialog::apply()
{
    auto* song = findSongByUid (services.setlists, songUid);

    // The result is the same as for Cancel, so show() announces nothing for a song that is gone.
    if (song == nullptr)
    {
        finish (1);
        return;
    }

    store (services.show, song->songName, edtName.getText());
    store (services.show, song->songArtist, edtArtist.getText());
    store (services.show, song->rootNote, cbSongRootNote.getSelectedItemIndex());
    store (services.show, song->usesMinorKey, cbMajorMinor.getSelectedItemIndex() == 1);
    store (services.show, song->transpose, (int) sliderTranspose.getValue());
    store (services.show, song->overrideTime, tglChangeTimeInfo.getToggleState());
    store (services.show, song->bpm, (float) sliderBPM.getValue());
    store (services.show, song->sigNum, parseNumerator (lblNumerator.getText()));
    store (services.show, song->sigDen, readDenominator (cbDenominator));

    const auto file = lblChordProFile.getText();
    store (services.show, song->songCordsLyrics, file == noFileText ? juce::String() : file);

    store (services.show, song->sendPC, toggleSendPC.getToggleState());
    // Needs the same numbering setting as fillFrom() used, as the slider holds the number as
    // shown: 128 counted from 1 is stored as 127.
    store (services.show, song->pcToSend, (int) sliderPCNumber.getValue() - (isZeroBasedPC (services.settings) ? 0 : 1));
    store (services.show, song->bankToSend, (int) sliderBank.getValue());

    // Sent only after the last field is written, so a listener meets the finished song.
    services.globals.getActionBroadcaster().sendActionMessage (MSG_SONG_CHANGED);
    finish (0);
}

void SongPropertiesDialog::finish (int result)
{
    endDialog (*this, result);
}

void SongPropertiesDialog::buttonClicked (juce::Button* button)
{
    if (button == &btnApply)
    {
        apply();
    }
    else if (button == &btnCancel)
    {
        finish (1);
    }
    else if (button == &btnSetChordProFile)
    {
        // The path can only be shown or cleared in this dialog; the button just tells where a file
        // is loaded.
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Song Lyrics/Chords",
            "Please use the song lyrics/chords viewer to load your lyrics/chords (ChordPro) file for this song.\n"
            "Vuxstage will automatically remember and auto-load that file when you switch to this song again.", "OK");
    }
    else if (button == &btnClearChordPro)
    {
        // Only the label changes; the song keeps its file until Apply, and Cancel drops the
        // clearing.
        lblChordProFile.setText (noFileText, juce::dontSendNotification);
    }
}

void SongPropertiesDialog::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // A juce label makes a new editor each time it is edited, so the limits have to be set here
    // each time.
    restrictNumeratorEditor (editor);
}

void SongPropertiesDialog::textEditorReturnKeyPressed (juce::TextEditor&)
{
    apply();
}

void SongPropertiesDialog::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    finish (1);
}

//==============================================================================
void SongPropertiesDialog::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffc5c3cf));
    g.fillRect (0, 171, getWidth(), 2);
    g.setColour (juce::Colour (0x20ffffff));
    // The bands lie behind the key, tempo and program change rows of resized(), so both must be
    // moved together. From -11 and 416 wide they reach 405, past both edges of the 400 pixel
    // dialog.
    g.fillRect (-11, 88, 416, 27);
    g.fillRect (-11, 192, 416, 48);
    g.fillRect (-11, 312, 416, 63);

    focusWhileOpening (edtName, paintCount);
}

void SongPropertiesDialog::resized()
{
    // Fixed places for the 400 by 420 size set in the constructor; nothing here follows the
    // window.
    lblName.setBounds (8, 16, 64, 24);
    edtName.setBounds (80, 16, 304, 24);
    lblArtist.setBounds (8, 52, 64, 24);
    edtArtist.setBounds (80, 52, 304, 24);

    lblKey.setBounds (8, 90, 64, 24);
    cbSongRootNote.setBounds (80, 90, 120, 22);
    cbMajorMinor.setBounds (208, 90, 120, 22);

    lblTranspose.setBounds (8, 132, 88, 24);
    sliderTranspose.setBounds (100, 132, 140, 24);
    lblSemitones.setBounds (248, 132, 90, 24);

    lblTempo.setBounds (8, 194, 56, 20);
    lblBpm.setBounds (8, 216, 56, 20);
    sliderBPM.setBounds (64, 202, 120, 24);
    lblTime.setBounds (190, 202, 40, 24);
    lblNumerator.setBounds (230, 202, 32, 24);
    lblSlash.setBounds (262, 202, 14, 24);
    cbDenominator.setBounds (276, 202, 52, 24);
    tglChangeTimeInfo.setBounds (330, 202, 70, 24);

    lblChordProCaption.setBounds (8, 246, 300, 20);
    lblChordProFile.setBounds (8, 268, 356, 20);
    btnSetChordProFile.setBounds (368, 268, 24, 20);
    btnClearChordPro.setBounds (320, 290, 72, 18);

    toggleSendPC.setBounds (8, 314, 384, 24);
    lblPC.setBounds (8, 344, 110, 24);
    sliderPCNumber.setBounds (118, 344, 110, 24);
    lblBank.setBounds (236, 344, 44, 24);
    sliderBank.setBounds (280, 344, 112, 24);

    btnCancel.setBounds (232, 386, 76, 26);
    btnApply.setBounds (316, 386, 76, 26);
}

} // namespace vux
