/*
 * Checks the XML form of a compiled script in both directions. Scripts are compiled and the image
 * examined or read back, and hand-written images show how the reader treats input that the
 * compiler would not produce. Both paths meet in readText, which parses the text, runs
 * CompiledScriptImage::read and returns the program, the rejection reason and the printed output
 * together. Damage is treated in two ways: a bad string constant is printed and the image still
 * accepted, while a bad version, size, address, index or byte code refuses the whole image.
 */
#include "ScriptCompilerTestSupport.h"

#include "script/compiler/CompiledScriptImage.h"

// The compiled image: what the writer puts in it, and a reader that takes a generated image
// back whole while refusing damaged ones before they can reach the engine.

namespace vux::script::test
{
namespace
{

// A failed compilation is recorded but does not stop the test, so the image returned may be null.
// It is moved out because the outcome owns it.
std::unique_ptr<juce::XmlElement> imageOf (const juce::String& script, const juce::String& prelude = testPrelude())
{
    auto outcome = ScriptCompiler::compile (prelude, script);
    EXPECT_TRUE (outcome.compiled) << outcome.message;
    return std::move (outcome.image);
}

/** Reads an image text, capturing what the reader printed. */
struct ReadOutcome
{
    bool accepted = false;
    ScriptProgram program;
    juce::String rejection, output;
};

// Text that is not XML gives a null root, which is passed on as it is: the reader has to refuse it
// with a reason like other bad input.
ReadOutcome readText (const juce::String& text)
{
    ReadOutcome result;
    const auto root = juce::parseXML (text);
    ::testing::internal::CaptureStdout();
    // Capturing has to end before this function returns, since only one capture of standard output
    // can run at a time. Nothing between its start and end may therefore return early.
    result.accepted = CompiledScriptImage::read (root.get(), result.program, result.rejection);
    result.output = ::testing::internal::GetCapturedStdout();
    return result;
}

// The defaults describe a loadable image with 8 bytes of code and no data. A caller's own
// attributes replace the whole set, so leaving Version out there means that the image has none.
juce::String imageText (const char* body, const char* rootAttributes = "Version=\"1\" CodeSize=\"8\" DataSize=\"0\"")
{
    return juce::String ("<VXScript ") + rootAttributes + ">" + body + "</VXScript>";
}

TEST (CompiledScriptImage, AnEmptyScriptHasOnlyTheSystemBlocks)
{
    // One Integer variable and no function: the variable shows up as a DataSize of 4, and the two
    // system entries are there although the script has no callbacks.
    const auto image = imageOf ("var x : Integer", ScriptCompiler::getBuiltinTypePrelude());
    ASSERT_NE (image, nullptr);

    EXPECT_EQ (image->getTagName(), "VXScript");
    EXPECT_EQ (image->getStringAttribute ("Version"), "1");
    EXPECT_EQ (image->getIntAttribute ("DataSize"), 4);

    auto* entries = image->getChildByName ("SystemCallbackFunctionList");
    ASSERT_NE (entries, nullptr);
    EXPECT_EQ (entries->getNumChildElements(), 2);
    EXPECT_NE (entries->getChildByAttribute ("Name", "$sysinit"), nullptr);
    EXPECT_NE (entries->getChildByAttribute ("Name", "$sysclean"), nullptr);

    auto* functions = image->getChildByName ("VuxstageFunctionList");
    ASSERT_NE (functions, nullptr);
    EXPECT_EQ (functions->getStringAttribute ("Size"), "0");
    EXPECT_EQ (functions->getNumChildElements(), 0);
    EXPECT_EQ (image->getChildByName ("StringConstantsPool")->getNumChildElements(), 0);
    // A JUCE memory block in base 64 starts with its byte count and a dot, and that count has to
    // agree with the CodeSize attribute.
    EXPECT_TRUE (image->getChildByName ("ByteCode")->getAllSubText().startsWith (image->getStringAttribute ("CodeSize") + "."));
}

TEST (CompiledScriptImage, StringConstantsAreBase64OfTheirUtf8)
{
    // Four different constants in the order of their use. The empty string takes a slot of its
    // own, since dropping it would shift the index of the one after it.
    auto image = imageOf (juce::String::fromUTF8 ("var s : String\nFunction f() s = \"a\" s = \"ab\" s = \"\" s = \"\xc3\xa9t\xc3\xa9\" Note(s) End"));
    auto* pool = image->getChildByName ("StringConstantsPool");
    ASSERT_EQ (pool->getNumChildElements(), 4);

    // "a" is a single byte and needs two padding signs, "ab" has two bytes and needs one. The
    // accented text is checked through the reader below instead.
    EXPECT_EQ (pool->getChildElement (0)->getAllSubText(), "YQ==");
    EXPECT_EQ (pool->getChildElement (1)->getAllSubText(), "YWI=");
    EXPECT_EQ (pool->getChildElement (2)->getAllSubText(), "");

    const auto read = readText (image->toString());
    ASSERT_TRUE (read.accepted) << read.rejection;
    juce::StringArray expected ("a", "ab", "");
    expected.add (juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ (read.program.stringConstants.joinIntoString ("|"), expected.joinIntoString ("|"));
}

TEST (CompiledScriptImage, AGeneratedImageReadsBackAsTheSameProgram)
{
    // Uses variables of two types, a string constant, function calls and two callbacks, so that
    // the parts of the program compared below have something in them.
    auto outcome = ScriptCompiler::compile (testPrelude(), "var r : Integer\nvar s : String\n"
                                                           "On Activate r = Twice(3) s = \"x\" Note(s) End\n"
                                                           "On TimerTick(t : Double) r = Twice(r) End");
    ASSERT_TRUE (outcome.compiled);

    const auto read = readText (outcome.image->toString());
    ASSERT_TRUE (read.accepted) << read.rejection;
    // The reader prints its complaints, so silence shows that it found nothing to object to in a
    // generated image.
    EXPECT_TRUE (read.output.isEmpty());
    EXPECT_EQ (read.program.code, outcome.program.code);
    EXPECT_EQ (read.program.dataSize, outcome.program.dataSize);
    EXPECT_EQ (read.program.stringConstants, outcome.program.stringConstants);
    EXPECT_EQ (read.program.externalFunctions, outcome.program.externalFunctions);

    // Turns the entries into a map from name to address, because their order may differ between
    // the compiler and the reader without changing the program.
    auto sorted = [] (std::vector<ScriptProgram::Entry> entries)
    {
        std::map<juce::String, int> m;
        for (auto& e : entries) m[e.name] = e.address;
        return m;
    };
    EXPECT_EQ (sorted (read.program.entries), sorted (outcome.program.entries));
}

TEST (CompiledScriptImage, FunctionsAreTakenByIndexInEitherOrder)
{
    // The same two functions listed forwards and backwards. The Index attribute decides the
    // position, so both must give A at 0 and B at 1.
    const char* const orders[] = {
        "<VuxstageFunctionList Size=\"2\"><VuxstageFunction Name=\"A\" Index=\"0\"/><VuxstageFunction Name=\"B\" Index=\"1\"/></VuxstageFunctionList>",
        "<VuxstageFunctionList Size=\"2\"><VuxstageFunction Name=\"B\" Index=\"1\"/><VuxstageFunction Name=\"A\" Index=\"0\"/></VuxstageFunctionList>",
    };

    for (auto* functions : orders)
    {
        const auto read = readText (imageText (functions));
        ASSERT_TRUE (read.accepted) << read.rejection;
        EXPECT_EQ (read.program.externalFunctions, juce::StringArray ({ "A", "B" }));
    }
}

TEST (CompiledScriptImage, ShortByteCodeIsPaddedWithZerosAndMissingByteCodeIsLeftUnset)
{
    // CodeSize is 8 but just four bytes are supplied, so the last four must come out as zeros.
    // With no ByteCode element at all, the eight bytes keep the fill value 0xFF.
    juce::MemoryBlock four ("\x01\x02\x03\x04", 4);
    const auto shortCode = readText (imageText (("<ByteCode>" + four.toBase64Encoding() + "</ByteCode>").toRawUTF8()));
    ASSERT_TRUE (shortCode.accepted);
    EXPECT_EQ (shortCode.program.code, (std::vector<uint8_t> { 1, 2, 3, 4, 0, 0, 0, 0 }));

    const auto noCode = readText (imageText (""));
    ASSERT_TRUE (noCode.accepted);
    EXPECT_EQ (noCode.program.code, std::vector<uint8_t> (8, 0xFF));
}

TEST (CompiledScriptImage, ADamagedConstantIsReportedAndTheOnesAfterItAreDropped)
{
    // The pool has four elements, so the indexes 0 to 3 are asked for, but 1 is absent. That gives
    // the first message; 2 and 3 are then reported as not found although they are present, and 4
    // is never asked for. Only "a" remains.
    const auto read = readText (imageText ("<StringConstantsPool>"
                                           "<StringConstant Index=\"0\">YQ==</StringConstant>"
                                           "<StringConstant Index=\"2\">Yg==</StringConstant>"
                                           "<StringConstant Index=\"3\">Yw==</StringConstant>"
                                           "<StringConstant Index=\"4\">ZA==</StringConstant>"
                                           "</StringConstantsPool>"));
    ASSERT_TRUE (read.accepted);
    EXPECT_EQ (read.program.stringConstants, juce::StringArray ({ "a" }));
    EXPECT_EQ (read.output, "Got a null object when asking for index 1\n"
                            "String constant not found for index 2\n"
                            "String constant not found for index 3\n");

    // Here the element exists but its text cannot be decoded, which has a message of its own and
    // does not refuse the image either.
    const auto notBase64 = readText (imageText ("<StringConstantsPool><StringConstant Index=\"0\">!!!</StringConstant></StringConstantsPool>"));
    ASSERT_TRUE (notBase64.accepted);
    EXPECT_EQ (notBase64.output, "Couldn't convert B64 data at index 0\n");
}

TEST (CompiledScriptImage, ImagesThatCannotBeLoadedSafelyAreRejectedWhole)
{
    struct Case { juce::String text; const char* reason; };
    // The limits are tried just outside the valid range: with 8 bytes of code the last valid
    // address is 7, so 8 and -1 are refused, and a single function may only have index 0. An index
    // used twice is refused too. A missing Version reads as 0, and the long DataSize does not fit
    // an integer.
    const Case cases[] = {
        { "<Other Version=\"1\"/>", "Not a valid compiled script." },
        { "not xml at all", "Not a valid compiled script." },
        { imageText ("", "Version=\"2\" CodeSize=\"8\""), "Bad script version: 2. Expected 1" },
        { imageText ("", "CodeSize=\"8\""), "Bad script version: 0. Expected 1" },
        { imageText ("", "Version=\"1\" CodeSize=\"-4\""), "The sizes of the compiled script are out of range" },
        { imageText ("", "Version=\"1\" CodeSize=\"8\" DataSize=\"99999999999999999999\""), "The sizes of the compiled script are out of range" },
        { imageText ("<SystemCallbackFunctionList><CallbackFunction Name=\"$sysinit\" Address=\"8\"/></SystemCallbackFunctionList>"),
          "Entry '$sysinit' lies outside the code: 8" },
        { imageText ("<SystemCallbackFunctionList><CallbackFunction Name=\"x\" Address=\"-1\"/></SystemCallbackFunctionList>"),
          "Entry 'x' lies outside the code: -1" },
        { imageText ("<VuxstageFunctionList><VuxstageFunction Name=\"A\" Index=\"1\"/></VuxstageFunctionList>"),
          "Built-in function index out of range: 1" },
        { imageText ("<VuxstageFunctionList><VuxstageFunction Name=\"A\" Index=\"0\"/><VuxstageFunction Name=\"B\" Index=\"0\"/></VuxstageFunctionList>"),
          "Built-in function index out of range: 0" },
        { imageText ("<ByteCode>999999999.AAAA</ByteCode>"), "The byte code of the compiled script is damaged" },
        { imageText ("<ByteCode>no count</ByteCode>"), "The byte code of the compiled script is damaged" },
    };

    for (const auto& c : cases)
    {
        const auto read = readText (c.text);
        EXPECT_FALSE (read.accepted) << c.text;
        EXPECT_EQ (read.rejection, c.reason) << c.text;
        // The reason is both returned and printed, and the comparison of the whole output makes
        // sure that nothing else is printed with it.
        EXPECT_EQ (read.output, juce::String (c.reason) + "\n") << c.text;
        // A refused image must leave no code and no entries behind, whichever check refused it, so
        // that a caller cannot go on with half a program.
        EXPECT_TRUE (read.program.code.empty() && read.program.entries.empty()) << c.text;
    }
}

} // namespace
} // namespace vux::script::test
