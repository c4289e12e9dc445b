/*
 * Checks how a processor's state, properties and bus layout are written into a PROCESSOR element
 * and read back. The round trips build values in memory, write them with the static
 * ProcessorElement functions and compare what the matching read function returns, in the state
 * test after a pass through XML text. Other tests edit attributes, tag names or text by hand
 * between writing and reading, or build the element themselves, so that the reader meets input its
 * writer would not produce. No state is shared: each test builds its own elements.
 */
#include "document/ProcessorElement.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{

// The fixed seed gives the same bytes on every run. The compressible form holds each value for 100
// bytes and cycles through 0 to 6, so byte 250 is 2 and byte 700 is 0 again; the other form is
// noise that deflate cannot shrink.
juce::MemoryBlock makeState (size_t size, bool compressible)
{
    juce::MemoryBlock block (size);
    juce::Random random (42);

    for (size_t i = 0; i < size; ++i)
        block[i] = (char) (compressible ? (i / 100) % 7 : random.nextInt (256));

    return block;
}

TEST (ProcessorElementTest, StateBytesSurvivePlainAndCompressed)
{
    // Size 0 checks that an empty state comes back as a present, empty block and not as nothing.
    // Sizes 1 and 3 differ in how they fill six-bit characters: 8 bits leave a partly used one, 24
    // bits fill four exactly.
    const size_t sizes[] = { 0, 1, 3, 1000, 100000 };

    for (auto size : sizes)
    {
        for (bool compressible : { false, true })
        {
            for (bool uncompressed : { false, true })
            {
                const auto state = makeState (size, compressible);
                juce::XmlElement processor ("PROCESSOR");
                ProcessorElement::writeState (processor, state, uncompressed);

                // Through text and back, as a saved file would go.
                const auto reread = juce::parseXML (processor.toString());
                ASSERT_NE (reread, nullptr);

                // The flag and the child's tag have to agree, because the reader picks the child
                // by the flag.
                EXPECT_EQ (reread->getIntAttribute ("cmp"), uncompressed ? 0 : 1);
                EXPECT_NE (reread->getChildByName (uncompressed ? "PROCESSORSTATE" : "PROCESSORSTATEZ"), nullptr);

                const auto readBack = ProcessorElement::readState (*reread);
                ASSERT_TRUE (readBack.has_value()) << size;
                EXPECT_EQ (*readBack, state) << "size " << size << (uncompressed ? " plain" : " compressed");
            }
        }
    }
}

TEST (ProcessorElementTest, CompressedStateIsAZlibStreamAtTheHighestLevel)
{
    juce::XmlElement processor ("PROCESSOR");
    ProcessorElement::writeState (processor, makeState (5000, true), false);

    juce::MemoryBlock stored;
    ASSERT_TRUE (stored.fromBase64Encoding (processor.getChildByName ("PROCESSORSTATEZ")->getAllSubText()));
    ASSERT_GE (stored.getSize(), 2u);
    // 0x78 announces deflate with a 32 KB window, and the top two bits of 0xda give the highest
    // compression level. Together they are 30938, which is 31 * 998, as the zlib header check
    // requires. The casts matter where char is signed: 0xda would otherwise compare as -38.
    EXPECT_EQ ((juce::uint8) stored[0], 0x78);
    EXPECT_EQ ((juce::uint8) stored[1], 0xda);
}

TEST (ProcessorElementTest, TheCmpFlagChoosesTheStateChild)
{
    const auto state = makeState (300, true);
    juce::XmlElement compressedOnly ("PROCESSOR");
    ProcessorElement::writeState (compressedOnly, state, false);

    // Copying an XmlElement copies its children too, so each variant can be changed without
    // touching compressedOnly.
    auto flagOff = compressedOnly;
    flagOff.setAttribute ("cmp", 0);
    EXPECT_FALSE (ProcessorElement::readState (flagOff).has_value()) << "cmp 0 ignores PROCESSORSTATEZ";

    // cmp 1 with only a plain child: used, and inflated when its bytes are a zlib stream.
    auto zlibInPlainChild = compressedOnly;
    // The new tag is in lower case and the state is still expected back, so the lookup must not
    // depend on case.
    zlibInPlainChild.getChildByName ("PROCESSORSTATEZ")->setTagName ("processorstate");
    EXPECT_EQ (ProcessorElement::readState (zlibInPlainChild), std::optional<juce::MemoryBlock> (state));

    // The first 100 bytes of this state are 0, so it cannot be mistaken for a zlib stream, which
    // would begin with 0x78.
    juce::XmlElement plain ("PROCESSOR");
    ProcessorElement::writeState (plain, state, true);
    plain.setAttribute ("cmp", 1);
    EXPECT_EQ (ProcessorElement::readState (plain), std::optional<juce::MemoryBlock> (state))
        << "bytes without the zlib header are handed over as they are";

    // An element with neither state child gives no value, which differs from the empty block that
    // a stored state of size 0 gives.
    EXPECT_FALSE (ProcessorElement::readState (juce::XmlElement ("PROCESSOR")).has_value());
}

TEST (ProcessorElementTest, ByteCountsBeyondTheTextAreRefusedBeforeAnyAllocation)
{
    // The text form is a byte count, a dot and characters of six bits each. In 2000000000.AAAA the
    // four characters hold 3 bytes at most, and in 5.AA two characters give 12 bits where 40 are
    // claimed. The rest have a negative or overflowing count, no dot, no count, or a count that is
    // not all digits.
    const char* texts[] = { "2000000000.AAAA", "-5.AAAA", "99999999999999999999.AA", "12", ".AAAA", "1e9.AAAA", "5.AA" };

    for (auto* text : texts)
    {
        juce::XmlElement processor ("PROCESSOR");
        processor.setAttribute ("cmp", 0);
        processor.createNewChildElement ("PROCESSORSTATE")->addTextElement (text);
        EXPECT_FALSE (ProcessorElement::readState (processor).has_value()) << text;
    }

    // The largest count that four characters allow: 4 * 6 bits are 24 bits, exactly 3 bytes. This
    // keeps the size check from being one too strict.
    EXPECT_TRUE (ProcessorElement::decodeBase64 ("3.AAAA").has_value());
}

TEST (ProcessorElementTest, InflatingStopsAtTheLimit)
{
    juce::MemoryOutputStream compressed;

    {
        // The enclosing block ends the compressor's life before the result is read, because its
        // destructor writes the last deflate data into compressed.
        juce::GZIPCompressorOutputStream zlib (compressed, 9, 0);
        juce::MemoryBlock zeros (64 * 1024, true);

        for (int i = 0; i < 32; ++i) // 2 MB of zeros in a few kilobytes
            zlib.write (zeros.getData(), zeros.getSize());
    }

    EXPECT_LT (compressed.getDataSize(), 20000u);
    // The stream inflates to 32 * 64 KB = 2 MB, twice this limit. The expected result is no value
    // at all, not the first megabyte.
    EXPECT_FALSE (ProcessorElement::inflate (compressed.getMemoryBlock(), 1024 * 1024).has_value());

    const auto whole = ProcessorElement::inflate (compressed.getMemoryBlock(), 4 * 1024 * 1024);
    ASSERT_TRUE (whole.has_value());
    EXPECT_EQ (whole->getSize(), 2u * 1024 * 1024);
}

TEST (ProcessorElementTest, PropertiesTravelWithTypePrefixes)
{
    juce::NamedValueSet properties;
    properties.set ("nodeName", "Piano");
    properties.set ("uiLastX", 120);
    properties.set ("x", 0.25);
    properties.set ("nodeOSCEnabled", true);
    properties.set ("big", (juce::int64) 1 << 40);
    properties.set ("list", juce::Array<juce::var> { 1, 2 });

    juce::XmlElement processor ("PROCESSOR");
    ProcessorElement::writeProperties (processor, properties);

    EXPECT_EQ (processor.getStringAttribute ("prop_str_nodeName"), "Piano");
    EXPECT_EQ (processor.getStringAttribute ("prop_int_uiLastX"), "120");
    EXPECT_EQ (processor.getStringAttribute ("prop_dbl_x"), "0.25");
    EXPECT_EQ (processor.getStringAttribute ("prop_bool_nodeOSCEnabled"), "1");
    // Int and int64 share one prefix, so the attribute name does not tell the reader how wide the
    // number was.
    EXPECT_TRUE (processor.hasAttribute ("prop_int_big"));
    // An array has no type prefix and is left out. This line looks only under the int prefix; the
    // contains check after reading covers the others.
    EXPECT_FALSE (processor.hasAttribute ("prop_int_list"));

    // Has no prop_ prefix, so it stands for the element's other attributes, which must not leak
    // into the properties.
    processor.setAttribute ("otherAttribute", "ignored");
    juce::NamedValueSet readBack;
    ProcessorElement::readProperties (processor, readBack);

    EXPECT_EQ (readBack["nodeName"], juce::var ("Piano"));
    // Attributes are plain text, so only the prefix can turn "120" back into an int and not a
    // string.
    EXPECT_TRUE (readBack["uiLastX"].isInt());
    EXPECT_EQ ((int) readBack["uiLastX"], 120);
    EXPECT_DOUBLE_EQ ((double) readBack["x"], 0.25);
    EXPECT_TRUE ((bool) readBack["nodeOSCEnabled"]);
    EXPECT_NE ((juce::int64) readBack["big"], (juce::int64) 1 << 40) << "read back as a 32-bit integer";
    EXPECT_FALSE (readBack.contains ("list"));
    EXPECT_FALSE (readBack.contains ("otherAttribute"));
}

TEST (ProcessorElementTest, BusLayoutTravelsAndIndexesBeyondTheBusesFillTheGap)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled() };
    layout.outputBuses = { juce::AudioChannelSet::mono() };

    juce::XmlElement processor ("PROCESSOR");
    ProcessorElement::writeBusLayout (processor, layout);

    const auto* inputs = processor.getChildByName ("PROCESSORLAYOUT")->getChildByName ("BUSINPUTS");
    ASSERT_EQ (inputs->getNumChildElements(), 2);
    EXPECT_EQ (inputs->getChildElement (0)->getStringAttribute ("layout"), "L R");
    // A disabled bus has no channels to list, so it is stored as a word. Its entry has to stay, or
    // the buses behind it would move up by one.
    EXPECT_EQ (inputs->getChildElement (1)->getStringAttribute ("layout"), "disabled");

    juce::AudioProcessor::BusesLayout readBack;
    ASSERT_TRUE (ProcessorElement::readBusLayout (processor, readBack));
    EXPECT_EQ (readBack, layout);

    // Index 2 in a direction that has one bus gives three; both new ones take its set.
    auto* outputs = processor.getChildByName ("PROCESSORLAYOUT")->getChildByName ("BUSOUTPUTS");
    outputs->getChildElement (0)->setAttribute ("index", 2);
    outputs->getChildElement (0)->setAttribute ("layout", "L R");

    juce::AudioProcessor::BusesLayout existing;
    existing.outputBuses = { juce::AudioChannelSet::mono() };
    ProcessorElement::readBusLayoutFromXml (existing, processor.getChildByName ("PROCESSORLAYOUT")->getFirstChildElement(), false);
    // Stops the test before the indexing below could run past the end of the array.
    ASSERT_EQ (existing.outputBuses.size(), 3);
    EXPECT_EQ (existing.outputBuses[0], juce::AudioChannelSet::mono());
    EXPECT_EQ (existing.outputBuses[1], juce::AudioChannelSet::stereo());
    EXPECT_EQ (existing.outputBuses[2], juce::AudioChannelSet::stereo());
}

TEST (ProcessorElementTest, HostileBusIndexesAndChannelCountsAreIgnored)
{
    juce::StringArray manyChannels;

    for (int i = 0; i < 1000; ++i)
        manyChannels.add (juce::String (i + 1));

    struct Case { const char* index; juce::String layout; };
    // 2000000000 would ask for two billion buses, and -2147483648 is the lowest int, which has no
    // positive counterpart. The fourth case has a good index but a set of 1000 channels, and 64 is
    // a modest index that is still refused.
    const Case cases[] = { { "2000000000", "L R" }, { "-1", "L R" }, { "-2147483648", "L" },
                           { "0", manyChannels.joinIntoString (" ") }, { "64", "L R" } };

    for (const auto& c : cases)
    {
        auto processor = juce::parseXML ("<PROCESSOR><PROCESSORLAYOUT><BUSINPUTS><PROCESSORBUS index=\""
                                         + juce::String (c.index) + "\" layout=\"" + c.layout + "\"/></BUSINPUTS>"
                                         "</PROCESSORLAYOUT></PROCESSOR>");
        ASSERT_NE (processor, nullptr);

        // Starting with one mono bus makes both kinds of damage visible: a list that grew and an
        // entry that was overwritten.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = { juce::AudioChannelSet::mono() };
        ProcessorElement::readBusLayout (*processor, layout);

        ASSERT_EQ (layout.inputBuses.size(), 1) << c.index;
        EXPECT_EQ (layout.inputBuses[0], juce::AudioChannelSet::mono()) << c.index;
    }
}

} // namespace
} // namespace vux
