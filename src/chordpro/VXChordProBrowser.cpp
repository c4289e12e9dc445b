#include "chordpro/VXChordProBrowser.h"

#include "chordpro/ChordProLyricsFolder.h"
#include "chordpro/ChordProPageFolder.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace vux
{

class VXChordProBrowser::PageBrowser : public juce::WebBrowserComponent
{
public:
    explicit PageBrowser (VXChordProBrowser& ownerToUse)
        : juce::WebBrowserComponent (juce::WebBrowserComponent::Options {}),  // unloads the page while hidden
          owner (ownerToUse)
    {
    }

    bool pageAboutToLoad (const juce::String& url) override
    {
        if (isAllowedURL (url))
            return true;

        ++owner.numRefused;
        return false;
    }

    // A page opening a window of its own is never followed.
    void newWindowAttemptingToLoad (const juce::String&) override  { ++owner.numRefused; }

private:
    VXChordProBrowser& owner;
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

    // The embedded page window posts calls to the message thread that refer to it, for the
    // X events it receives; it is deleted once those have been delivered. Without a message
    // loop nothing is delivered any more, and it goes at once.
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();

    if (messages == nullptr || messages->hasStopMessageBeenSent())
        return;

    juce::Timer::callAfterDelay (1000, [retired = std::shared_ptr<PageBrowser> (browser.release())] {});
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
