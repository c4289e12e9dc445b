#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** The program's self-updater. No update feed exists for this build, so it never goes on the
    network: it keeps the automatic-check setting and the feed address it is given, and a
    check reports that no update feed is configured. */
class Updater
{
public:
    static Updater& getShared();

    void setAutomaticallyChecksForUpdates (bool shouldCheck) noexcept { automaticChecks = shouldCheck; }

    /** True only while there is a feed to check: without one, automatic checks are off
        whatever the setting says. */
    bool getAutomaticallyChecksForUpdates() const noexcept            { return automaticChecks && hasUpdateFeed(); }

    void setFeedURL (const juce::String& url)                          { feedURL = url; }
    const juce::String& getFeedURL() const noexcept                    { return feedURL; }

    /** False while no update feed is configured, as in this build. */
    bool hasUpdateFeed() const noexcept                                { return feedURL.isNotEmpty(); }

    static constexpr const char* noFeedText = "No update feed is configured for this build of Vuxstage.";

    /** What a check finds: the text to show the user. */
    juce::String checkForUpdates() const;

private:
    bool automaticChecks = false;
    juce::String feedURL;
};

} // namespace vux
