#pragma once

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "setlist/SetlistManager.h"
#include "support/MessageLoop.h"
#include "support/NullAudioDevice.h"

#include <gtest/gtest.h>

namespace vux::test
{

/** Records the program-wide notifications as they are delivered. */
class NotificationRecorder : private juce::ActionListener
{
public:
    NotificationRecorder()   { Globals::getInstance().getActionBroadcaster().addActionListener (this); }
    ~NotificationRecorder() override { Globals::getInstance().getActionBroadcaster().removeActionListener (this); }

    /** Everything delivered so far, after letting the waiting messages through. */
    juce::StringArray take()
    {
        runPendingMessages();
        auto result = received;
        received.clear();
        return result;
    }

    int count (const juce::String& message)
    {
        const auto all = take();
        return (int) std::count (all.begin(), all.end(), message);
    }

private:
    void actionListenerCallback (const juce::String& message) override { received.add (message); }

    juce::StringArray received;
};

/** A show of real rackspaces with empty setlists; songs get the parts "Intro,Verse,Chorus"
    unless a test sets "defaultParts" itself. */
class SetlistFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings().setValue ("defaultParts", "Intro,Verse,Chorus");
        Globals::getInstance().setSetlistMode (false);
        show().prompts.showProgressWindow = false;
        show().settleMillisecondsPerRackSpace = 0;
        show().removeAllRackSpaces (true);
        setlists().setImporting (false);
    }

    void TearDown() override
    {
        show().setLoading (false);
        show().removeAllRackSpaces (true);
        runPendingMessages();
    }

    static juce::PropertiesFile& settings()    { return *AppSettings::getInstance().userSettings; }
    static RackSpaceManager& show()            { return RackSpaceManager::createInstance(); }
    static SetlistManager& setlists()          { return SetlistManager::createInstance(); }
    static Setlist& master()                   { return setlists().getMasterList(); }

    /** Adds rackspaces until the show has `count`, each with `variations` variations, and
        makes the first one active. */
    /** Switching needs a running audio device; only the tests that switch open one. */
    static void useAudioDevice()
    {
        static const bool deviceOpen = NullAudioDeviceType::openOn (Globals::getInstance().getAudioDeviceManager());
        ASSERT_TRUE (deviceOpen);
    }

    /** Without an audio device the first rackspace is not made active. */
    static void makeRackSpaces (int count, int variations = 3)
    {
        while (show().getNumRackSpaces() < count)
        {
            auto* rackSpace = show().getRackSpace (show().createNewRackSpace (true));

            while (rackSpace->getVariations().size() < variations)
                rackSpace->addVariation ("V" + juce::String (rackSpace->getVariations().size()));

            rackSpace->setCurrentVariation (0);
        }

        show().switchToRackSpace (0, 0, false);
    }

    /** A song of the master list whose parts sit on the given rackspaces (variation 0). */
    static Song& makeSong (const juce::String& name, std::initializer_list<int> partRackSpaces)
    {
        auto& song = *master().createSong (name);
        song.parts.clear (true);

        for (auto rackSpace : partRackSpaces)
        {
            auto* part = song.parts.add (new SongPart (song, "P" + juce::String (song.parts.size())));
            part->rackspace = rackSpace;
            part->variation = 0;
        }

        return song;
    }
};

} // namespace vux::test
