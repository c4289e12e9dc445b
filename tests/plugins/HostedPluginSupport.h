#pragma once

#include "app/AppSettings.h"
#include "engine/AudioProcessorGraph.h"
#include "document/RackSpace.h"
#include "plugins/PluginDescription.h"
#include "plugins/PluginTestSupport.h"
#include "plugins/VuxRackPluginScanner.h"

#include <gtest/gtest.h>

namespace vux::test
{

/** The project's VST3 test instrument, built beside the tests. */
inline juce::File getTestVst3Bundle()
{
    return juce::File (VUX_TEST_VST3_BUNDLE);
}

constexpr const char* mdaEPiano = "http://drobilla.net/plugins/mda/EPiano";
constexpr const char* mdaDelay = "http://drobilla.net/plugins/mda/Delay";
const juce::File lspStereoDelay ("/usr/lib/vst/lsp-plugins/comp-delay-stereo.so");

/** An LV2 plug-in of the system as a block of the rackspace; 0 when it is not installed. */
inline juce::uint32 addLv2Block (RackSpace& rackSpace, const char* uri)
{
    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, uri);

    if (found.isEmpty())
        return 0;

    const PluginDescription description (*found[0]);
    const auto id = rackSpace.addPluginFromDescription (&description, 0);
    return id != RackSpace::invalidNodeId ? id : 0;
}

/** Scans one file or identifier with the real scanner program; nothing when it finds none. */
inline std::optional<PluginDescription> scanOne (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
{
    VuxRackPluginScanner scanner (getBuiltScannerProgram(), AppSettings::getInstance().userSettings);
    juce::OwnedArray<PluginDescription> found;

    if (! scanner.findPluginTypesFor (format, found, fileOrIdentifier) || found.isEmpty())
        return std::nullopt;

    return *found[0];
}

/** A graph of MIDI input -> plug-in -> audio output (and audio input -> plug-in), run block
    by block on the test's thread as the audio thread would.
*/
struct HostingGraph
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    AudioProcessorGraph graph;
    juce::uint32 pluginId = 0;

    explicit HostingGraph (std::unique_ptr<juce::AudioProcessor> plugin)
    {
        graph.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        graph.prepareToPlay (sampleRate, blockSize);

        using IO = AudioProcessorGraph::AudioGraphIOProcessor;
        const auto audioIn = graph.addNode (std::make_unique<IO> (IO::audioInputNode))->nodeId;
        const auto audioOut = graph.addNode (std::make_unique<IO> (IO::audioOutputNode))->nodeId;
        const auto midiIn = graph.addNode (std::make_unique<IO> (IO::midiInputNode))->nodeId;
        auto* processor = plugin.get();
        pluginId = graph.addNode (std::move (plugin))->nodeId;

        graph.addConnection (midiIn, AudioProcessorGraph::midiChannelIndex, pluginId, AudioProcessorGraph::midiChannelIndex);

        for (int channel = 0; channel < 2; ++channel)
        {
            if (channel < processor->getTotalNumInputChannels())
                graph.addConnection (audioIn, channel, pluginId, channel);

            const auto source = juce::jmin (channel, processor->getTotalNumOutputChannels() - 1);
            graph.addConnection (pluginId, source, audioOut, channel);
        }

        graph.buildRenderingSequence();
    }

    ~HostingGraph() { graph.releaseResources(); }

    /** Plays `numBlocks` blocks with the MIDI given at the start of the first one, feeding a
        440 Hz tone in when `withInput`; returns the RMS of the output over the last half.
    */
    float play (const juce::MidiBuffer& midiAtStart, int numBlocks, bool withInput = false)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        double rmsSum = 0.0;
        int measured = 0;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = withInput ? 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0
                                                                       * (double) (block * blockSize + i) / sampleRate)
                                              : 0.0f;
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
            }

            juce::MidiBuffer midi;

            if (block == 0)
                midi = midiAtStart;

            graph.processBlock (buffer, midi);

            if (block >= numBlocks / 2)
            {
                for (int channel = 0; channel < 2; ++channel)
                {
                    const auto rms = buffer.getRMSLevel (channel, 0, blockSize);
                    EXPECT_TRUE (std::isfinite (rms));
                    rmsSum += rms;
                    ++measured;
                }
            }
        }

        return measured > 0 ? (float) (rmsSum / measured) : 0.0f;
    }

    static juce::MidiBuffer noteOn (int note = 60)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
        return midi;
    }
};

} // namespace vux::test
