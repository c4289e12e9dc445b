#include "chordpro/VXChordProBrowser.h"

#include "chordpro/ChordProLyricsFolder.h"
#include "chordpro/ChordProPageFolder.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <vector>

namespace vux
{

class VXChordProBrowser::PageBrowser : public juce::WebBrowserComponent
{
public:
    explicit PageBrowser (VXChordProBrowser& ownerToUse)
        : juce::WebBrowserComponent (juce::WebBrowserComponent::Options {}),  // unloads the page while hidden
          owner (&ownerToUse)
    {
    }

    /** A retired browser outlives its page view: from then on it counts nothing. */
    void retire() noexcept   { owner = nullptr; }

    bool pageAboutToLoad (const juce::String& url) override
    {
        if (isAllowedURL (url))
            return true;

        if (owner != nullptr)
            ++owner->numRefused;

        return false;
    }

    // A page opening a window of its own is never followed.
    void newWindowAttemptingToLoad (const juce::String&) override
    {
        if (owner != nullptr)
            ++owner->numRefused;
    }

private:
    VXChordProBrowser* owner;
};

VXChordProBrowser::VXChordProBrowser()
{
    browser = std::make_unique<PageBrowser> (*this);
    addAndMakeVisible (*browser);

    // Clicks stay with the page view; none reach the browser's own components.
    setInterceptsMouseClicks (true, false);
    browser->addMouseListener (this, true);
}

VXChordProBrowser::~VXChordProBrowser()
{
    browser->removeMouseListener (this);
    removeChildComponent (browser.get());

    // The class library's web view on this platform cannot be deleted safely while the
    // program runs: its page process's thread waits for the message thread to take each of
    // its messages, the deletion waits for that thread, and embedded-window calls posted
    // for it may still be queued. The page view lives as long as the program (the lyrics
    // window is never deleted before the end), so its browser is retired rather than
    // deleted; its page process ends with the program.
    static std::vector<PageBrowser*> retired;
    browser->retire();
    retired.push_back (browser.release());
}

void VXChordProBrowser::goToURL (const juce::String& url)
{
    if (! isAllowedURL (url))
    {
        ++numRefused;
        return;
    }

    currentURL = url;
    browser->goToURL (url);
}

bool VXChordProBrowser::isAllowedURL (const juce::String& url)
{
    if (url == "about:blank")
        return true;

    if (! url.startsWith ("file:///"))
        return false;

    // The address must name a page file itself: no query, fragment or escaped characters
    // that could make the browser read it as another file.
    const auto path = url.substring (7);

    if (path.containsAnyOf ("?#%\\"))
        return false;

    const juce::File page (path);
    return page.getFileName().startsWith ("temp_") && page.hasFileExtension ("html")
        && ChordProLyricsFolder::contains (ChordProPageFolder::get(), page);
}

void VXChordProBrowser::resized()
{
    browser->setBounds (getLocalBounds());
}

} // namespace vux
