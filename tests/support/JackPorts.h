#pragma once

#include <juce_core/juce_core.h>

namespace vux::test
{

/** The ports of the JACK server the test process's clients reach, as `jack_lsp -c` lists
    them: each port, its connections indented below it. Empty when there is no server. */
inline juce::StringArray listJackPortsAndConnections()
{
    juce::ChildProcess lister;

    if (! lister.start (juce::StringArray { "jack_lsp", "-c" }) || ! lister.waitForProcessToFinish (10000))
        return {};

    return juce::StringArray::fromLines (lister.readAllProcessOutput());
}

/** What the real jack_lsp prints with that command line (its name first), line by line,
    without empty lines. */
inline juce::StringArray runJackLister (const juce::StringArray& command)
{
    juce::ChildProcess lister;

    if (! lister.start (command, juce::ChildProcess::wantStdOut))
        return {};

    juce::StringArray lines;
    lines.addLines (lister.readAllProcessOutput());
    lines.removeEmptyStrings();
    return lines;
}

/** Every connection in a `jack_lsp -c` listing as "port -> port", so each is listed from
    both of its ends. */
inline juce::StringArray connectionsIn (const juce::StringArray& listing)
{
    juce::StringArray connections;
    juce::String port;

    for (const auto& line : listing)
    {
        if (line.startsWithChar (' '))
            connections.add (port + " -> " + line.trim());
        else
            port = line.trim();
    }

    return connections;
}

/** Whether the listing holds the port, and (when one is named) its connection to the other. */
inline bool listsJackPort (const juce::StringArray& listing, const juce::String& port, const juce::String& connectedTo = {})
{
    const auto at = listing.indexOf (port);

    if (at < 0 || connectedTo.isEmpty())
        return at >= 0;

    for (int i = at + 1; i < listing.size() && listing[i].startsWithChar (' '); ++i)
        if (listing[i].trim() == connectedTo)
            return true;

    return false;
}

} // namespace vux::test
