/*
 * Decodes audio files whole into memory and plays them from there on the audio thread. A load into
 * a valid lane ends in loadLane or failLane, which hand the lane set a sound or silence, update
 * laneInfo and recompute longestSeconds, the scale of the position parameter. Each block follows
 * the play head, except in a metronome instance, and then renders the lanes. A timer frees
 * replaced sounds and reports play state and position to listeners. The audio thread shares the
 * lane set and a few atomics with the message thread, while laneInfo belongs to the message thread
 * alone.
 */
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"

#include "app/GuardedXmlReader.h"
#include "app/NumberText.h"
#include "internal/fileplayer/AiffMarkerCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace vux
{

namespace
{
constexpr int displayIntervalMs = 250;

juce::String onOff (float value)
{
    return value >= 0.5f ? "On" : "Off";
}

juce::String minutesAndSeconds (double seconds)
{
    // Cuts off the fraction, so 125.9 seconds show as 2:05.
    const auto whole = (int) seconds;
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}
} // namespace

AudioFilePlayerAudioProcessor::AudioFilePlayerAudioProcessor (bool metronomeInstance)
    : InternalPlugin (InternalBlockTable::get (InternalBlockTable::Kind::audioFilePlayer)),
      metronome (metronomeInstance)
{
    // Unloading a rackspace unloads the player with it; its state brings the files back.
    deferrable = true;
    // The rate and block size only fill in until prepareToPlay brings the host's.
    setPlayConfigDetails (0, numOutputs, 44100.0, 512);
    createParameters (numParameters);

    // Without the timer a metronome instance frees a replaced sound at its next setSound or in the
    // destructor.
    if (! metronome)
        startTimer (displayIntervalMs);
}

AudioFilePlayerAudioProcessor::~AudioFilePlayerAudioProcessor()
{
    // The lanes are members and are destroyed before the Timer base, so the callback has to end
    // here first.
    stopTimer();
}

void AudioFilePlayerAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    setPlayConfigDetails (0, numOutputs, sampleRate, maximumExpectedSamplesPerBlock);
}

// A name's place in the list is the choice number that SamplerLaneSet takes, so the order must
// match targetsOf: 0 is off, 1 to 4 are the pairs (2 is "3/4") and 5 to 12 the single outputs (5
// is "1 (mono)").
juce::StringArray AudioFilePlayerAudioProcessor::getOutputChoiceNames()
{
    juce::StringArray names { "Off" };

    for (int pair = 0; pair < 4; ++pair)
        names.add (juce::String (pair * 2 + 1) + "/" + juce::String (pair * 2 + 2));

    for (int output = 1; output <= numOutputs; ++output)
        names.add (juce::String (output) + " (mono)");

    return names;
}

//==============================================================================
bool AudioFilePlayerAudioProcessor::loadLaneFile (int lane, const juce::String& path, const juce::String& fullPath)
{
    // Only the full path is opened; the path as given goes into the lane's info and from there
    // into the saved state.
    const juce::File file (fullPath.isNotEmpty() ? fullPath : path);
    const auto shown = file.getFullPathName();

    // A folder or a named pipe is refused before anything opens it: opening a pipe waits for
    // a writer.
    if (const auto check = GuardedXmlReader::checkRegularFile (file); check.failed())
    {
        juce::Logger::writeToLog ("Audio file player: " + check.getErrorMessage());

        if (juce::isPositiveAndBelow (lane, numLanes))
            failLane (lane, path, check.getErrorMessage(), shown);

        return false;
    }

    // The check must come before createReaderFor, because the reader takes in the markers as it is
    // created. This stream closes at the end of the block. If it does not open, the check is
    // skipped and the missing reader makes loadLane fail.
    if (juce::FileInputStream header (file); header.openedOk())
    {
        if (const auto markers = AiffMarkerCheck::check (header); markers.failed())
            return juce::isPositiveAndBelow (lane, numLanes) ? failLane (lane, path, markers.getErrorMessage(), shown) : false;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return loadLane (lane, std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file)), path, shown);
}

bool AudioFilePlayerAudioProcessor::loadWavFromMemory (std::unique_ptr<juce::InputStream> stream)
{
    juce::WavAudioFormat wav;
    // The format takes the stream over and deletes it if no reader can be made. A null stream
    // gives a null reader, which loadLane turns into a failed lane.
    std::unique_ptr<juce::AudioFormatReader> reader (stream != nullptr ? wav.createReaderFor (stream.release(), true) : nullptr);
    // With no file name in the lane, writeState saves nothing that restoreState could load again.
    return loadLane (0, std::move (reader), {}, "a WAV image");
}

void AudioFilePlayerAudioProcessor::clearLane (int lane)
{
    if (! juce::isPositiveAndBelow (lane, numLanes))
        return;

    lanes.setSound (lane, nullptr);
    laneInfo[(size_t) lane] = {};
    longestSeconds = longestLaneSeconds();
    triggerUpdate();
}

const AudioFilePlayerAudioProcessor::LaneInfo& AudioFilePlayerAudioProcessor::getLaneInfo (int lane) const
{
    // Gives the returned reference something that outlives the call when the lane is out of range.
    static const LaneInfo none;
    return juce::isPositiveAndBelow (lane, numLanes) ? laneInfo[(size_t) lane] : none;
}

bool AudioFilePlayerAudioProcessor::loadLane (int lane, std::unique_ptr<juce::AudioFormatReader> reader,
                                              const juce::String& file, const juce::String& shownName)
{
    if (! juce::isPositiveAndBelow (lane, numLanes))
    {
        juce::Logger::writeToLog ("Audio file player: could not load " + shownName + ": there is no lane "
                                  + juce::String (lane + 1) + ".");
        return false;
    }

    // From here on the lane is valid, which failLane needs, as it indexes laneInfo unchecked.
    const auto fail = [&] (const juce::String& reason) { return failLane (lane, file, reason, shownName); };

    if (reader == nullptr)
        return fail ("not an audio file this player reads.");

    const auto rate = reader->sampleRate;
    auto frames = reader->lengthInSamples;

    // A damaged header can claim any of these, and the readers trust them.
    const auto bits = reader->bitsPerSample;

    // The rate test is written as a negation so that NaN fails it too. Requiring a channel and
    // whole-byte sample sizes also keeps the divisor of the frame limit below from being 0.
    if (! (rate >= 1000.0 && rate <= 768000.0) || reader->numChannels < 1 || reader->numChannels > 64
        || ! (bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64))
        return fail ("its sample rate, channels or sample size are not usable.");

    // Uncompressed samples cannot outnumber the bytes there are: a header that claims more
    // would only make room for silence.
    const auto uncompressed = reader->getFormatName() == "WAV file" || reader->getFormatName() == "AIFF file";

    if (uncompressed && reader->input != nullptr && reader->input->getTotalLength() > 0)
        frames = juce::jmin (frames, reader->input->getTotalLength() / ((juce::int64) bits / 8 * reader->numChannels));

    // At 48 kHz the time limit is the lower one, 57,600,000 frames; at 96 kHz the cap of
    // 67,108,864 frames is, at about 699 seconds. The cap also lets the frame count fit the int
    // casts below.
    if (frames < 1 || frames > maximumSoundFrames || (double) frames > maximumSoundSeconds * rate)
        return fail ("it is empty or longer than " + juce::String ((int) maximumSoundSeconds / 60) + " minutes.");

    // A lane plays one or two channels.
    const auto channels = (int) juce::jmin (2u, reader->numChannels);
    auto sound = std::make_unique<SamplerLaneSet::Sound>();
    sound->sampleRate = rate;
    sound->samples.setSize (channels, (int) frames);

    // A file with more than two channels keeps its first two; a mono file fills the buffer's
    // single channel.
    if (! reader->read (&sound->samples, 0, (int) frames, 0, true, channels > 1))
        return fail ("reading its samples failed.");

    // The sound is given away here, so the info is built from the local values and not read back
    // from it.
    lanes.setSound (lane, std::move (sound));
    laneInfo[(size_t) lane] = { file, {}, frames, channels, rate };
    longestSeconds = longestLaneSeconds();
    triggerUpdate();
    return true;
}

// The one way to fail a valid lane: a null sound silences what played there before, and the info
// keeps the name and reason with 0 frames, so the lane no longer counts towards the longest.
// Returns false for the caller to pass on.
bool AudioFilePlayerAudioProcessor::failLane (int lane, const juce::String& file, const juce::String& reason, const juce::String& shownName)
{
    juce::Logger::writeToLog ("Audio file player: could not load " + (shownName.isNotEmpty() ? shownName : file) + ": " + reason);
    lanes.setSound (lane, nullptr);
    laneInfo[(size_t) lane] = { file, reason };
    longestSeconds = longestLaneSeconds();
    triggerUpdate();
    return false;
}

double AudioFilePlayerAudioProcessor::longestLaneSeconds() const noexcept
{
    double longest = 0.0;

    // All lanes are scanned again, since replacing or clearing the longest one can make the result
    // shorter.
    for (const auto& info : laneInfo)
        longest = juce::jmax (longest, info.getLengthSeconds());

    return longest;
}

//==============================================================================
void AudioFilePlayerAudioProcessor::stopPlayback() noexcept
{
    lanes.stopAll();
    // The next start then begins at 0, and the position reads 0 once the lanes no longer run.
    playPositionSeconds = 0.0;
}

void AudioFilePlayerAudioProcessor::startPlayback() noexcept
{
    lanes.startAll (playPositionSeconds.load());
}

double AudioFilePlayerAudioProcessor::getPlayPositionSeconds() const noexcept
{
    // playPositionSeconds does not move during playback: it holds the start point, set by a write
    // to the position parameter and zeroed by stopPlayback. When the lanes run out by themselves,
    // the position therefore falls back to that start point.
    return isPlaying() ? lanes.getPositionSeconds() : playPositionSeconds.load();
}

void AudioFilePlayerAudioProcessor::selectLane (int lane)
{
    selectedLane = juce::isPositiveAndBelow (lane, numLanes) ? lane : -1;
    triggerUpdate();
}

void AudioFilePlayerAudioProcessor::triggerUpdate()
{
    if (! metronome)
        sendChangeMessage();
}

// Acts only when the play head changes between stopped and playing. Starting or stopping in every
// block instead would rewind the lanes each time and undo a Play pressed while the head stands
// still. A head that gives no position counts as stopped.
void AudioFilePlayerAudioProcessor::followPlayHead() noexcept
{
    auto* head = getPlayHead();

    if (head == nullptr)
        return;

    const auto position = head->getPosition();
    const auto headPlaying = position.hasValue() && position->getIsPlaying();

    if (headPlaying == playHeadWasPlaying)
        return;

    playHeadWasPlaying = headPlaying;

    if (headPlaying)
        startPlayback();
    else
        stopPlayback();
}

void AudioFilePlayerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    midi.clear();
    // The lanes add their samples to the buffer, so it has to be silent first.
    buffer.clear();

    if (! metronome)
        followPlayHead();

    lanes.render (buffer, getSampleRate());
}

void AudioFilePlayerAudioProcessor::timerCallback()
{
    // Comes before the early return below: the audio thread takes no further sound into a lane
    // until that lane's retired slot is empty, even if nothing shown has changed.
    lanes.releaseRetiredSounds();

    const auto nowPlaying = isPlaying();
    const auto nowPosition = getPlayPositionSeconds();

    if (nowPlaying == shownPlaying && nowPosition == shownPosition)
        return;

    // Must come before shownPlaying is overwritten. The position below is reported on either
    // change, so during playback listeners hear of it up to four times a second.
    if (nowPlaying != shownPlaying)
        notifyParameterListeners (playingParameter, nowPlaying ? 1.0f : 0.0f);

    shownPlaying = nowPlaying;
    shownPosition = nowPosition;
    notifyParameterListeners (positionParameter, getParameterValue (positionParameter));
    triggerUpdate();
}

//==============================================================================
void AudioFilePlayerAudioProcessor::writeState (juce::XmlElement& state)
{
    state.setAttribute ("globalloop", getGlobalLoop());

    // Lanes are written in order and without a number; restoreState relies on the order. Play
    // position and selected lane are not saved.
    for (int lane = 0; lane < numLanes; ++lane)
    {
        auto* element = state.createNewChildElement ("LANE");
        element->setAttribute ("file", laneInfo[(size_t) lane].file);
        element->setAttribute ("output", lanes.getOutputChoice (lane));
        element->setAttribute ("volume", (double) lanes.getVolume (lane));
    }
}

void AudioFilePlayerAudioProcessor::restoreState (const juce::XmlElement& state)
{
    setGlobalLoop (state.getBoolAttribute ("globalloop", false));
    int lane = 0;

    // The n-th LANE element belongs to the n-th lane. Elements beyond the last lane are ignored,
    // and lanes without an element keep what they have.
    for (auto* element : state.getChildWithTagNameIterator ("LANE"))
    {
        if (lane >= numLanes)
            break;

        // Values out of range need no check here, as the lane set limits both.
        lanes.setOutputChoice (lane, NumberText::intAttribute (*element, "output", 0));
        lanes.setVolume (lane, (float) NumberText::doubleAttribute (*element, "volume", 1.0));

        const auto file = element->getStringAttribute ("file");

        if (file.isEmpty())
            clearLane (lane);
        else if (juce::File::isAbsolutePath (file))
            loadLaneFile (lane, file, file);
        else
            failLane (lane, file, "it is not an absolute path.");

        ++lane;
    }

    triggerUpdate();
}

//==============================================================================
bool AudioFilePlayerAudioProcessor::wantsEveryParameterChange (int parameterIndex)
{
    // The player moves these itself; a widget must follow even right after the user set them.
    return parameterIndex == playingParameter || parameterIndex == positionParameter || parameterIndex == selectedLaneParameter;
}

bool AudioFilePlayerAudioProcessor::movesParameterItself (int parameterIndex) const
{
    return parameterIndex == playingParameter || parameterIndex == positionParameter;
}

float AudioFilePlayerAudioProcessor::getParameterValue (int index) const
{
    switch (index)
    {
        case playParameter:
        case playingParameter:
            return isPlaying() ? 1.0f : 0.0f;

        case positionParameter:
        {
            const auto longest = longestSeconds.load();
            // With no sound loaded there is no length to divide by, so the position reads 0. The
            // limit holds it at 1 when playback goes past the longest lane's end.
            return longest > 0.0 ? (float) juce::jlimit (0.0, 1.0, getPlayPositionSeconds() / longest) : 0.0f;
        }

        case loopParameter:
            return getGlobalLoop() ? 1.0f : 0.0f;

        case selectedLaneParameter:
            // No lane (-1) gives 0 and the lane with index 2 gives 3 / 8 = 0.375; writeParameter
            // turns both back into the same selection.
            return (float) (selectedLane.load() + 1) / (float) numLanes;

        default:
            break;
    }

    // Index 25 is the first lane's volume. The unused indexes below it come out negative and read
    // 0.
    const auto lane = index - firstLaneVolumeParameter;
    return juce::isPositiveAndBelow (lane, numLanes) ? lanes.getVolume (lane) : 0.0f;
}

juce::String AudioFilePlayerAudioProcessor::getParameterValueText (int index) const
{
    const auto value = getParameterValue (index);

    switch (index)
    {
        case playParameter:
        case playingParameter:
        case loopParameter:
            return onOff (value);

        case positionParameter:
            // Shown as time, although the parameter's value is a fraction of the longest lane.
            return minutesAndSeconds (getPlayPositionSeconds());

        case selectedLaneParameter:
            return selectedLane.load() < 0 ? juce::String ("None") : "Lane " + juce::String (selectedLane.load() + 1);

        default:
            return juce::String (value, 2);
    }
}

juce::String AudioFilePlayerAudioProcessor::getParameterNameOf (int index) const
{
    switch (index)
    {
        case playParameter:          return "Play";
        case playingParameter:       return "Playing";
        case positionParameter:      return "Position";
        case loopParameter:          return "Loop";
        case selectedLaneParameter:  return "Selected Lane";
        default:                     break;
    }

    const auto lane = index - firstLaneVolumeParameter;

    if (juce::isPositiveAndBelow (lane, numLanes))
        return "Lane " + juce::String (lane + 1) + " Volume";

    // Index 4 becomes "Unused 5"; an index outside the parameters has an empty name.
    return juce::isPositiveAndBelow (index, (int) numParameters) ? "Unused " + juce::String (index + 1) : juce::String();
}

int AudioFilePlayerAudioProcessor::writeParameter (int index, float value)
{
    switch (index)
    {
        case playParameter:
            if (value >= 0.5f)
                startPlayback();
            else
                stopPlayback();
            return index;

        case positionParameter:
        {
            // A new start point; playing lanes jump there.
            playPositionSeconds = juce::jlimit (0.0f, 1.0f, value) * longestSeconds.load();

            // Starting again while running makes the lanes jump; when stopped, the new point waits
            // for the next start.
            if (isPlaying())
                startPlayback();

            return index;
        }

        case loopParameter:
            setGlobalLoop (value >= 0.5f);
            return index;

        case selectedLaneParameter:
            // Rounding picks the nearest of the nine steps: 0 selects none, 0.375 the lane with
            // index 2 and 1 the last.
            selectedLane = juce::roundToInt (juce::jlimit (0.0f, 1.0f, value) * numLanes) - 1;
            return index;

        default:
            break;
    }

    // A write to playingParameter or an unused index ends here with a negative lane and changes
    // nothing.
    const auto lane = index - firstLaneVolumeParameter;

    if (juce::isPositiveAndBelow (lane, numLanes))
        lanes.setVolume (lane, value);

    return index;
}

} // namespace vux
