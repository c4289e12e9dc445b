#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"

#include "app/GuardedXmlReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace vux
{

AudioFilePlayerAudioProcessor::AudioFilePlayerAudioProcessor (bool metronomeInstance)
    : metronome (metronomeInstance)
{
    deferrable = true;
    setPlayConfigDetails (0, numOutputs, 44100.0, 512);
    createParameters (numParameters);
}

AudioFilePlayerAudioProcessor::~AudioFilePlayerAudioProcessor() = default;

void AudioFilePlayerAudioProcessor::fillInPluginDescription (juce::PluginDescription& description) const
{
    fillInCommonDescription (description);
    description.name = "Audio File Player";
    description.descriptiveName = "Audio File Player";
    description.category = "Media Player";
    description.uniqueId = 424270;
    description.fileOrIdentifier = "424270";
    description.numInputChannels = 0;
    description.numOutputChannels = numOutputs;
    description.isInstrument = true;
}

void AudioFilePlayerAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    setPlayConfigDetails (0, numOutputs, sampleRate, maximumExpectedSamplesPerBlock);
}

//==============================================================================
bool AudioFilePlayerAudioProcessor::loadLaneFile (int lane, const juce::String& path, const juce::String& fullPath)
{
    const juce::File file (fullPath.isNotEmpty() ? fullPath : path);

    // A folder or a named pipe is refused before anything opens it: opening a pipe waits for
    // a writer.
    if (const auto check = GuardedXmlReader::checkRegularFile (file); check.failed())
    {
        juce::Logger::writeToLog ("Audio file player: " + check.getErrorMessage());
        return false;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return loadLane (lane, std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file)), file.getFullPathName());
}

bool AudioFilePlayerAudioProcessor::loadWavFromMemory (std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    return loadLane (0, std::move (reader), "a WAV image");
}

bool AudioFilePlayerAudioProcessor::loadLane (int lane, std::unique_ptr<juce::AudioFormatReader> reader, const juce::String& what)
{
    const auto fail = [&what] (const juce::String& reason)
    {
        juce::Logger::writeToLog ("Audio file player: could not load " + what + ": " + reason);
        return false;
    };

    if (! juce::isPositiveAndBelow (lane, SamplerLaneSet::numLanes))
        return fail ("there is no lane " + juce::String (lane + 1) + ".");

    if (reader == nullptr)
        return fail ("not an audio file this player reads.");

    const auto rate = reader->sampleRate;
    auto frames = reader->lengthInSamples;

    // A damaged header can claim any of these, and the readers trust them.
    const auto bits = reader->bitsPerSample;

    if (! (rate >= 1000.0 && rate <= 768000.0) || reader->numChannels < 1 || reader->numChannels > 64
        || ! (bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64))
        return fail ("its sample rate, channels or sample size are not usable.");

    // Uncompressed samples cannot outnumber the bytes there are: a header that claims more
    // would only make room for silence.
    const auto uncompressed = reader->getFormatName() == "WAV file" || reader->getFormatName() == "AIFF file";

    if (uncompressed && reader->input != nullptr && reader->input->getTotalLength() > 0)
        frames = juce::jmin (frames, reader->input->getTotalLength() / ((juce::int64) bits / 8 * reader->numChannels));

    if (frames < 1 || frames > maximumSoundFrames || (double) frames > maximumSoundSeconds * rate)
        return fail ("it is empty or longer than " + juce::String ((int) maximumSoundSeconds / 60) + " minutes.");

    // A lane plays one or two channels.
    const auto channels = (int) juce::jmin (2u, reader->numChannels);
    auto sound = std::make_unique<SamplerLaneSet::Sound>();
    sound->sampleRate = rate;
    sound->samples.setSize (channels, (int) frames);

    if (! reader->read (&sound->samples, 0, (int) frames, 0, true, channels > 1))
        return fail ("reading its samples failed.");

    std::unique_ptr<SamplerLaneSet::Sound> old;

    {
        // processBlock runs inside this lock, so the old sound is never freed under it.
        const juce::ScopedLock sl (getCallbackLock());
        old = lanes.exchangeSound (lane, std::move (sound));
    }

    return true;
}

//==============================================================================
void AudioFilePlayerAudioProcessor::stopPlayback() noexcept
{
    lanes.stopAll();
    playPositionSeconds = 0.0;
    playing = false;
}

void AudioFilePlayerAudioProcessor::startPlayback() noexcept
{
    lanes.startAll (playPositionSeconds);
    playing = true;
}

void AudioFilePlayerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    midi.clear();
    buffer.clear();

    if (! playing.load (std::memory_order_relaxed))
        return;

    lanes.render (buffer, getSampleRate());

    if (! lanes.isAnyLanePlaying())
        playing = false;
}

//==============================================================================
void AudioFilePlayerAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::XmlElement state ("PLUGINSTATE");
    state.setAttribute ("globalloop", getGlobalLoop());

    for (int lane = 0; lane < SamplerLaneSet::numLanes; ++lane)
    {
        auto* element = state.createNewChildElement ("LANE");
        element->setAttribute ("output", lanes.getOutputChoice (lane));
        element->setAttribute ("volume", (double) lanes.getVolume (lane));
    }

    storeState (state, destination);
}

void AudioFilePlayerAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = readState (data, sizeInBytes, "PLUGINSTATE");

    if (state == nullptr)
        return;

    setGlobalLoop (state->getBoolAttribute ("globalloop", false));
    int lane = 0;

    for (auto* element : state->getChildWithTagNameIterator ("LANE"))
    {
        if (lane >= SamplerLaneSet::numLanes)
            break;

        lanes.setOutputChoice (lane, element->getIntAttribute ("output", 0));
        lanes.setVolume (lane, (float) element->getDoubleAttribute ("volume", 1.0));
        ++lane;
    }
}

//==============================================================================
float AudioFilePlayerAudioProcessor::getParameterValue (int index) const
{
    const auto lane = index - firstLaneVolumeParameter;
    return juce::isPositiveAndBelow (lane, SamplerLaneSet::numLanes) ? lanes.getVolume (lane) : 0.0f;
}

juce::String AudioFilePlayerAudioProcessor::getParameterValueText (int index) const
{
    return juce::String (getParameterValue (index), 2);
}

juce::String AudioFilePlayerAudioProcessor::getParameterNameOf (int index) const
{
    const auto lane = index - firstLaneVolumeParameter;

    if (juce::isPositiveAndBelow (lane, SamplerLaneSet::numLanes))
        return "Lane " + juce::String (lane + 1) + " Volume";

    return juce::isPositiveAndBelow (index, numParameters) ? "Unused " + juce::String (index + 1) : juce::String();
}

int AudioFilePlayerAudioProcessor::writeParameter (int index, float value)
{
    const auto lane = index - firstLaneVolumeParameter;

    if (juce::isPositiveAndBelow (lane, SamplerLaneSet::numLanes))
        lanes.setVolume (lane, value);

    return index;
}

} // namespace vux
