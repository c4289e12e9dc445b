#pragma once

#include <juce_osc/juce_osc.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace vux
{

/** Reads one datagram as OSC before anything else looks at it.

    Everything that arrives on the OSC port comes from whoever can reach it, and the class
    library's own reader trusts the sizes and texts it finds (a string that is not UTF-8 or
    an element size that runs past the end makes it copy what is not there). This reader
    takes a packet only when all of it is well-formed: every size inside the datagram, every
    string terminated, padded with zeros and UTF-8, every address beginning with "/", every
    type tag one of the five the class library carries (i f s b r), every element filled
    exactly, bundles nested no deeper than maxBundleDepth. It never recurses, so nesting
    costs no stack.

    The receive thread keeps one reader for every datagram: it keeps the messages it made,
    one per address and list of type tags, and fills them again with the next packet's
    arguments, so that a control surface's steady traffic (the same few addresses over and
    over) costs no allocation once each address has been seen, but for the text of string
    arguments and the bytes of blobs.
*/
class OSCPacketReader
{
public:
    /** Far beyond what any sender nests; bundles inside bundles are rare beyond two. */
    static constexpr int maxBundleDepth = 64;

    /** The largest datagram UDP over IPv4 can carry. */
    static constexpr size_t maxPacketBytes = 65507;

    /** How many messages of different addresses or type tags are kept for reuse; beyond
        this, the one made longest ago makes way. */
    static constexpr size_t maxKeptMessages = 64;

    OSCPacketReader();
    ~OSCPacketReader();

    /** Checks the whole packet, then calls visit (address, message) for each of its
        messages in order, a bundle's elements taken in turn (their time tags are not kept:
        every element is dispatched as it arrives). The address and the message belong to
        the reader and are filled again for a later message: a visitor that keeps one keeps
        a copy. A packet that is not well-formed reaches the visitor with no message and
        gives a failed result saying what is wrong with it.
    */
    template <typename Visit>
    juce::Result readEach (const void* data, size_t size, Visit&& visit)
    {
        const auto checked = check (data, size);

        if (checked.wasOk())
            for (const auto& span : spans)
                if (const auto* kept = fill (data, span))
                    visit (getAddress (*kept), getMessage (*kept));

        return checked;
    }

    /** Fills `messages` with copies of the packet's messages, as readEach gives them; none
        for a packet that is not well-formed. */
    static juce::Result read (const void* data, size_t size, std::vector<juce::OSCMessage>& messages);

    /** A message's address and type tags as they lie in the datagram; defined and used
        where packets are read. */
    struct Header;

private:
    struct Kept;

    /** Where one message lies in the datagram. */
    struct Span
    {
        size_t begin, end;
    };

    juce::Result check (const void* data, size_t size);
    void checkMessage (const void* data, const Span& span);
    const Kept* fill (const void* data, const Span& span);
    Kept* find (const Header& header) noexcept;
    Kept& keep (const Header& header, const juce::OSCAddressPattern& pattern);
    static const juce::String& getAddress (const Kept& kept) noexcept;
    static const juce::OSCMessage& getMessage (const Kept& kept) noexcept;

    std::vector<Span> spans;
    std::vector<std::unique_ptr<Kept>> kept;
    size_t nextToReplace = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCPacketReader)
};

} // namespace vux
