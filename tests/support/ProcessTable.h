#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <string>
#include <unistd.h>

namespace vux::test
{

/** The processes whose argument vectors are exactly these, with their states (R, S, Z...),
    read from /proc as ps does. */
inline juce::StringArray findProcesses (const juce::StringArray& arguments)
{
    const auto wanted = arguments.joinIntoString ("\n");
    juce::StringArray found;

    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        if (! entry.getFileName().containsOnly ("0123456789"))
            continue;

        juce::MemoryBlock cmdline;
        entry.getChildFile ("cmdline").loadFileAsData (cmdline);
        std::string text (static_cast<const char*> (cmdline.getData()), cmdline.getSize());
        std::replace (text.begin(), text.end(), '\0', '\n');

        // A zombie has no command line left: its name and state come from its stat line.
        // Only this process's own zombies count: any other program's short-lived children
        // (a shell's sleep) can be zombies for a moment too.
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (") ", false, false), " ", {});
        const auto state = fields[0];
        const auto ownZombie = state == "Z" && fields[1].getIntValue() == (int) ::getpid()
                            && stat.contains ("(" + arguments[0].fromLastOccurrenceOf ("/", false, false) + ")");

        if (juce::String (text).trimEnd() == wanted || ownZombie)
            found.add (entry.getFileName() + ":" + state);
    }

    return found;
}

/** The processes of findProcesses once there are `count` of them (a child shows its own
    command line only once it has executed it), or as they are after a few seconds. */
inline juce::StringArray waitForProcesses (const juce::StringArray& arguments, int count)
{
    auto found = findProcesses (arguments);

    for (int attempt = 0; attempt < 500 && found.size() != count; ++attempt)
    {
        juce::Thread::sleep (10);
        found = findProcesses (arguments);
    }

    return found;
}

} // namespace vux::test
