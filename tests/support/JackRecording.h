#pragma once

#include "support/MessageLoop.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <jack/jack.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <iostream>
#include <vector>

namespace vux::test
{

/** Counts the xruns the JACK server reports while it exists: a cycle in which some client
    was late, so what a recording holds no longer follows the program's own blocks.
*/
class JackXrunCounter
{
public:
    JackXrunCounter()
    {
        jack_status_t status {};
        client = jack_client_open (("vuxtest-xruns-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30))).toRawUTF8(),
                                   (jack_options_t) (JackNoStartServer | JackUseExactName), &status);

        if (client != nullptr)
        {
            jack_set_xrun_callback (client, [] (void* self) { ++static_cast<JackXrunCounter*> (self)->xruns; return 0; }, this);
            jack_activate (client);
        }
    }

    ~JackXrunCounter()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    int getNumXruns() const noexcept { return xruns.load(); }

private:
    jack_client_t* client = nullptr;
    std::atomic<int> xruns { 0 };

    JUCE_DECLARE_NON_COPYABLE (JackXrunCounter)
};

/** What jack_rec recorded, and whether the recording can be trusted sample for sample: when
    the server reported an xrun or jack_rec could not write in time, blocks were dropped or
    repeated somewhere between the program and the file.
*/
struct JackRecording
{
    juce::AudioBuffer<float> samples;
    bool disturbed = false;
    juce::String disturbance;
};

/** Records a JACK port with the real jack_rec for a number of seconds, running the test's
    message loop meanwhile; no samples on failure. whileRecording runs once jack_rec is
    connected and writing. jack_rec gets a buffer of the whole recording, so a disk thread
    kept waiting on a busy machine loses nothing.
*/
inline JackRecording recordJackPortChecked (const juce::String& port, int seconds, const std::function<void()>& whileRecording)
{
    JackRecording recording;
    juce::TemporaryFile file (".wav");
    juce::ChildProcess jackRec;
    const JackXrunCounter xruns;
    const auto bufferFrames = juce::nextPowerOfTwo ((seconds + 1) * 48000);

    if (! jackRec.start (juce::StringArray { "jack_rec", "-f", file.getFile().getFullPathName(), "-d", juce::String (seconds),
                                             "-b", "16", "-B", juce::String (bufferFrames), port }))
        return recording;

    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    whileRecording();
    dispatchUntil ([&] { return ! jackRec.isRunning(); }, (seconds + 10) * 1000);

    if (jackRec.isRunning())
        jackRec.kill();

    const auto output = jackRec.readAllProcessOutput(); // its few lines wait in the pipe

    if (xruns.getNumXruns() > 0 || output.contains ("overrun"))
    {
        recording.disturbed = true;
        recording.disturbance = juce::String (xruns.getNumXruns()) + " xruns; jack_rec: " + output.trim();
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.getFile().createInputStream().release(), true));

    if (reader == nullptr)
        return recording;

    recording.samples.setSize (1, (int) reader->lengthInSamples);
    reader->read (&recording.samples, 0, recording.samples.getNumSamples(), 0, true, false);
    return recording;
}

/** Records a take while start() runs, as recordJackPortChecked; a disturbed take (a busy
    machine made a JACK cycle late) says nothing about where the program put its samples, so
    stop() runs and a new take starts, a few times at most. The last take.
*/
inline JackRecording recordUndisturbed (const juce::String& port, int seconds, const std::function<void()>& start,
                                        const std::function<void()>& stop)
{
    JackRecording take;

    for (int attempt = 0; attempt < 5; ++attempt)
    {
        take = recordJackPortChecked (port, seconds, start);

        if (! take.disturbed)
            break;

        std::cout << "disturbed take (" << take.disturbance << "), recording again" << std::endl;
        stop();
        runPendingMessages();
    }

    return take;
}

/** The samples of recordJackPortChecked, for checks that a dropped block cannot upset. */
inline juce::AudioBuffer<float> recordJackPort (const juce::String& port, int seconds, const std::function<void()>& whileRecording)
{
    return recordJackPortChecked (port, seconds, whileRecording).samples;
}

struct Click
{
    int start;
    float peak;
};

/** Where sound starts after at least 50 ms of silence, and how loud it gets in 100 ms. */
inline std::vector<Click> findClicks (const juce::AudioBuffer<float>& samples, double rate)
{
    std::vector<Click> clicks;
    const auto* data = samples.getReadPointer (0);
    const auto quietNeeded = (int) (0.05 * rate);
    int quiet = quietNeeded;

    for (int i = 0; i < samples.getNumSamples(); ++i)
    {
        if (std::abs (data[i]) < 0.01f)
        {
            ++quiet;
            continue;
        }

        if (quiet >= quietNeeded)
            clicks.push_back ({ i, samples.getMagnitude (0, i, juce::jmin ((int) (0.1 * rate), samples.getNumSamples() - i)) });

        quiet = 0;
    }

    return clicks;
}

} // namespace vux::test
