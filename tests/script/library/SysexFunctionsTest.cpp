#include "LibraryTestSupport.h"

#include "script/library/SysexFunctions.h"
#include "script/runtime/SysexManager.h"

// The SysEx functions: a stored message made from SysEx values and from any text, its data bytes
// changed one at a time, and texts that hold no SysEx message.

namespace vux::test
{
namespace
{

juce::String stored (const juce::String& statements, juce::StringArray* log = nullptr)
{
    LibraryScript script ("var sm : SysexManager\nvar text : String\nFunction main()\n" + statements + "\nEnd");
    EXPECT_TRUE (script.outcome.compiled) << script.outcome.message;
    const auto error = script.callCatching ("main");
    EXPECT_TRUE (error.isEmpty()) << error;

    if (log != nullptr)
        *log = script.log.getLines();

    return script::test::CompiledScript::describeMessage (script.object<SysexManager> ("sm").message);
}

TEST (SysexFunctions, FindsTheFirstSysexMessageWrittenInAText)
{
    struct Case { const char* text; const char* bytes; };
    const Case cases[] = {
        { "#F0 43 10 4C 00 00 7E 00 F7", "f0 43 10 4c 00 00 7e 00 f7" },
        { "volume: f0 7f 7f 04 01 00 7f f7 (master)", "f0 7f 7f 04 01 00 7f f7" },
        { "F0 01\t02\n03 F7", "f0 01 02 03 f7" },
        { "F0F7", "f0 f7" },
        { "F0 12 F7 F0 34 F7", "f0 12 f7" },
        { "f0 1 F7  F0 2a f7", "f0 2a f7" },
        { "# \r\n F07a7Bf7", "f0 7a 7b f7" },
    };

    for (const auto& c : cases)
    {
        const auto found = SysexFunctions::findSysexInText (c.text);
        ASSERT_TRUE (found.has_value()) << c.text;
        EXPECT_EQ (script::test::CompiledScript::describeMessage (*found), c.bytes) << c.text;
        EXPECT_EQ (found->getTimeStamp(), 0.0);
    }

    for (const char* none : { "F0 80 F7", "", "F0 12", "12 F7", "F 0 F7", "F0 1G F7", "\xc3\xa9" })
        EXPECT_FALSE (SysexFunctions::findSysexInText (none).has_value()) << none;

    // A long text of blanks and unfinished messages is searched in one pass, without recursion.
    juce::MemoryOutputStream text;

    for (int i = 0; i < 100000; ++i)
        text << "F0 00        ";

    const auto hostile = text.toString();

    EXPECT_FALSE (SysexFunctions::findSysexInText (hostile).has_value());
    EXPECT_TRUE (SysexFunctions::findSysexInText (hostile + "F0 55 F7").has_value());
}

TEST (SysexFunctions, TheStoredMessageIsMadeChangedAndKeptByTheScript)
{
    EXPECT_EQ (stored ("SM_ChangeValue(sm, 0, 5) SM_ChangeValue(sm, 1, 5)"), "f0 f7");
    EXPECT_EQ (stored ("SM_CreateSysex(sm, #F0 41 10 42 12 F7) SM_ChangeValue(sm, 3, 0x1C5) SM_ChangeValue(sm, 4, 255) "
                       "SM_ChangeValue(sm, 0, 1) SM_ChangeValue(sm, 5, 1) SM_ChangeValue(sm, -1, 1)"),
               "f0 41 10 45 7f f7");

    juce::StringArray log;
    EXPECT_EQ (stored ("SM_CreateSysex(sm, #F0 41 F7) text = \"F0 80 F7\" SM_CreateSysexFromString(sm, text)", &log), "f0 41 f7");
    EXPECT_EQ (log, juce::StringArray ("Invalid sysex message in string: 'F0 80 F7'"));
}

TEST (SysexFunctions, ALongStoredMessageReplacedByAnotherIsFreed)
{
    // Messages over eight bytes live on the heap; replacing one, by a short or a long one, frees
    // it (the sanitized suite reports the bytes of any that is forgotten).
    EXPECT_EQ (stored ("text = \"F0 43 10 4C 00 00 7E 00 F7\" SM_CreateSysexFromString(sm, text) "
                       "SM_CreateSysex(sm, #F0 7E 7F 09 01 F7)"), "f0 7e 7f 09 01 f7");
    EXPECT_EQ (stored ("SM_CreateSysex(sm, #F0 41 10 42 12 40 00 7F 00 41 F7) SM_CreateSysex(sm, #F0 43 10 4C 00 00 7E 00 00 F7) "
                       "SM_CreateSysex(sm, #F0 41 F7)"), "f0 41 f7");
}

TEST (SysexFunctions, SysexValuesTooShortForTheirFramingStoreTheEmptyMessage)
{
    LibraryScript script ("var sm : SysexManager\nvar short : SysexMessage\nFunction main() SM_CreateSysex(sm, #F0 41 F7) SM_CreateSysex(sm, short) End");
    ASSERT_TRUE (script.outcome.compiled) << script.outcome.message;

    for (const char* text : { "", "F0", "F0F" })
    {
        script.object<VXSRTString> ("short").text = text;
        script.call ("main");
        EXPECT_EQ (script::test::CompiledScript::describeMessage (script.object<SysexManager> ("sm").message), "f0 f7") << text;
    }

    // A data byte written with its top bit set keeps its low 7 bits.
    script.object<VXSRTString> ("short").text = "F0FF80F7";
    script.call ("main");
    EXPECT_EQ (script::test::CompiledScript::describeMessage (script.object<SysexManager> ("sm").message), "f0 7f 00 f7");
}

} // namespace
} // namespace vux::test
