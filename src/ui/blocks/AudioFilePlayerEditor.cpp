/*
 * Shows an audio file player and passes the user's actions on to it. The player holds all the
 * state: buttons, lane rows and volume sliders write to it, and refresh reads it back into the
 * controls, either straight after an action or when the player sends a change message. Values are
 * set without notification on the way back, so showing a value never writes it to the player
 * again. Loading goes from a row's button to the editor, which asks for the file, hands it to the
 * player and refreshes all rows.
 */
#include "ui/blocks/AudioFilePlayerEditor.h"

#include "app/FileChoosers.h"
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace vux
{

namespace
{
constexpr int margin = 8;
constexpr int topHeight = 36;
constexpr int rowHeight = 28;
constexpr int editorWidth = 720;

const juce::Colour background (0xff2a2d33);
const juce::Colour rowShade (0xff33373e);
const juce::Colour failure (0xffff7b6b);

// Lanes count from 0 in code but from 1 in component IDs: lane 0 gives "btnLoadLane1".
juce::String idFor (const char* name, int lane)
{
    return name + juce::String (lane + 1);
}

// Gives minutes, seconds and tenths, cut off rather than rounded: 75.38 s becomes 753 tenths and
// shows as "1:15.3". There is no hours part, so an hour shows as "60:00.0".
juce::String positionText (double seconds)
{
    const auto tenths = (int) (seconds * 10.0);
    return juce::String (tenths / 600) + ":" + juce::String ((tenths / 10) % 60).paddedLeft ('0', 2) + "." + juce::String (tenths % 10);
}
} // namespace

//==============================================================================
/** One lane: number, file, Load button, output and volume. */
class AudioFilePlayerEditor::LaneRow : public juce::Component
{
public:
    // Sets up the controls and their callbacks, then lets refresh fill in the lane's values. The
    // row keeps a reference to the player and its Load button one to the editor, so both must
    // outlive it; the editor owns its rows.
    LaneRow (AudioFilePlayerEditor& owner, AudioFilePlayerAudioProcessor& player, int laneIndex)
        : player (player), lane (laneIndex)
    {
        number.setText (juce::String (lane + 1), juce::dontSendNotification);
        number.setJustificationType (juce::Justification::centred);

        file.setComponentID (idFor ("lblLaneFile", lane));
        file.setMinimumHorizontalScale (0.6f);

        load.setComponentID (idFor ("btnLoadLane", lane));
        load.onClick = [&owner, this] { owner.loadFileIntoLane (lane); };

        output.setComponentID (idFor ("cmbLaneOutput", lane));
        // Item IDs start at 1 because a combo box keeps 0 for "nothing selected". The player is
        // given the item's index, which starts at 0.
        output.addItemList (AudioFilePlayerAudioProcessor::getOutputChoiceNames(), 1);
        output.onChange = [this] { this->player.setLaneOutput (lane, output.getSelectedItemIndex()); };

        volume.setComponentID (idFor ("sldLaneVolume", lane));
        volume.setSliderStyle (juce::Slider::LinearHorizontal);
        volume.setTextBoxStyle (juce::Slider::TextBoxRight, false, 44, 20);
        volume.setRange (0.0, 1.0, 0.01);
        volume.onValueChange = [this]
        {
            // The lanes' volume parameters follow one another, so the lane number is the offset
            // from the first.
            this->player.setParameterValue (AudioFilePlayerAudioProcessor::firstLaneVolumeParameter + lane, (float) volume.getValue());
        };

        for (auto* child : std::initializer_list<juce::Component*> { &number, &file, &load, &output, &volume })
            addAndMakeVisible (child);

        refresh();
    }

    void refresh()
    {
        const auto& info = player.getLaneInfo (lane);
        // The unchecked form accepts a stored path that isn't a full path on this platform, where
        // the normal constructor would assert.
        const auto name = info.file.isEmpty() ? juce::String ("(no file)")
                                              : juce::File::createFileWithoutCheckingPath (info.file).getFileName();

        // A failed load keeps the file's name and adds the reason, in the failure colour, so the
        // user can see which file it was.
        file.setText (info.error.isNotEmpty() ? name + " - " + info.error : name, juce::dontSendNotification);
        file.setTooltip (info.file);
        file.setColour (juce::Label::textColourId, info.error.isNotEmpty() ? failure : juce::Colours::white);
        output.setSelectedItemIndex (player.getLaneOutput (lane), juce::dontSendNotification);
        volume.setValue (player.getLanes().getVolume (lane), juce::dontSendNotification);
    }

    void paint (juce::Graphics& g) override
    {
        const auto selected = player.getSelectedLane() == lane;
        // The selected lane is lighter; the others alternate between two shades, even lanes taking
        // the row shade.
        g.setColour (selected ? rowShade.brighter (0.25f) : (lane % 2 == 0 ? rowShade : background));
        g.fillRect (getLocalBounds());
    }

    void mouseDown (const juce::MouseEvent&) override
    {
        player.selectLane (lane);
    }

    void resized() override
    {
        // Fixed widths are cut from both ends and the file name gets what remains: a 704-pixel row
        // leaves it 320.
        auto area = getLocalBounds().reduced (2);
        number.setBounds (area.removeFromLeft (28));
        volume.setBounds (area.removeFromRight (180));
        area.removeFromRight (4);
        output.setBounds (area.removeFromRight (96));
        area.removeFromRight (4);
        load.setBounds (area.removeFromRight (64));
        area.removeFromRight (4);
        file.setBounds (area);
    }

private:
    AudioFilePlayerAudioProcessor& player;
    const int lane;
    juce::Label number, file;
    juce::TextButton load { "Load..." };
    juce::ComboBox output;
    juce::Slider volume;
};

//==============================================================================
AudioFilePlayerEditor::AudioFilePlayerEditor (AudioFilePlayerAudioProcessor& p)
    : juce::AudioProcessorEditor (p), player (p)
{
    btnPlay.setComponentID ("btnPlay");
    btnPlay.onClick = [this] { player.startPlayback(); refresh(); };
    btnStop.setComponentID ("btnStop");
    btnStop.onClick = [this] { player.stopPlayback(); refresh(); };
    btnLoop.setComponentID ("btnLoop");
    // A toggle button has already flipped when onClick runs, so this is the new state.
    btnLoop.onClick = [this] { player.setGlobalLoop (btnLoop.getToggleState()); };
    lblPosition.setComponentID ("lblPosition");
    lblPosition.setJustificationType (juce::Justification::centredRight);

    for (auto* child : std::initializer_list<juce::Component*> { &btnPlay, &btnStop, &btnLoop, &lblPosition })
        addAndMakeVisible (child);

    // The array owns the rows; the parent only shows them.
    for (int lane = 0; lane < AudioFilePlayerAudioProcessor::numLanes; ++lane)
        addAndMakeVisible (rows.add (std::make_unique<LaneRow> (*this, player, lane)));

    player.addChangeListener (this);
    // Three margins: above the top bar, between it and the lanes, and below the lanes. This comes
    // after the rows are made, as it triggers the resized call that places them.
    setSize (editorWidth, margin * 3 + topHeight + rowHeight * AudioFilePlayerAudioProcessor::numLanes);
    refresh();
}

AudioFilePlayerEditor::~AudioFilePlayerEditor()
{
    player.removeChangeListener (this);
    // Makes the processor forget its active editor; JUCE expects this before the base class
    // destructor runs.
    processor.editorBeingDeleted (this);
}

void AudioFilePlayerEditor::refresh()
{
    const auto playing = player.isPlaying();
    btnPlay.setToggleState (playing, juce::dontSendNotification);
    btnLoop.setToggleState (player.getGlobalLoop(), juce::dontSendNotification);
    lblPosition.setText (positionText (player.getPlayPositionSeconds()), juce::dontSendNotification);

    // The repaint is needed for the row's background, which depends on the selected lane and not
    // on any child control.
    for (auto* row : rows)
    {
        row->refresh();
        row->repaint();
    }
}

juce::File AudioFilePlayerEditor::askForFile() const
{
    // A set callback replaces the dialog entirely, including its file filter.
    if (chooseFile)
        return chooseFile();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return FileChoosers::chooseFileToOpen ("Choose an audio file", {}, formats.getWildcardForAllFormats());
}

// Cancelling leaves the lane's file as it was, but the lane is still selected and the editor
// refreshed. A load that fails is not handled here: the row shows the error it finds in the lane's
// info.
void AudioFilePlayerEditor::loadFileIntoLane (int lane)
{
    const auto file = askForFile();

    if (file != juce::File())
        player.loadLaneFile (lane, file.getFullPathName(), file.getFullPathName());

    player.selectLane (lane);
    refresh();
}

void AudioFilePlayerEditor::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void AudioFilePlayerEditor::resized()
{
    auto area = getLocalBounds().reduced (margin);
    auto top = area.removeFromTop (topHeight).reduced (0, 4);
    btnPlay.setBounds (top.removeFromLeft (80));
    top.removeFromLeft (margin);
    btnStop.setBounds (top.removeFromLeft (80));
    top.removeFromLeft (margin);
    btnLoop.setBounds (top.removeFromLeft (80));
    lblPosition.setBounds (top.removeFromRight (100));
    area.removeFromTop (margin);

    for (auto* row : rows)
        row->setBounds (area.removeFromTop (rowHeight));
}

} // namespace vux
