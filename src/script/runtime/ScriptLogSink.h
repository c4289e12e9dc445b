#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** Where the script runtime's messages go: the script log window implements it, tests capture it.
    The calls come from the script callback thread and from the thread that starts a script; an
    implementation that touches components must post the work to the message thread itself,
    keeping the order of the calls. */
class ScriptLogSink
{
public:
    virtual ~ScriptLogSink() = default;

    /** Appends a line; with open set, also makes the log visible. */
    virtual void displayText (const juce::String& text, bool open) = 0;

    virtual void clear() = 0;
    virtual void open() = 0;
    virtual void close() = 0;

    /** The process-wide sink, or null when none is installed (the text is then dropped). */
    static ScriptLogSink* getCurrent() noexcept;

    /** Installs the process-wide sink (null removes it). The caller keeps ownership and must
        remove it before destroying it. */
    static void setCurrent (ScriptLogSink* sink) noexcept;
};

} // namespace vux
