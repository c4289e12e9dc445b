#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <string>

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
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        const auto state = stat.fromLastOccurrenceOf (") ", false, false).substring (0, 1);

        if (juce::String (text).trimEnd() == wanted || (state == "Z" && stat.contains ("(" + arguments[0].fromLastOccurrenceOf ("/", false, false) + ")")))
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
