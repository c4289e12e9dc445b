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

    /** The process-wide sink, or null when none is installed (the text is then dropped).
        Only to compare with: calls on it go through InUse. */
    static ScriptLogSink* getCurrent() noexcept;

    /** Installs the process-wide sink (null removes it). The caller keeps ownership and must
        remove it before destroying it; this waits until calls on the old sink that other
        threads are making have returned. */
    static void setCurrent (ScriptLogSink* sink) noexcept;

    /** The process-wide sink, kept installed while this lives, so that no other thread can
        remove it and destroy it under a call. Keep it for one call. */
    class InUse
    {
    public:
        InUse() noexcept;
        ~InUse();

        ScriptLogSink* get() const noexcept { return sink; }

    private:
        ScriptLogSink* sink = nullptr;

        JUCE_DECLARE_NON_COPYABLE (InUse)
    };
};

} // namespace vux
