#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace vux
{

class AudioFilePlayerAudioProcessor;

/** The audio file player's editor: Play, Stop, the global loop and the play position on top,
    then one row per lane with its number, its file (or why it did not load), a "Load..."
    button, its output and its volume.
*/
class AudioFilePlayerEditor : public juce::AudioProcessorEditor,
                              private juce::ChangeListener
{
public:
    explicit AudioFilePlayerEditor (AudioFilePlayerAudioProcessor& player);
    ~AudioFilePlayerEditor() override;

    /** Asks the user for an audio file; tests answer it. An empty file cancels. */
    std::function<juce::File()> chooseFile;

    /** Shows the player afresh (its change messages do it otherwise). */
    void refresh();

    /** The lane's Load button action: asks for a file and loads it into the lane. */
    void loadFileIntoLane (int lane);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class LaneRow;

    void changeListenerCallback (juce::ChangeBroadcaster*) override { refresh(); }
    juce::File askForFile() const;

    AudioFilePlayerAudioProcessor& player;
    juce::TextButton btnPlay { "Play" }, btnStop { "Stop" };
    juce::ToggleButton btnLoop { "Loop" };
    juce::Label lblPosition;
    juce::OwnedArray<LaneRow> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePlayerEditor)
};

} // namespace vux
