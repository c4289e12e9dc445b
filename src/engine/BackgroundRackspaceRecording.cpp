/*
 * Records the selected device inputs, one WAV file per channel, into a new folder for each take.
 * startRecording opens and arms all the recorders first and only then gives the list to the audio
 * input processor, which from there on holds the recording state. stopRecording asks that same
 * processor to end the take and passes on its summaries. Starts and stops that get past the
 * initial state check are announced with MSG_REC, failed starts included.
 */
#include "engine/BackgroundRackspace.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "document/RackSpaceManager.h"
#include "internal/audio/IOAudioProcessor.h"

namespace vux
{
namespace
{
// The result is packed: with inputs A, B and C and only A and C active, it is {A, C}, so index 1
// means C, not B.
juce::StringArray activeInputChannelNames()
{
    juce::StringArray names;

    if (auto* device = Globals::getInstance().getAudioDeviceManager().getCurrentAudioDevice())
    {
        const auto all = device->getInputChannelNames();
        const auto active = device->getActiveInputChannels();

        for (int channel = 0; channel < all.size(); ++channel)
            if (active[channel])
                names.add (all[channel]);
    }

    return names;
}

double currentSampleRate()
{
    auto* device = Globals::getInstance().getAudioDeviceManager().getCurrentAudioDevice();
    return device != nullptr ? device->getCurrentSampleRate() : 44100.0;
}

void announceRecordingChanged()
{
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_REC);
}

/** Finishes recorders that never fed and removes their files. */
void discard (IOAudioProcessor::RecorderList& list)
{
    for (auto& recorder : list)
    {
        // A null entry stands for a channel that is not recorded.
        if (recorder != nullptr)
        {
            recorder->finish();
            recorder->getFile().deleteFile();
        }
    }

    list.clear();
}
} // namespace

bool BackgroundRackspace::isRecording() const noexcept
{
    return getAudioInput() != nullptr && getAudioInput()->isRecording();
}

juce::File BackgroundRackspace::makeTakeFolder() const
{
    auto* manager = RackSpaceManager::getInstance();
    const auto title = manager != nullptr ? manager->getDocumentTitle() : juce::String ("Untitled");
    const auto minute = juce::Time::getCurrentTime().formatted ("%Y-%m-%d at %H%M");
    const auto parent = juce::File (AppSettings::getInstance().getRecordFolder())
                            .getChildFile (juce::File::createLegalFileName (title));

    // A take never shares a folder with an earlier one, so it never replaces its files.
    auto folder = parent.getChildFile (minute);

    // Two takes begun in the same minute would get the same name, so the second ends in " (2)" and
    // the third in " (3)". The folder is only named here; the caller creates it.
    for (int suffix = 2; folder.exists(); ++suffix)
        folder = parent.getChildFile (minute + " (" + juce::String (suffix) + ")");

    return folder;
}

bool BackgroundRackspace::startRecording()
{
    auto* input = getAudioInput();

    // A running take carries on untouched, and the call still counts as a success.
    if (input != nullptr && input->isRecording())
        return true;

    const auto folder = makeTakeFolder();
    // createDirectory comes last in the chain, so a missing or unsuitable input leaves no empty
    // folder behind.
    const auto madeFolder = input != nullptr && input->isInputBlock() && folder.createDirectory().wasOk();

    if (! madeFolder)
    {
        announceRecordingChanged();
        return false;
    }

    const auto names = activeInputChannelNames();
    const auto channels = AppSettings::getInstance().getRecordChannels();
    const auto bits = AppSettings::getInstance().userSettings->getIntValue ("recordBitDepth", 16);
    const auto sampleRate = currentSampleRate();
    const auto numInputs = Globals::getInstance().getNumInputChannels();

    IOAudioProcessor::RecorderList list;
    auto ok = true;

    // Each input gets an entry, so list positions match channel numbers: with four inputs and
    // channels 0 and 2 selected, the list is recorder, null, recorder, null. The first file that
    // fails to open ends the loop.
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
        // Finish the recorders and delete their files before removing the folder that holds them.
        discard (list);
        folder.deleteRecursively();
        announceRecordingChanged();
        return false;
    }

    // Set only once the start has succeeded, so a failed attempt keeps the previous take's folder.
    takeFolder = folder;
    input->startFeedingRecorders (std::move (list));
    announceRecordingChanged();
    return true;
}

std::vector<AudioRecorder::Summary> BackgroundRackspace::stopRecording()
{
    auto* input = getAudioInput();

    // Stopping while idle returns no summaries and announces nothing.
    if (input == nullptr || ! input->isRecording())
        return {};

    auto summaries = input->stopRecording();
    announceRecordingChanged();
    return summaries;
}

} // namespace vux
