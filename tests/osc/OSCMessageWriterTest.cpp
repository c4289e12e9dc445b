// The receive thread's answers, written straight into bytes, are the datagrams the class
// library's own sender puts on the wire for the same message: every length of address
// against the padding to four bytes, every list of number arguments the answers use, and an
// address too long for the writer's own buffer. The reference is read off real UDP on
// 127.0.0.1.
#include "osc/OSCBundleWriter.h"
#include "osc/OSCMessageWriter.h"

#include <gtest/gtest.h>
#include <juce_osc/juce_osc.h>

namespace vux
{
namespace
{
/** The datagram the class library's sender sends for the message or bundle. */
template <typename Packet>
juce::MemoryBlock sentByTheLibrary (const Packet& message)
{
    juce::DatagramSocket receiver;
    EXPECT_TRUE (receiver.bindToPort (0, "127.0.0.1"));

    juce::OSCSender sender;
    EXPECT_TRUE (sender.connect ("127.0.0.1", receiver.getBoundPort()));
    EXPECT_TRUE (sender.send (message));

    juce::MemoryBlock bytes (70000);
    EXPECT_EQ (receiver.waitUntilReady (true, 5000), 1);
    const auto size = receiver.read (bytes.getData(), (int) bytes.getSize(), false);
    bytes.setSize ((size_t) juce::jmax (0, size));
    return bytes;
}

TEST (OSCMessageWriter, WritesTheBytesTheLibrarySendsForEveryPaddingAndArgumentList)
{
    juce::StringArray addresses { "/a", "/ab", "/abc", "/abcd", "/h/GetValue", "/piano/GetParam", "/piano/GetParamCount" };
    addresses.add ("/" + juce::String::repeatedString ("long", 80));

    for (const auto& address : addresses)
    {
        struct Case
        {
            const char* tags;
            juce::OSCMessage message;
            OSCMessageWriter& (*write) (OSCMessageWriter&);
        };

        const Case cases[] {
            { "", juce::OSCMessage (address), [] (OSCMessageWriter& w) -> OSCMessageWriter& { return w; } },
            { "f", juce::OSCMessage (address, 0.25f), [] (OSCMessageWriter& w) -> OSCMessageWriter& { return w.addFloat32 (0.25f); } },
            { "i", juce::OSCMessage (address, (juce::int32) -7), [] (OSCMessageWriter& w) -> OSCMessageWriter& { return w.addInt32 (-7); } },
            { "if", juce::OSCMessage (address, (juce::int32) 2147483647, 0.5f),
              [] (OSCMessageWriter& w) -> OSCMessageWriter& { return w.addInt32 (2147483647).addFloat32 (0.5f); } },
            { "fff", juce::OSCMessage (address, 1.0f, -0.0f, 1.0e-3f),
              [] (OSCMessageWriter& w) -> OSCMessageWriter& { return w.addFloat32 (1.0f).addFloat32 (-0.0f).addFloat32 (1.0e-3f); } },
        };

        for (const auto& c : cases)
        {
            OSCMessageWriter writer (address, c.tags);
            c.write (writer);
            const auto expected = sentByTheLibrary (c.message);

            ASSERT_EQ (writer.getSize(), expected.getSize()) << address << " ," << c.tags;
            EXPECT_EQ (std::memcmp (writer.getData(), expected.getData(), expected.getSize()), 0) << address << " ," << c.tags;
        }
    }
}

bool sameBytes (const OSCPacketBytes& written, const juce::MemoryBlock& expected)
{
    return written.getSize() == expected.getSize()
        && std::memcmp (written.getData(), expected.getData(), expected.getSize()) == 0;
}

TEST (OSCMessageWriter, WritesAWidgetsValueAndCaptionBundleAsTheLibrarySendsIt)
{
    // Captions of every length against the padding, one in more than one byte a character,
    // and one too long for the writer's own buffer; addresses as widget handles make them.
    const juce::String captions[] { "", "A", "Vol", "Gain", "Filter Cutoff", juce::CharPointer_UTF8 ("Lautst\xc3\xa4rke \xe2\x99\xaa"),
                                    juce::String::repeatedString ("Caption ", 40) };
    const std::pair<juce::String, juce::String> addresses[] { { "/k/SetValue", "/kName" },
                                                              { "/Knob_12/SetValue", "/Knob_12Name" } };

    for (const auto& [valueAddress, captionAddress] : addresses)
    {
        for (const auto& caption : captions)
        {
            OSCMessageWriter text (captionAddress, "s");
            text.addString (caption);
            EXPECT_TRUE (sameBytes (text.getBytes(), sentByTheLibrary (juce::OSCMessage (captionAddress, caption))))
                << captionAddress << " \"" << caption << "\"";

            juce::OSCBundle bundle;
            bundle.addElement (juce::OSCMessage (juce::OSCAddressPattern (valueAddress), 0.75f));
            bundle.addElement (juce::OSCMessage (juce::OSCAddressPattern (captionAddress), caption));

            OSCBundleWriter written;
            written.add (OSCMessageWriter (valueAddress, "f").addFloat32 (0.75f));
            written.add (OSCMessageWriter (captionAddress, "s").addString (caption));
            EXPECT_TRUE (sameBytes (written.getBytes(), sentByTheLibrary (bundle))) << valueAddress << " \"" << caption << "\"";
        }
    }
}

} // namespace
} // namespace vux
