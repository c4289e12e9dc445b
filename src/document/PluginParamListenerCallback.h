#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** Whoever a plug-in parameter's changes are delivered to (the widgets bound to it).

    Every change carries its source: the callback whose own send to the plug-in caused it,
    or fromPlugin for anything else (the plug-in itself, automation, another widget). A
    callback marks its sends with a SendScope; whatever the plug-in reports on that thread
    while the scope lasts is the echo of that send, however soon or late it is delivered.
*/
class PluginParamListenerCallback
{
public:
    using Source = juce::uint32;

    /** A change nobody listening caused. */
    static constexpr Source fromPlugin = 0;

    PluginParamListenerCallback();
    virtual ~PluginParamListenerCallback() = default;

    /** The watched parameter has a new normalised value, caused by `source`. Message thread. */
    virtual void parameterChanged (float value, Source source) = 0;

    /** What the changes this callback causes are tagged with; never fromPlugin. */
    Source getChangeSource() const noexcept                  { return ownSource; }

    /** While it exists, the changes the calling thread reports come from the callback.
        Scopes nest; the innermost one counts. */
    class SendScope
    {
    public:
        explicit SendScope (const PluginParamListenerCallback& sender) noexcept;
        ~SendScope();

    private:
        const Source previous;
        JUCE_DECLARE_NON_COPYABLE (SendScope)
    };

    /** The source of a change the calling thread reports now. Any thread, no lock. */
    static Source getSourceOnThisThread() noexcept;

private:
    const Source ownSource;

    JUCE_DECLARE_NON_COPYABLE (PluginParamListenerCallback)
};

} // namespace vux
