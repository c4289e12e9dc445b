// The OSC packet reader takes a datagram only when every part of it is well-formed, and
// then gives its messages in order; anything else yields no message and a reason.
#include "osc/OSCPacketReader.h"

#include "support/OSCPacket.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// Hands back whatever the reader left in a fresh vector, even when it failed, so a test can tell
// that a refused packet left no partial messages behind. The result is optional for callers that
// only look at the messages.
std::vector<juce::OSCMessage> readAll (const test::OSCPacket& p, juce::Result* result = nullptr)
{
    std::vector<juce::OSCMessage> messages;
    const auto r = OSCPacketReader::read (p.bytes.getData(), p.bytes.getSize(), messages);

    if (result != nullptr)
        *result = r;

    return messages;
}

// The address is not checked here, so the malformed cases can use this helper too. "/a" takes 4
// bytes with its padding, the type tags 4 and the float 4: 12 in all.
test::OSCPacket message (const juce::String& address, float value)
{
    test::OSCPacket p;
    p.text (address).text (",f").float32 (value);
    return p;
}

// Writes the values exactly as listed, with no padding or terminator added, for packets that the
// other helpers would not produce.
test::OSCPacket bytes (std::initializer_list<int> values)
{
    test::OSCPacket p;

    for (auto v : values)
    {
        // The list holds ints because a value such as 0xbe does not fit a signed char and would be
        // refused inside braces; the cast narrows it to the byte that is wanted.
        const auto b = (char) v;
        p.bytes.append (&b, 1);
    }

    return p;
}

// Wraps from the inside out: depth 0 is the bare message, depth 2 a bundle holding a bundle
// holding the message.
test::OSCPacket nestedBundle (int depth)
{
    auto p = message ("/deep", 2.0f);

    for (int i = 0; i < depth; ++i)
        p = test::OSCPacket::bundleOf (p);

    return p;
}

TEST (OSCPacketReader, ReadsEveryArgumentTypeAndBundlesInOrder)
{
    test::OSCPacket blob;
    // The literal is split before the "e" because that is a hex digit too and would otherwise be
    // read as part of the \x9f escape.
    blob.text ("/all").text (",ifsbr").int32 (-7).float32 (0.25f).text (juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e"))).int32 (3);
    // The blob's size counts its 3 data bytes only; the fourth byte is the zero that pads it to a
    // multiple of four.
    blob.bytes.append ("xyz\0", 4);
    // Four different bytes, so a colour read in the wrong byte order would not compare equal.
    blob.int32 ((juce::int32) 0x11223344);

    const auto one = readAll (blob);
    // An assertion that ends the test, since the lines below index into the vector.
    ASSERT_EQ (one.size(), 1u);
    const auto& m = one[0];
    EXPECT_EQ (m.getAddressPattern().toString(), "/all");
    ASSERT_EQ (m.size(), 5);
    EXPECT_EQ (m[0].getInt32(), -7);
    EXPECT_FLOAT_EQ (m[1].getFloat32(), 0.25f);
    EXPECT_EQ (m[2].getString(), juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")));
    EXPECT_EQ (m[3].getBlob(), juce::MemoryBlock ("xyz", 3));
    EXPECT_EQ (m[4].getColour().toInt32(), 0x11223344u);

    // A bundle of a message and a bundle of two: three messages, in order.
    test::OSCPacket inner;
    const auto second = message ("/b", 2.0f), third = message ("/c", 3.0f);
    // After the 8-byte bundle word come two int32 for the 8-byte time tag, then each element
    // behind its own size, which does not count the size field itself. With two 12-byte messages
    // this makes 16 + 2 * (4 + 12) = 48 bytes.
    inner.text ("#bundle").int32 (0).int32 (1).int32 ((juce::int32) second.bytes.getSize()).raw (second.bytes)
         .int32 ((juce::int32) third.bytes.getSize()).raw (third.bytes);
    const auto first = message ("/a", 1.0f);
    test::OSCPacket outer;
    outer.text ("#bundle").int32 (0).int32 (1).int32 ((juce::int32) first.bytes.getSize()).raw (first.bytes)
         .int32 ((juce::int32) inner.bytes.getSize()).raw (inner.bytes);

    const auto all = readAll (outer);
    ASSERT_EQ (all.size(), 3u);
    EXPECT_EQ (all[0].getAddressPattern().toString(), "/a");
    EXPECT_EQ (all[1].getAddressPattern().toString(), "/b");
    EXPECT_FLOAT_EQ (all[2][0].getFloat32(), 3.0f);

    // An empty bundle and a message without arguments are well-formed.
    juce::Result result = juce::Result::fail ("");
    // No messages come out of a refused packet either, so the result has to tell the two apart. It
    // starts as a failure, so success can only come from the reader.
    EXPECT_TRUE (readAll (test::OSCPacket().text ("#bundle").int32 (0).int32 (1), &result).empty());
    EXPECT_TRUE (result.wasOk());
    EXPECT_EQ (readAll (test::OSCPacket().text ("/Play").text (",")).size(), 1u);
}

TEST (OSCPacketReader, BundlesNestedToTheLimitAreReadAndDeeperOnesRefused)
{
    // The limit is inclusive: a message inside exactly maxBundleDepth bundles is still read.
    const auto atLimit = readAll (nestedBundle (OSCPacketReader::maxBundleDepth));
    ASSERT_EQ (atLimit.size(), 1u);
    EXPECT_EQ (atLimit[0].getAddressPattern().toString(), "/deep");

    juce::Result result = juce::Result::ok();
    EXPECT_TRUE (readAll (nestedBundle (OSCPacketReader::maxBundleDepth + 1), &result).empty());
    EXPECT_TRUE (result.getErrorMessage().contains ("nested")) << result.getErrorMessage();

    // As deep as a datagram holds: refused without a deep call stack.
    auto deepest = nestedBundle (0);

    // A wrap adds 20 bytes, 16 of header and 4 of element size, so the 16-byte message grows to
    // 36, then 56. The condition tests the size after the next wrap, which keeps the packet within
    // maxPacketBytes.
    while (deepest.bytes.getSize() + 20 <= OSCPacketReader::maxPacketBytes)
        deepest = test::OSCPacket::bundleOf (deepest);

    EXPECT_TRUE (readAll (deepest).empty());
}

TEST (OSCPacketReader, PacketsThatAreNotWellFormedYieldNothing)
{
    // 20 bytes long: 12 for the padded address, 4 for the type tags and 4 for the float. Several
    // cases below are this packet with something added, cut off or wrongly framed.
    const auto valid = message ("/h/SetValue", 1.0f);

    struct Case
    {
        const char* what;
        test::OSCPacket packet;
    };

    // Sizes are chosen to get past the simpler checks: the left-over int32 makes 24 bytes, still a
    // multiple of four, and -8 and -4 are multiples of four as well, so only their sign gives them
    // away.
    std::vector<Case> cases {
        // A datagram that once crashed the class library's reader: its address is not UTF-8.
        { "address not UTF-8, unpadded", bytes ({ 0x2f, 0xbe, 0xda, 0x9a, 0x8b, 0xac, 0xaf, 0xb2, 0xfa, 0x2c, 0x66, 0x00,
                                                  0x11, 0x00, 0xc3, 0x00, 0x00, 0x00, 0xe1, 0x38, 0xc3 }) },
        { "address not UTF-8, padded", bytes ({ 0x2f, 0xbe, 0xda, 0x00, ',', 'f', 0, 0, 0x3f, 0x80, 0, 0 }) },
        { "address cut inside a character", bytes ({ '/', 'a', 0xc3, 0x00, ',', 0, 0, 0 }) },
        { "address not printable ASCII", test::OSCPacket().text (juce::String (juce::CharPointer_UTF8 ("/gr\xc3\xbc\xc3\x9f"))).text (",") },
        { "string argument not UTF-8", bytes ({ '/', 'a', 0, 0, ',', 's', 0, 0, 0xff, 0xfe, 0, 0 }) },
        { "address without slash", message ("h/SetValue", 1.0f) },
        { "empty address", message ("", 1.0f) },
        { "address with a space", message ("/h /SetValue", 1.0f) },
        { "no type tags", test::OSCPacket().text ("/h/SetValue") },
        { "type tags without comma", test::OSCPacket().text ("/h").text ("f").float32 (1.0f) },
        { "unknown type tag", test::OSCPacket().text ("/h").text (",T") },
        { "argument missing", test::OSCPacket().text ("/h").text (",ff").float32 (1.0f) },
        { "bytes left over", test::OSCPacket (valid).int32 (0) },
        { "padding not zeros", bytes ({ '/', 'a', 0, 'x', ',', 0, 0, 0 }) },
        { "blob size past the end", test::OSCPacket().text ("/h").text (",b").int32 (100000).float32 (1.0f) },
        { "negative blob size", test::OSCPacket().text ("/h").text (",b").int32 (-8) },
        { "blob padding past the end", test::OSCPacket().text ("/h").text (",b").int32 (5).int32 (1) },
        { "not a multiple of four", valid.prefix (valid.bytes.getSize() - 1) },
        { "empty", test::OSCPacket() },
        { "neither message nor bundle", bytes ({ 'x', 0, 0, 0 }) },
        { "bundle header cut short", bytes ({ '#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0 }) },
        { "bundle word not terminated", test::OSCPacket().text ("#bundlex").int32 (0).int32 (1) },
        { "negative element size", test::OSCPacket().text ("#bundle").int32 (0).int32 (1).int32 (-4) },
        { "zero element size", test::OSCPacket().text ("#bundle").int32 (0).int32 (1).int32 (0) },
        { "element size past the bundle", test::OSCPacket().text ("#bundle").int32 (0).int32 (1).int32 (2000).raw (valid.bytes) },
        { "element size not a multiple of four", test::OSCPacket().text ("#bundle").int32 (0).int32 (1).int32 (5).raw (valid.bytes) },
        { "element shorter than its message", test::OSCPacket().text ("#bundle").int32 (0).int32 (1).int32 (8).raw (valid.bytes) },
    };

    for (auto& c : cases)
    {
        // Starts as a success in each round, so a failure must come from this case's own read.
        juce::Result result = juce::Result::ok();
        EXPECT_TRUE (readAll (c.packet, &result).empty()) << c.what;
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << c.what;
    }

    // Every cut of a valid bundle is refused, never read past its end.
    const auto bundle = test::OSCPacket::bundleOf (valid);

    // Only the messages are checked, not the result: a cut right after the header leaves an empty
    // bundle, which the reader accepts.
    for (size_t size = 0; size < bundle.bytes.getSize(); ++size)
        EXPECT_TRUE (readAll (bundle.prefix (size)).empty()) << size;

    // The uncut bundle does yield its message, so the empty results above come from the cutting.
    EXPECT_EQ (readAll (bundle).size(), 1u);
}

} // namespace
} // namespace vux
