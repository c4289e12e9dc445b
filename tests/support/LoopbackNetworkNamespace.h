#pragma once

#include <juce_core/juce_core.h>

namespace vux::test
{

/** A network namespace of the test's own with only loopback up, which the calling thread
    enters for the object's life, so that anything that multicasts (Ableton Link discovery
    goes to every interface) never leaves the machine. Threads the calling thread starts
    meanwhile (Link's among them) are inside it too; programs run through wrap() as well.

    Made with `ip netns add`, `ip -n NAME link set lo up`, and removed again with
    `ip netns del`; this needs root (CI runs as root).
*/
class LoopbackNetworkNamespace
{
public:
    LoopbackNetworkNamespace();

    /** Leaves the namespace and deletes it. */
    ~LoopbackNetworkNamespace();

    /** True once the namespace exists and this thread is inside it. */
    bool isEntered() const noexcept                    { return entered; }
    const juce::String& getFailure() const noexcept    { return failure; }
    const juce::String& getName() const noexcept       { return name; }

    /** The command, run inside the namespace (`ip netns exec NAME ...`). */
    juce::StringArray wrap (const juce::StringArray& command) const;

private:
    bool run (const juce::StringArray& command);

    juce::String name, failure;
    int originalNamespace = -1;
    bool created = false, entered = false;

    JUCE_DECLARE_NON_COPYABLE (LoopbackNetworkNamespace)
};

} // namespace vux::test
