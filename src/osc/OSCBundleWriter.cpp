#include "osc/OSCBundleWriter.h"

#include "osc/OSCMessageWriter.h"

namespace vux
{

OSCBundleWriter::OSCBundleWriter()
{
    bytes.writeString ("#bundle", 7);

    // The time tag "immediately": 0 seconds and a fraction of 1.
    bytes.writeWord (0);
    bytes.writeWord (1);
}

OSCBundleWriter& OSCBundleWriter::add (const OSCMessageWriter& message)
{
    bytes.writeWord ((juce::uint32) message.getSize());
    bytes.write (message.getData(), message.getSize());
    return *this;
}

} // namespace vux
