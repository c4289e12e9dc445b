#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

class Globals;

/** The plug-in format of the blocks built into the program ("Internal").

    It scans no files: it lists a fixed set of block descriptions, one MIDI In entry per
    usable MIDI input and one MIDI Out entry per usable MIDI output, and creates the block a
    description names.
*/
class InternalPluginFormat : public juce::AudioPluginFormat
{
public:
    /** Reads each block's description once; message thread. The MIDI blocks it makes work
        with the services given, which outlive them; the format itself asks nothing of them
        until it lists or makes blocks, so it can be made while they are being built. */
    explicit InternalPluginFormat (Globals& servicesForBlocks);
    ~InternalPluginFormat() override;

    /** Replaces the array's content with every listed block, devices read now. */
    void getAllTypes (juce::OwnedArray<juce::PluginDescription>& results) const;

    /** Creates and prepares the block a description names, at once; null with the error
        text when no built-in block has that name. */
    std::unique_ptr<juce::AudioPluginInstance> createBlock (const juce::PluginDescription& description,
                                                            double initialSampleRate, int initialBufferSize,
                                                            juce::String& error) const;

    juce::PluginDescription audioInDesc, audioOutDesc, midiInDesc, gainMonoDesc, gainStereoDesc,
                            gainMonoToStereoDesc, midiFilterDesc, midiOutDesc, pitchDetectorDesc,
                            midiMonitorDesc, audioFilePlayerDesc, mixer4Desc, mixer8Desc, mixer16Desc;

    //==============================================================================
    juce::String getName() const override                                    { return "Internal"; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType (const juce::String&) override       { return true; }
    juce::String getNameOfPluginFromIdentifier (const juce::String& fileOrIdentifier) override { return fileOrIdentifier; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override      { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override       { return true; }
    bool canScanForPlugins() const override                                   { return false; }
    bool isTrivialToScan() const override                                     { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override               { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

    /** Synchronous: the callback has been called when this returns. */
    void createPluginInstance (const juce::PluginDescription& description, double initialSampleRate,
                               int initialBufferSize, PluginCreationCallback callback) override;

private:
    Globals& globals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalPluginFormat)
};

} // namespace vux
