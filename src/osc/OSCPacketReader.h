#pragma once

#include <juce_osc/juce_osc.h>

#include <cstddef>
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
*/
class OSCPacketReader
{
public:
    /** Far beyond what any sender nests; bundles inside bundles are rare beyond two. */
    static constexpr int maxBundleDepth = 64;

    /** The largest datagram UDP over IPv4 can carry. */
    static constexpr size_t maxPacketBytes = 65507;

    /** Fills `messages` with the packet's messages in order, a bundle's elements taken in
        turn (their time tags are not kept: every element is dispatched as it arrives). A
        packet that is not well-formed yields no message and a failed result saying what is
        wrong with it.
    */
    static juce::Result read (const void* data, size_t size, std::vector<juce::OSCMessage>& messages);
};

} // namespace vux
