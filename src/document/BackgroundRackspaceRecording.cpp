/*
 * Starts and ends a take: WAV recorders fed by the audio input processor and, when "recordMIDI" is
 * on, a MIDI recorder fed by the MIDI control listener. startRecording makes the folder, opens and
 * arms the audio recorders, and only then hands them over, so a failure before that can be undone
 * here. Whether a take runs is asked of the input processor, not stored in this class. midiFeed is
 * also used by threads that report tempo changes, so it is replaced under midiRecorderLock.
 */
#include "document/BackgroundRackspace.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "midi/MIDIControlListener.h"
#include "document/MidiRecordingFeed.h"
#include "document/RackSpaceManager.h"
#include "internal/audio/IOAudioProcessor.h"
#include "app/SafeFileName.h"

namespace vux
{
namespace
{
// Inactive inputs are left out, so indexes count active channels: with inputs 0 and 2 active,
// entry 1 names input 2. Without an open device the list is empty, and startRecording then creates
// no audio recorder.
juce::StringArray activeInputChannelNames (juce::AudioDeviceManager& devices)
{
    juce::StringArray names;

    if (auto* device = devices.getCurrentAudioDevice())
    {
        const auto all = device->getInputChannelNames();
        const auto active = device->getActiveInputChannels();

        for (int channel = 0; channel < all.size(); ++channel)
            if (active[channel])
                names.add (all[channel]);
    }

    return names;
}

double currentSampleRate (juce::AudioDeviceManager& devices)
{
    auto* device = devices.getCurrentAudioDevice();
    return device != nullptr ? device->getCurrentSampleRate() : 44100.0;
}

/** Finishes recorders that never fed and removes their files. */
void discard (IOAudioProcessor::RecorderList& list)
{
    for (auto& recorder : list)
    {
        // Null entries stand for channels that are not recorded.
        if (recorder != nullptr)
        {
            recorder->finish();
            recorder->getFile().deleteFile();
        }
    }

    list.clear();
}
} // namespace

BackgroundRackspace::~BackgroundRackspace()
{
    // The MIDI control listener must no longer reach a take's MIDI recorder.
    std::vector<AudioRecorder::Summary> summaries;
    // A take still running gets its MIDI file written here; the summary is dropped with the local
    // vector.
    stopMidiRecording (summaries);
}

bool BackgroundRackspace::isRecording() const noexcept
{
    return getAudioInput() != nullptr && getAudioInput()->isRecording();
}

juce::File BackgroundRackspace::makeTakeFolder() const
{
    const auto title = show.getDocumentTitle();
    const auto minute = juce::Time::getCurrentTime().formatted ("%Y-%m-%d at %H%M");
    const auto parent = juce::File (settings.getRecordFolder())
                            .getChildFile (SafeFileName::make (title));

    // A take never shares a folder with an earlier one, so it never replaces its files.
    auto folder = parent.getChildFile (minute);

    // Only picks a free name, creating nothing: if "... at 1930" is taken, "... at 1930 (2)" is
    // tried, then "(3)".
    for (int suffix = 2; folder.exists(); ++suffix)
        folder = parent.getChildFile (minute + " (" + juce::String (suffix) + ")");

    return folder;
}

bool BackgroundRackspace::startRecording()
{
    auto* input = getAudioInput();

    if (input != nullptr && input->isRecording())
        return true;

    const auto folder = makeTakeFolder();
    // The order matters: without a usable input the directory is not created, so nothing is left
    // on disk.
    const auto madeFolder = input != nullptr && input->isInputBlock() && folder.createDirectory().wasOk();

    if (! madeFolder)
    {
        broadcast (MSG_REC);
        return false;
    }

    const auto names = activeInputChannelNames (getGlobals().getAudioDeviceManager());
    const auto channels = settings.getRecordChannels();
    const auto bits = settings.userSettings->getIntValue ("recordBitDepth", 16);
    const auto sampleRate = currentSampleRate (getGlobals().getAudioDeviceManager());
    const auto numInputs = getGlobals().getNumInputChannels();

    IOAudioProcessor::RecorderList list;
    auto ok = true;

    // The list gets one entry per input channel, null where nothing is recorded, so positions
    // still match channels: selecting 0 and 2 of three gives recorder, null, recorder. A failed
    // open ends the loop early.
    for (int channel = 0; channel < numInputs && ok; ++channel)
    {
        std::unique_ptr<AudioRecorder> recorder;

        if (channel < names.size() && channels[channel])
        {
            recorder = std::make_unique<AudioRecorder>();
            const auto file = folder.getChildFile (juce::File::createLegalFileName (names[channel] + ".wav"));
            ok = recorder->open (file, sampleRate, bits);
        }

        list.push_back (std::move (recorder));
    }

    // Arm every channel before the list reaches the audio thread: all start in one block.
    for (auto& recorder : list)
        if (ok && recorder != nullptr)
            ok = recorder->arm();

    if (! ok)
    {
        // Deleting the whole folder touches no earlier take, because makeTakeFolder chose a name
        // that did not exist.
        discard (list);
        folder.deleteRecursively();
        broadcast (MSG_REC);
        return false;
    }

    // Set only once every recorder is armed, so a failed start leaves the previous take's folder
    // in place.
    takeFolder = folder;
    input->startFeedingRecorders (std::move (list));
    startMidiRecording (folder);
    broadcast (MSG_REC);
    return true;
}

void BackgroundRackspace::startMidiRecording (const juce::File& folder)
{
    if (! settings.userSettings->getBoolValue ("recordMIDI", false))
        return;

    auto feed = std::make_unique<MidiRecordingFeed> (folder, show.getTempo());
    // Moving the unique_ptr does not move the feed itself, so this pointer stays valid for the
    // listener after midiFeed takes ownership.
    auto* observer = feed.get();

    {
        const juce::ScopedLock sl (midiRecorderLock);
        midiFeed = std::move (feed);
    }

    getGlobals().getMidiControlListener().setObserver (MIDIControlListener::recorder, observer);
}

void BackgroundRackspace::stopMidiRecording (std::vector<AudioRecorder::Summary>& summaries)
{
    if (midiFeed == nullptr)
        return;

    // Returns once the MIDI thread has left the recorder; the file is written after that,
    // here, never on the MIDI thread.
    getGlobals().getMidiControlListener().setObserver (MIDIControlListener::recorder, nullptr);
    // The feed moves to a local so that the file is written after the lock is released; a thread
    // reporting a tempo never waits for the disk.
    std::unique_ptr<MidiRecordingFeed> feed;

    {
        const juce::ScopedLock sl (midiRecorderLock);
        feed = std::move (midiFeed);
    }

    AudioRecorder::Summary summary;
    summary.failedWrites = feed->recorder.writeFile() ? 0 : 1;
    summary.path = feed->recorder.getFile().getFullPathName();
    summaries.push_back (summary);
}

MidiRecorder* BackgroundRackspace::getMidiRecorder() const noexcept
{
    // Read without the lock, as only the message thread replaces midiFeed. The pointer is good
    // until the take stops.
    return midiFeed != nullptr ? &midiFeed->recorder : nullptr;
}

void BackgroundRackspace::recordingTempoChanged (double bpm)
{
    // Held through setTempo, so stopMidiRecording cannot take the feed away in the middle of the
    // call.
    const juce::ScopedLock sl (midiRecorderLock);

    if (midiFeed != nullptr)
        midiFeed->recorder.setTempo (bpm);
}

std::vector<AudioRecorder::Summary> BackgroundRackspace::stopRecording()
{
    auto* input = getAudioInput();

    if (input == nullptr || ! input->isRecording())
        return {};

    auto summaries = input->stopRecording();
    stopMidiRecording (summaries);
    broadcast (MSG_REC);
    return summaries;
}

} // namespace vux
