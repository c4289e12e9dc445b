#pragma once

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "control/RackSpaceOSCCommands.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "setlist/SetlistManager.h"
#include "support/ShowCommandInstall.h"
#include "support/MessageLoop.h"
#include "support/NullAudioDevice.h"
#include "support/WidgetTestSupport.h"
#include "widgets/VuxRackWidget.h"

#include <gtest/gtest.h>

namespace vux::test
{

/** The one show of the test process on a running null audio device, with the document's
    questions answered by the test and no waiting between the rackspaces of a load. */
struct ShowFixture : ::testing::Test
{
    ShowFixture()
    {
        deviceOpen = NullAudioDeviceType::openOn (Globals::getInstance().getAudioDeviceManager());
        manager.prompts.showWarning = [this] (const juce::String&, const juce::String& text) { warnings.add (text); };
        manager.prompts.askYesNo = [this] (const juce::String& title, const juce::String& text)
        {
            questions.add (title + "|" + text);
            return false;
        };
        manager.prompts.showProgressWindow = false;
        manager.settleMillisecondsPerRackSpace = 0;
        manager.newDocument();
    }

    ~ShowFixture() override
    {
        manager.removeAllRackSpaces (true);
    }

    /** The show as the program's start-up builds it: its rackspaces serve the OSC commands,
        and it keeps its setlists. */
    static RackSpaceManager& startShow()
    {
        test::installShowCommands();
        SetlistManager::createInstance();
        return RackSpaceManager::createInstance();
    }

    static juce::PropertiesFile& settings() { return *AppSettings::getInstance().userSettings; }

    /** A rackspace with a gain block wired between the audio input and output, two widgets
        and a second variation "Verse" holding other widget values. */
    RackSpace& addRackSpace (int index)
    {
        auto& r = *manager.getRackSpace (index);
        auto gain = std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster());
        const auto gainId = r.addNode (std::move (gain))->nodeId;

        for (int ch = 0; ch < 2; ++ch)
        {
            r.getGraph().addConnection (r.getAudioInputNodeId(), ch, gainId, ch);
            r.getGraph().addConnection (gainId, ch, r.getAudioOutputNodeId(), ch);
        }

        r.setNodeHandleName (gainId, "level" + juce::String (index));
        r.setNodeOSCEnabled (gainId, true);

        auto& knob = test::addWidget (r);
        auto& fader = test::addWidget (r);
        knob.setWidgetValue ({}, 0.25f);
        fader.setWidgetValue ({}, 0.5f);
        r.getVariations()[0]->captureWidgetValues();
        knob.setWidgetValue ({}, 0.75f);
        r.addVariation ("Verse");
        r.scriptText = "On Activate\n  Print(\"" + juce::String (index) + "\")\nEnd";
        return r;
    }

    /** A show of `count` such rackspaces, the first one active. */
    void buildShow (int count)
    {
        addRackSpace (0);

        for (int i = 1; i < count; ++i)
            addRackSpace (manager.createNewRackSpace (true));

        manager.switchToRackSpace (0, -1, true);
    }

    juce::File file (const juce::String& name) const { return folder.getFile().getChildFile (name); }

    juce::String showText() { return manager.createXml (false)->toString(); }

    RackSpaceManager& manager = startShow();
    bool deviceOpen = false;
    juce::StringArray warnings, questions;
    juce::TemporaryFile folder;

    struct FolderMaker
    {
        explicit FolderMaker (const juce::File& f) { f.createDirectory(); }
    } folderMaker { folder.getFile() };
};

} // namespace vux::test
