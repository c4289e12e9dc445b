// The one reader of XML from outside: nesting measured before parsing, entity declarations
// refused, and only regular files opened, never blocking.
#include "app/GuardedXmlReader.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
struct GuardedXml : ::testing::Test
{
    GuardedXml() { folder.createDirectory(); }
    ~GuardedXml() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    static GuardedXmlReader::Outline outline (const std::string& text)
    {
        return GuardedXmlReader::outline (text.data(), text.size(), GuardedXmlReader::maxNestingDepth);
    }

    juce::File folder { juce::File::createTempFile ("guarded-xml") };
};

TEST_F (GuardedXml, NestingIsCountedAsTheParserWouldSeeIt)
{
    const std::pair<const char*, int> cases[] = {
        { "<a><b/><c></c><d x='1'/></a>", 2 },
        { "<?xml version=\"1.0\"?>\n<a><b><c/></b></a>", 2 },
        { "<a><!-- <b><c><d> --></a>", 1 },
        { "<a><![CDATA[<b><c><d>]]></a>", 1 },
        { "<a x=\"/>\" y='<b>'><b z=\">\"/></a>", 1 },
        { "<a x = 'v'  y=\"w\" />", 0 },
        // Where the parser stops reading a tag it does not expect, the element counts as
        // opened: never fewer levels than the parser makes.
        { "<a/ ><b/>", 1 },
        // A quote starts a value only after '=', and a closing tag ends at its first '>':
        // otherwise the quotes here would hide the elements after them.
        { "<a x'><b><b>", 3 },
        { "</a x='><b><b>", 2 },
        { "</a></a></a><b><c/></b>", 1 },
        { "<a><b><c>", 3 },
        { "< a><b x=\"unterminated>", 2 },
        { "<!DOCTYPE a [ <!ELEMENT a ANY> ]><a><b/></a>", 1 },
        { "", 0 },
        { "just text", 0 },
    };

    for (const auto& [text, depth] : cases)
        EXPECT_EQ (outline (text).deepestNesting, depth) << text;
}

TEST_F (GuardedXml, NestingUpToTheBoundIsReadAndDeeperIsRefusedBeforeParsing)
{
    const auto bound = GuardedXmlReader::maxNestingDepth;
    juce::String problem;

    // The root element is one level of its own.
    EXPECT_NE (GuardedXmlReader::parseText (test::deeplyNested ("ROOT", bound - 1), &problem), nullptr) << problem;

    for (const auto depth : { bound, 30000, 200000 })
    {
        const auto target = file ("deep.xml");
        ASSERT_TRUE (target.replaceWithText (test::deeplyNested ("ROOT", depth)));
        EXPECT_EQ (GuardedXmlReader::parseFile (target, &problem), nullptr);
        EXPECT_EQ (problem, "The XML is nested more than 1000 levels deep.");
        EXPECT_TRUE (GuardedXmlReader::checkFile (target).failed());
    }
}

TEST_F (GuardedXml, WhatTheParserMishandlesIsRefused)
{
    const juce::String entities = "The XML declares entities, which are not accepted.";
    const juce::String instruction = "The XML has a processing instruction inside an element, which is not accepted.";
    const juce::String reference = "The XML has a reference that is neither one of XML's own entities nor a character number.";

    const std::pair<const char*, juce::String> refused[] = {
        // Names itself: the class library's parser expands it until the stack runs out.
        { "<!DOCTYPE a [ <!ENTITY e \"<b>&e;</b>\"> ]><a>&e;</a>", entities },
        // Would make it read another file.
        { "<!DOCTYPE a [ <!entity e SYSTEM \"/etc/passwd\"> ]><a>&e;</a>", entities },
        // Followed by text, an instruction inside an element loops the parser for ever.
        { "<a><?p?>t</a>", instruction },
        { "<?xml version=\"1.0\"?><a><b> <?p x?>text</b></a>", instruction },
        // Inside an element the parser takes "<!" for a nameless tag, not a declaration, and
        // goes on just after the '<': it reaches the instruction (found by fuzzing).
        { "<a><b><!x<?p\n<c/>t<d?>text</b></a>", instruction },
        // After a broken character reference it reads a value on past its closing quote, and
        // what looked like the next value is read as markup.
        { "<a><b v=\"&#x\" w=\"x\" z=\"<?p?>t\"/></a>", instruction },
        // A text that ends inside a hexadecimal character reference: the parser steps over the
        // terminating zero and reads on past the text (found by fuzzing).
        { "<XP_PRESET><p&#x", reference },
        { "<a v=\"&#X1F", reference },
        { "<a>&#x12345678", reference },
        // An undeclared name is read as more XML, past the end of what it stood for (found by
        // fuzzing); other references are no XML either.
        { "<a>S&<;>\n</a>", reference },
        { "<a>&nbsp;</a>", reference },
        { "<a v=\"&#x123456789;\"/>", reference },
        { "<a>&#1a;</a>", reference },
        { "<a>fish & chips</a>", reference },
        // What looks like a CDATA section inside a tag is none to the parser (found by fuzzing).
        { "<P><l s<![CDATA[&#x", reference },
        { "<a><!-- fish & chips --></a>", reference },
    };

    for (const auto& [text, message] : refused)
    {
        juce::String problem;
        EXPECT_EQ (GuardedXmlReader::parseText (text, &problem), nullptr) << text;
        EXPECT_EQ (problem, message) << text;
    }

    // The declaration ahead of the root is no instruction inside an element.
    EXPECT_NE (GuardedXmlReader::parseText ("<?xml version=\"1.0\"?><?style x?><a>t</a>"), nullptr);

    // The built-in ones stay, and so do character numbers.
    const auto plain = GuardedXmlReader::parseText ("<a v=\"&lt;&amp;&#65;&#x42;&QUOT;\">&gt;&#x263A;</a>");
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->getStringAttribute ("v"), "<&AB\"");
    EXPECT_EQ (plain->getAllSubText(), juce::String (">") + juce::String::charToString ((juce::juce_wchar) 0x263A));
}

TEST_F (GuardedXml, OnlyRegularFilesAreOpenedAndNothingBlocks)
{
    const auto regular = file ("show.xml");
    ASSERT_TRUE (regular.replaceWithText ("<VUXRACK/>"));
    const auto link = file ("link.xml");
    ASSERT_TRUE (regular.createSymbolicLink (link, true));
    const auto pipe = file ("pipe.xml");
    ASSERT_TRUE (test::makeNamedPipe (pipe));

    const std::pair<juce::File, juce::String> cases[] = {
        { regular, {} },
        { link, {} },
        { folder, "\"" + folder.getFullPathName() + "\" is a folder, not a file." },
        { pipe, "\"" + pipe.getFullPathName() + "\" is not a regular file." },
        { file ("missing.xml"), "The file \"" + file ("missing.xml").getFullPathName() + "\" does not exist." },
        { juce::File ("/dev/null"), "\"/dev/null\" is not a regular file." },
    };

    for (const auto& [target, expected] : cases)
    {
        juce::String problem;
        const auto xml = test::returnsWithoutBlocking<std::unique_ptr<juce::XmlElement>> (
            [&target = target, &problem] { return GuardedXmlReader::parseFile (target, &problem); }, pipe);

        EXPECT_EQ (xml != nullptr, expected.isEmpty()) << target.getFullPathName();
        EXPECT_EQ (problem, expected);
    }
}

TEST_F (GuardedXml, FilesLargerThanTheBoundAreRefusedAndEncodingsReadAsTheClassLibraryReadsThem)
{
    const auto target = file ("big.xml");
    ASSERT_TRUE (target.replaceWithText ("<a>" + juce::String::repeatedString ("x", 100) + "</a>"));

    juce::MemoryBlock contents;
    EXPECT_TRUE (GuardedXmlReader::readRegularFile (target, contents, 107).wasOk());
    EXPECT_EQ (contents.getSize(), (size_t) 107);
    EXPECT_EQ (GuardedXmlReader::readRegularFile (target, contents, 106).getErrorMessage(),
               "The file \"" + target.getFullPathName() + "\" is too large.");

    // A byte-order mark, and UTF-16 with one, as other programs write them.
    const auto text = juce::String::fromUTF8 ("<a name=\"Caf\xc3\xa9\"/>");
    ASSERT_TRUE (target.replaceWithText (text, true, true));
    juce::MemoryBlock withMark ("\xef\xbb\xbf", 3);
    withMark.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    ASSERT_TRUE (file ("utf8.xml").replaceWithData (withMark.getData(), withMark.getSize()));

    // Bytes that are not UTF-8 are read as Latin-1, as an editor writing them meant them.
    const std::string latin1 = "<a name=\"Caf\xe9\"/>";
    ASSERT_TRUE (file ("latin1.xml").replaceWithData (latin1.data(), latin1.size()));

    for (const auto& encoded : { target, file ("utf8.xml"), file ("latin1.xml") })
    {
        const auto xml = GuardedXmlReader::parseFile (encoded);
        ASSERT_NE (xml, nullptr) << encoded.getFileName();
        EXPECT_EQ (xml->getStringAttribute ("name"), juce::String::fromUTF8 ("Caf\xc3\xa9"));
    }

    // Where the class library reads a file itself, text that is not UTF-8 is refused.
    EXPECT_EQ (GuardedXmlReader::checkFile (file ("latin1.xml")).getErrorMessage(), "The XML is not UTF-8 text.");
}

TEST_F (GuardedXml, SequencesCutShortAreReadWithoutRunningPastTheText)
{
    // A sequence cut short at the end of the text took the parser past its terminator (found
    // by fuzzing; the sanitized build sees it).
    juce::MemoryBlock found;
    ASSERT_TRUE (juce::File (VUX_TEST_SOURCE_DIR "/fixtures/fuzz/script-image-not-utf8.xml").loadFileAsData (found));
    juce::String problem;
    GuardedXmlReader::parseText (juce::String::fromUTF8 (static_cast<const char*> (found.getData()), (int) found.getSize()), &problem);
    EXPECT_EQ (problem, "The XML is not well-formed: unmatched tags");

    // Bytes given, and the UTF-8 of the root's text read from them.
    const std::pair<std::string, std::string> cases[] = {
        { "<a>\xf0</a>", "\xc3\xb0" },
        { "<a>\xe2\x82</a>", "\xc3\xa2\xc2\x82" },
        { "<a>t\xc3\xa9\xd9</a>", "t\xc3\xa9\xc3\x99" },
        { "<a>t</a>\xf0", "t" },
    };

    for (const auto& [bytes, text] : cases)
    {
        const auto xml = GuardedXmlReader::parseText (juce::String::fromUTF8 (bytes.data(), (int) bytes.size()));
        ASSERT_NE (xml, nullptr) << bytes;
        EXPECT_EQ (xml->getAllSubText(), juce::String::fromUTF8 (text.c_str())) << bytes;
    }
}

} // namespace
} // namespace vux
