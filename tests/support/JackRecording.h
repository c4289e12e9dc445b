#pragma once

#include "support/JackPorts.h"
#include "support/MessageLoop.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>
#include <vector>

namespace vux::test
{

/** Records JACK ports into a 16-bit WAV file with the real jack_rec for a number of seconds,
    running the test's message loop meanwhile; false when jack_rec did not start.
    whileRecording runs once jack_rec is connected and writing. Its ring buffer holds over five
    seconds, so a disk that stalls on a busy machine costs no samples.
*/
inline bool recordJackPortsToFile (const juce::StringArray& ports, int seconds, const juce::File& file,
                                   const std::function<void()>& whileRecording)
{
    juce::ChildProcess jackRec;
    juce::StringArray command { "jack_rec", "-f", file.getFullPathName(), "-d", juce::String (seconds), "-b", "16", "-B", "262144" };
    command.addArray (ports);

    if (! jackRec.start (command))
        return false;

    // jack_rec writes from the moment its inputs are connected.
    const auto first = "jackrec:input1";
    dispatchUntil ([&] { return ! jackRec.isRunning() || listsJackPort (listJackPortsAndConnections(), first, ports[0]); });
    whileRecording();
    dispatchUntil ([&] { return ! jackRec.isRunning(); }, (seconds + 10) * 1000);
    return true;
}

/** As recordJackPortsToFile, for one port: the samples, or none on failure. */
inline juce::AudioBuffer<float> recordJackPort (const juce::String& port, int seconds, const std::function<void()>& whileRecording)
{
    juce::TemporaryFile file (".wav");

    if (! recordJackPortsToFile ({ port }, seconds, file.getFile(), whileRecording))
        return {};

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.getFile().createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> samples (1, (int) reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, false);
    return samples;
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
