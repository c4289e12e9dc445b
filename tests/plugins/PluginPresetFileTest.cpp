// The checks on VST 2 program and bank files before the class library's loader reads them,
// and the preset file's form.
#include "plugins/PluginPresetFile.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// The words of these files are big-endian whatever the machine's own byte order is.
void appendWord (juce::MemoryOutputStream& out, juce::int32 value)
{
    out.writeIntBigEndian (value);
}

/** One program of parameter values; `declared` is the count written into it. */
juce::MemoryBlock program (int numValues, juce::int32 declared)
{
    juce::MemoryOutputStream out;
    out.write ("CcnK", 4);
    // The size leaves out the first two words. Three values make 7 words, 28 zero bytes and 12
    // bytes of floats, 68 bytes in all, and the word written is 48 + 12 = 60.
    appendWord (out, 48 + 4 * numValues);
    out.write ("FxCk", 4);
    appendWord (out, 1);
    appendWord (out, 0x12345678);
    appendWord (out, 1);
    appendWord (out, declared);
    out.writeRepeatedByte (0, 28);

    for (int i = 0; i < numValues; ++i)
        out.writeFloatBigEndian (0.5f);

    return out.getMemoryBlock();
}

// Puts whole programs behind a bank header. The declared count is independent of how many are
// appended, which is how a bank can claim a program it lacks. The size word stays 0, and the bank
// of two is still expected to pass, so the check may not depend on it.
juce::MemoryBlock bank (juce::int32 declaredPrograms, const juce::Array<juce::MemoryBlock>& programs)
{
    juce::MemoryOutputStream out;
    out.write ("CcnK", 4);
    appendWord (out, 0);
    out.write ("FxBk", 4);
    appendWord (out, 1);
    appendWord (out, 0x12345678);
    appendWord (out, 1);
    appendWord (out, declaredPrograms);
    out.writeRepeatedByte (0, 128);

    // Streaming a memory block writes its bare bytes with no length in front, so the programs lie
    // directly one after another.
    for (const auto& p : programs)
        out << p;

    return out.getMemoryBlock();
}

// Builds a file whose content is one opaque block. The declared size is written apart from the
// real one, so it can be too large or negative.
juce::MemoryBlock chunk (const char* magic, juce::int32 declaredSize, int actualSize)
{
    juce::MemoryOutputStream out;
    out.write ("CcnK", 4);
    appendWord (out, 0);
    out.write (magic, 4);
    appendWord (out, 1);
    appendWord (out, 0x12345678);
    appendWord (out, 1);
    appendWord (out, 1);
    // A bank chunk has a longer filler than every other kind, the unknown one included, so the
    // size word sits at byte 156 for "FBCh" and at byte 56 otherwise.
    out.writeRepeatedByte (0, juce::String (magic) == "FBCh" ? 128 : 28);
    appendWord (out, declaredSize);
    out.writeRepeatedByte ('x', (size_t) actualSize);
    return out.getMemoryBlock();
}

TEST (VstProgramFiles, OnlyFilesWhoseSizesHoldReachTheLoader)
{
    struct Case { const char* what; juce::MemoryBlock data; int currentProgram; bool safe; };
    auto truncated = program (3, 3);
    // Takes 68 bytes down to 66, which leaves the third value half present while the header still
    // declares three.
    truncated.setSize (truncated.getSize() - 2);

    // The number after the data is the current program, counted from 0: a bank of two accepts 1
    // and refuses 2. Unlike programs are 64 and 68 bytes long. A program may have no parameters,
    // but a bank may not be without programs.
    const Case cases[] = {
        { "program", program (3, 3), 0, true },
        { "program without parameters", program (0, 0), 0, true },
        { "program claiming more values than it holds", program (3, 4), 0, false },
        { "program with a negative count", program (3, -1), 0, false },
        { "program cut short", truncated, 0, false },
        { "bank of two", bank (2, { program (2, 2), program (2, 2) }), 1, true },
        { "bank without the current program", bank (2, { program (2, 2), program (2, 2) }), 2, false },
        { "bank claiming a third program", bank (3, { program (2, 2), program (2, 2) }), 0, false },
        { "bank of unlike programs", bank (2, { program (2, 2), program (3, 3) }), 0, false },
        { "empty bank", bank (0, {}), 0, false },
        { "bank chunk", chunk ("FBCh", 5, 5), 0, true },
        { "bank chunk cut short", chunk ("FBCh", 6, 5), 0, false },
        { "bank chunk of negative size", chunk ("FBCh", -8, 5), 0, false },
        { "program chunk", chunk ("FPCh", 4, 4), 0, true },
        { "program chunk cut short", chunk ("FPCh", 400, 4), 0, false },
        { "unknown kind", chunk ("Junk", 4, 4), 0, false },
        { "too short", juce::MemoryBlock ("CcnK", 4), 0, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PluginPresetFile::isSafeVstProgramData (c.data, c.currentProgram), c.safe) << c.what;
}

TEST (PresetFiles, AStateWrittenIsReadBackAndNamesFollowTheFormat)
{
    const juce::TemporaryFile temp ("vxp_test");
    juce::MemoryBlock state;

    // Appends the first byte of each int. On a little-endian machine that counts 0 to 255 and
    // starts again, so the state holds every byte value, zeros included, and a text-like treatment
    // of it would show.
    for (int i = 0; i < 1000; ++i)
        state.append (&i, 1);

    ASSERT_TRUE (PluginPresetFile::write (temp.getFile(), state));
    // Comparing with a filled optional checks two things at once: that a state was read and that
    // its bytes are equal. A missing file gives an empty optional instead.
    EXPECT_EQ (PluginPresetFile::readStateFromFile (temp.getFile()), std::optional<juce::MemoryBlock> (state));
    EXPECT_FALSE (PluginPresetFile::readStateFromFile (temp.getFile().getSiblingFile ("missing")).has_value());

    // The format name is lower-cased behind "vxp_", and the extension comes without a leading dot.
    EXPECT_EQ (PluginPresetFile::getDefaultFileNameFor ("VST3"), "Preset.vxp_vst3");
    EXPECT_EQ (PluginPresetFile::getDefaultFileNameFor ("Internal"), "Preset.vxp_internal");
    EXPECT_EQ (PluginPresetFile::getExtensionFor ("LV2"), "vxp_lv2");
}

} // namespace
} // namespace vux
