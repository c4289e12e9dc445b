#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce { class WebBrowserComponent; }

namespace vux
{

/** The page of the lyrics viewer's "View" tab: an embedded web browser showing the
    rendered page file. Clicks in the page do nothing in the program.

    The browser only ever opens the viewer's own page files (and the blank page): any other
    address, one a page might link to or redirect to, is refused before it loads, so the
    page can reach neither the network nor other files. getCurrentURL() tells which page was
    last asked for, also where no browser could be made.
*/
class VXChordProBrowser : public juce::Component
{
public:
    VXChordProBrowser();
    ~VXChordProBrowser() override;

    /** Sends the browser to a page; an address other than a page file is refused. */
    void goToURL (const juce::String& url);

    /** The last address the browser was sent to and allowed. */
    const juce::String& getCurrentURL() const noexcept  { return currentURL; }

    /** True for the addresses the browser may open: "about:blank" and "file://" pages
        in the page folder. */
    static bool isAllowedURL (const juce::String& url);

    /** How many addresses were refused so far (by goToURL or by the browser itself). */
    int getNumRefused() const noexcept  { return numRefused; }

    void mouseDown (const juce::MouseEvent&) override {}
    void resized() override;

private:
    class PageBrowser;

    std::unique_ptr<PageBrowser> browser;
    juce::String currentURL;
    int numRefused = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXChordProBrowser)
};

} // namespace vux
