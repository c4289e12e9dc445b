/*
 * Stores a plug-in's state as base-64 text in a small XML document, reads it back, and checks the
 * layout of VST 2 program and bank data. Preset files and VST 2 files take separate paths that
 * share only the size limit from PluginStateText. For VST 2 data, readVstProgramFile() limits what
 * is loaded but does not look inside, so its result has to go through isSafeVstProgramData()
 * before a loader uses it. That check picks one of four layouts by the magic at offset 8, and its
 * helpers test that a field lies inside the data before reading it.
 */
#include "plugins/PluginPresetFile.h"

#include "app/GuardedXmlReader.h"
#include "plugins/PluginStateText.h"

#include <cstring>
#include <sys/stat.h>

namespace vux
{

namespace
{
constexpr const char* rootTag = "VXP_PRESET";
constexpr const char* stateTag = "PROCESSORSTATE";

/** The big-endian 32-bit word at the offset; the caller has checked the bounds. */
juce::int32 readWord (const juce::MemoryBlock& data, size_t offset)
{
    // The result is signed, so a stored count with its top bit set comes out negative, and the
    // range checks reject it.
    return (juce::int32) juce::ByteOrder::bigEndianInt (static_cast<const char*> (data.getData()) + offset);
}

bool hasMagic (const juce::MemoryBlock& data, size_t offset, const char* magic)
{
    // The length test must stay on the left: it stops memcmp() from reading past the end of short
    // data.
    return offset + 4 <= data.getSize() && std::memcmp (static_cast<const char*> (data.getData()) + offset, magic, 4) == 0;
}

// Offsets of the fields of the VST 2 program and bank layouts.
constexpr size_t fxMagicOffset = 8;
// Program offsets count from the start of a program, set and chunk offsets from the start of the
// file. Inside a bank, the first program's parameter count is therefore at 156 + 24 = 180 and its
// values start at 156 + 56 = 212.
constexpr size_t programNumParamsOffset = 24;
constexpr size_t programParamsOffset = 56;
constexpr size_t setNumProgramsOffset = 24;
constexpr size_t setProgramsOffset = 156;
constexpr size_t chunkSetSizeOffset = 156;
constexpr size_t chunkSetDataOffset = 160;
constexpr size_t programChunkSizeOffset = 56;
constexpr size_t programChunkDataOffset = 60;
// Limits one program to 1048576 values, or 4 MiB, which also keeps the products in bankFits() far
// below the 64-bit limit.
constexpr juce::int64 maxParameters = 1 << 20;

/** A block of `count` 32-bit values starting at the offset lies inside the data. */
bool fits (const juce::MemoryBlock& data, size_t offset, juce::int64 count, juce::int64 unit)
{
    // The sum is done in 64 bits, so a huge 32-bit count cannot wrap round to a small one. A count
    // of 0 still requires the offset itself to lie within the data or at its end.
    return count >= 0 && (juce::int64) offset + count * unit <= (juce::int64) data.getSize();
}

/** A chunk whose size word is at sizeOffset and whose bytes follow at dataOffset. */
bool chunkFits (const juce::MemoryBlock& data, size_t sizeOffset, size_t dataOffset)
{
    if (! fits (data, sizeOffset, 1, 4))
        return false;

    // A negative size passes the upper limit but is refused by fits().
    const auto size = (juce::int64) readWord (data, sizeOffset);
    return size <= (juce::int64) PluginStateText::maxBytes && fits (data, dataOffset, size, 1);
}

/** One program of parameter values at the offset, with that many parameters. */
bool programFits (const juce::MemoryBlock& data, size_t offset, juce::int64 numParams)
{
    // The order of the conditions matters: the count is read only once its four bytes are known to
    // exist. A negative numParams fails in the last condition.
    return hasMagic (data, offset, "CcnK") && hasMagic (data, offset + fxMagicOffset, "FxCk")
        && fits (data, offset + programNumParamsOffset, 1, 4)
        && readWord (data, offset + programNumParamsOffset) == numParams
        && fits (data, offset + programParamsOffset, numParams, 4);
}

bool bankFits (const juce::MemoryBlock& data, int currentProgram)
{
    // The second test asks for zero bytes at offset 212, meaning that the data reaches at least
    // that far. That covers the first program's parameter count at 180, which is read below.
    if (! fits (data, setNumProgramsOffset, 1, 4) || ! fits (data, setProgramsOffset + programParamsOffset, 0, 1))
        return false;

    const auto numPrograms = (juce::int64) readWord (data, setNumProgramsOffset);
    const auto numParams = (juce::int64) readWord (data, setProgramsOffset + programNumParamsOffset);

    // The loader steps through programs of the first one's length and returns to the
    // plug-in's current program: all of them must be whole and alike.
    if (numPrograms < 1 || numParams < 0 || numParams > maxParameters || ! juce::isPositiveAndBelow ((juce::int64) currentProgram, numPrograms))
        return false;

    // With 10 parameters a program takes 56 + 40 = 96 bytes, so a bank of 3 needs 156 + 288 = 444
    // bytes.
    const auto length = (juce::int64) programParamsOffset + numParams * 4;

    // Checking the total first also bounds the loop: a program takes at least 56 bytes, so the
    // count cannot exceed what the data has room for.
    if (! fits (data, setProgramsOffset, numPrograms, length))
        return false;

    for (juce::int64 i = 0; i < numPrograms; ++i)
        if (! programFits (data, (size_t) ((juce::int64) setProgramsOffset + i * length), numParams))
            return false;

    return true;
}
} // namespace

juce::String PluginPresetFile::getExtensionFor (const juce::String& formatName)
{
    return "vxp_" + formatName.toLowerCase();
}

juce::String PluginPresetFile::getDefaultFileNameFor (const juce::String& formatName)
{
    return "Preset." + getExtensionFor (formatName);
}

std::unique_ptr<juce::XmlElement> PluginPresetFile::createXml (const juce::MemoryBlock& state)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->createNewChildElement (stateTag)->addTextElement (state.toBase64Encoding());
    return root;
}

bool PluginPresetFile::write (const juce::File& file, const juce::MemoryBlock& state)
{
    // A missing folder is reported as a failure, not created.
    if (! file.getParentDirectory().isDirectory())
        return false;

    return createXml (state)->writeTo (file, juce::XmlElement::TextFormat());
}

std::optional<juce::MemoryBlock> PluginPresetFile::readState (const juce::XmlElement& document)
{
    // The first matching child decides: if its text cannot be decoded, later ones are not tried.
    // Trimming allows for line breaks and indentation around the text.
    for (auto* child : document.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (stateTag))
            return PluginStateText::decodeBase64 (child->getAllSubText().trim());

    return std::nullopt;
}

std::optional<juce::MemoryBlock> PluginPresetFile::readStateFromFile (const juce::File& file)
{
    const auto document = GuardedXmlReader::parseFile (file);
    return document != nullptr ? readState (*document) : std::nullopt;
}

bool PluginPresetFile::isSafeVstProgramData (const juce::MemoryBlock& data, int currentProgram)
{
    // 28 bytes reach just past the word at offset 24, which holds the parameter count in a program
    // and the program count in a bank.
    if (data.getSize() < 28 || data.getSize() > PluginStateText::maxBytes || ! hasMagic (data, 0, "CcnK"))
        return false;

    if (hasMagic (data, fxMagicOffset, "FxCk"))
    {
        if (! fits (data, programNumParamsOffset, 1, 4))
            return false;

        const auto numParams = (juce::int64) readWord (data, programNumParamsOffset);
        // Only the upper limit is tested here; programFits() refuses a negative count.
        return numParams <= maxParameters && programFits (data, 0, numParams);
    }

    // This is the only layout where currentProgram matters; the chunk layouts below are checked
    // just for the size of their data.
    if (hasMagic (data, fxMagicOffset, "FxBk"))
        return bankFits (data, currentProgram);

    if (hasMagic (data, fxMagicOffset, "FBCh"))
        return chunkFits (data, chunkSetSizeOffset, chunkSetDataOffset);

    if (hasMagic (data, fxMagicOffset, "FPCh"))
        return chunkFits (data, programChunkSizeOffset, programChunkDataOffset);

    // An unknown magic is refused, since there is no layout to check it against.
    return false;
}

std::optional<juce::MemoryBlock> PluginPresetFile::readVstProgramFile (const juce::File& file)
{
    // Only a regular file: reading a named pipe would wait for a writer.
    struct stat info {};

    // stat() follows symbolic links, so a link to a regular file is accepted. The size is tested
    // before loading, to avoid reading a huge file into memory.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode)
        || (juce::int64) info.st_size > (juce::int64) PluginStateText::maxBytes)
        return std::nullopt;

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return std::nullopt;

    return data;
}

} // namespace vux
