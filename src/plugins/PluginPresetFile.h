#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vux
{

/** The program's own plug-in preset files and the VST 2 program and bank files it imports.

    A preset file is UTF-8 XML: a root "VXP_PRESET" with one "PROCESSORSTATE" child whose
    text is the plug-in's whole state in the class library's base-64 form. Reading takes the
    first child named "PROCESSORSTATE" in any letter case, whatever the root is called, and
    decodes it under the same bounds as a block's state in a show: a damaged or hostile file
    gives nothing, never a partial state.
*/
namespace PluginPresetFile
{
    /** "vxp_" and the format's name in lower case: "vxp_vst3", "vxp_lv2", "vxp_internal". */
    juce::String getExtensionFor (const juce::String& formatName);

    /** "Preset." + the extension. */
    juce::String getDefaultFileNameFor (const juce::String& formatName);

    /** The preset document for a state. */
    std::unique_ptr<juce::XmlElement> createXml (const juce::MemoryBlock& state);

    /** Writes the state to the file (through a temporary file beside it); false when the
        file could not be written. */
    bool write (const juce::File& file, const juce::MemoryBlock& state);

    /** The state a preset document holds; nothing without a decodable PROCESSORSTATE child. */
    std::optional<juce::MemoryBlock> readState (const juce::XmlElement& document);

    /** Reads a preset file with the guarded reader; nothing for a file that is missing, not
        XML, or holds no decodable state. */
    std::optional<juce::MemoryBlock> readStateFromFile (const juce::File& file);

    /** Checks a VST 2 program (".fxp") or bank (".fxb") image before the class library's
        loader sees it: every count and size in it must lie inside the bytes given, and a bank
        must hold the plug-in's current program (the loader returns to it). */
    bool isSafeVstProgramData (const juce::MemoryBlock& data, int currentProgram);

    /** Reads a program or bank file, bounded like any plug-in state; nothing when the file
        is missing, too large or unreadable. */
    std::optional<juce::MemoryBlock> readVstProgramFile (const juce::File& file);
}

} // namespace vux
