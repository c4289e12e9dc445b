#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** What the page builder needs of the lyrics viewer's window parts: the web browser that
    shows the page and the tab bar. The viewer answers with its real components; tests
    answer with their own. */
class ChordProPageView
{
public:
    virtual ~ChordProPageView() = default;

    /** Sends the page's web browser to a URL. */
    virtual void goToURL (const juce::String& url) = 0;

    /** Shows a tab (0 the page, 1 the editor), sending the tab bar's change notification
        when the tab changed. */
    virtual void showTab (int tabIndex) = 0;
};

} // namespace vux
