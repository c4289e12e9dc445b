// The preferences dialog's frame: its buttons and pages, the order in which pages are built
// and destroyed, what closing stores (and leaves alone after an import), the pages' help
// links, and opening it as a modal window.
#include "OptionsPageTestSupport.h"
#include "support/ProgramServicesForTests.h"
#include "ui/options/OptionsPageTesting.h"
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "midi/MIDIControlListener.h"
#include "support/MessageLoop.h"
#include "support/ModalAnswers.h"
#include "support/NullAudioDevice.h"
#include "ui/options/OptionsAdvanced.h"
#include "ui/options/OptionsDialog.h"
#include "ui/options/OptionsOSC.h"
#include "ui/options/OptionsPageTesting.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::settings;

/** A page of the program wrapped so that the test sees it built and destroyed; it logs, on
    its way out, whether the audio device state was stored before it. */
class WatchedPage final : public juce::Component
{
public:
    WatchedPage (int index, juce::StringArray& eventLog) : pageIndex (index), log (eventLog)
    {
        log.add (juce::String ("built ") + OptionsDialog::getTabName (pageIndex));
        // The real Audio page would take the audio device from the tests that share it.
        inner = pageIndex == OptionsDialog::audioPage ? std::make_unique<juce::Component>()
                                                      : OptionsDialog::createPage (test::programServices(), pageIndex);
        addAndMakeVisible (*inner);
    }

    ~WatchedPage() override
    {
        if (settings().containsKey ("audioDeviceState") && ! log.contains ("audioDeviceState"))
            log.add ("audioDeviceState");

        log.add (juce::String ("destroyed ") + OptionsDialog::getTabName (pageIndex));
    }

    void resized() override { inner->setBounds (getLocalBounds()); }

    const int pageIndex;

private:
    juce::StringArray& log;
    std::unique_ptr<juce::Component> inner;
};

/** Logs the notifications that reach the rest of the program. */
class OptionsNotificationLog final : public juce::ActionListener
{
public:
    explicit OptionsNotificationLog (juce::StringArray& eventLog) : log (eventLog)
    {
        Globals::getInstance().getActionBroadcaster().addActionListener (this);
    }

    ~OptionsNotificationLog() override { Globals::getInstance().getActionBroadcaster().removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override { log.add (message); }

private:
    juce::StringArray& log;
};

std::vector<juce::DrawableButton*> litButtons (const OptionsDialog& dialog)
{
    std::vector<juce::DrawableButton*> lit;

    for (int i = 0; i < OptionsDialog::numPages; ++i)
        if (dialog.getButton (i)->getToggleState())
            lit.push_back (dialog.getButton (i));

    return lit;
}

TEST (OptionsDialogFrame, NineButtonsInARowSelectTheirPages)
{
    OptionsDialog dialog (test::programServices());
    const char* names[] = { "btnGeneral", "btnAudioMidi", "btnOSC", "btnGlobalMIDI", "btnRecording",
                            "btnSetlist", "btnAdvanced", "btnMidiPorts", "btnScripting" };

    EXPECT_EQ (dialog.getName(), "OptionsDialog") << "the audio device watcher looks for this name";

    for (int i = 0; i < OptionsDialog::numPages; ++i)
    {
        auto* button = dialog.getButton (i);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getName(), names[i]);
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (5 + 68 * i, 5, 64, 48)) << names[i];
        EXPECT_EQ (button->getParentComponent()->getName(), "pnlButtons");
    }

    EXPECT_EQ (dialog.getButton (OptionsDialog::numPages - 1)->getRight(), 613);
    EXPECT_TRUE (litButtons (dialog).empty()) << "no button is lit until a page is chosen";
    EXPECT_EQ (dialog.getCurrentPage(), OptionsDialog::generalPage);

    // A click shows the page and lights only its button, also when it is clicked again.
    for (const auto page : { OptionsDialog::oscPage, OptionsDialog::scriptingPage, OptionsDialog::scriptingPage })
    {
        dialog.getButton (page)->triggerClick();
        test::runPendingMessages();
        EXPECT_EQ (dialog.getCurrentPage(), page);
        EXPECT_EQ (litButtons (dialog), std::vector<juce::DrawableButton*> { dialog.getButton (page) });
    }
}

TEST (OptionsDialogFrame, PagesSitUnderTheirTabNamesInTheFinalOrder)
{
    OptionsDialog dialog (test::programServices());
    const char* tabs[] = { "General", "Audio", "OSC", "Global MIDI Mappings", "Vux Recording",
                           "Setlist Control", "Advanced", "MIDI Ports", "Scripting" };

    for (int i = 0; i < OptionsDialog::numPages; ++i)
    {
        EXPECT_EQ (juce::String (OptionsDialog::getTabName (i)), tabs[i]);
        EXPECT_NE (dialog.getPage (i), nullptr);
    }

    // Index 4 shows the recording page with its button lit; indexes outside 0..8 change nothing.
    dialog.showPage (OptionsDialog::recordingPage);
    EXPECT_EQ (dialog.getCurrentPage(), OptionsDialog::recordingPage);
    EXPECT_EQ (litButtons (dialog), std::vector<juce::DrawableButton*> { dialog.getButton (OptionsDialog::recordingPage) });

    for (const auto outside : { 9, -1 })
    {
        OptionsDialog other (test::programServices());
        other.showPage (outside);
        EXPECT_EQ (other.getCurrentPage(), OptionsDialog::generalPage) << outside;
        EXPECT_TRUE (litButtons (other).empty()) << outside;
    }
}

TEST (OptionsDialogFrame, PagesAreBuiltInOrderAndClosedAudioFirstThenLastToFirst)
{
    ASSERT_TRUE (test::NullAudioDeviceType::openOn (Globals::getInstance().getAudioDeviceManager()));
    juce::StringArray log;
    OptionsNotificationLog notifications (log);

    {
        OptionsDialog dialog (test::programServices(), [&log] (int index) { return std::make_unique<WatchedPage> (index, log); });
        EXPECT_EQ (log, juce::StringArray ({ "built General", "built Vux Recording", "built Audio", "built OSC",
                                             "built Global MIDI Mappings", "built Setlist Control", "built Advanced",
                                             "built MIDI Ports", "built Scripting" }));

        for (int i = 0; i < OptionsDialog::numPages; ++i)
            EXPECT_EQ (dynamic_cast<WatchedPage&> (*dialog.getPage (i)).pageIndex, i) << "tab " << i;

        log.clear();
    }

    // The General page hands the show its metronome choice as it goes, before the frame
    // tells the rest of the program.
    ASSERT_TRUE (test::dispatchUntil ([&log] { return log.contains (MSG_RACK_SPACE_CHANGED); }));
    EXPECT_EQ (log, juce::StringArray ({ "destroyed Audio", "audioDeviceState", "destroyed Scripting", "destroyed MIDI Ports",
                                         "destroyed Advanced", "destroyed Setlist Control", "destroyed Vux Recording",
                                         "destroyed Global MIDI Mappings", "destroyed OSC", "destroyed General",
                                         MSG_METRONOME_CHANGED, MSG_RACK_SPACE_CHANGED })) << log.joinIntoString ("|");

    // The device state is stored as the manager gives it, on one line.
    const auto state = Globals::getInstance().getAudioDeviceManager().createStateXml();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (settings().getValue ("audioDeviceState"), state->toString (juce::XmlElement::TextFormat().singleLine()));
    EXPECT_FALSE (settings().getValue ("audioDeviceState").containsChar ('\n'));
    Globals::getInstance().getAudioDeviceManager().closeAudioDevice();
}

TEST (OptionsDialogFrame, ClosingWithNothingStoredWritesThePagesKeys)
{
    // No device has a state to give: the key is stored empty.
    settings().clear();
    {
        OptionsDialog dialog (test::programServices());
    }

    EXPECT_TRUE (settings().containsKey ("audioDeviceState"));
    EXPECT_EQ (settings().getValue ("audioDeviceState", "absent"), "");

    for (const auto* key : { "VXScript_PrefixLogEntriesWithRackspaceName", "VXScript_IgnoreScriptErrorsWhenLoading",
                             "VXScript_AllowExternalPrograms", "MidiInOSCPatchbayAllowed", "OSCEnabled", "OSCRemoteClientIsLemur" })
    {
        EXPECT_TRUE (settings().containsKey (key)) << key;
        EXPECT_FALSE (settings().getBoolValue (key, true)) << key;
    }

    EXPECT_EQ (settings().getValue ("OSCRemoteClientIPAddress"), "127.0.0.1");
    EXPECT_EQ (settings().getIntValue ("OSCRemoteClientListeningPort"), 54341);
    EXPECT_EQ (settings().getIntValue ("OSCRackspaceListeningPort"), 54344);
    EXPECT_TRUE (settings().getFile().existsAsFile()) << "every key is saved";
}

TEST (OptionsDialogFrame, SettingsImportedWhileItIsOpenStayAsImported)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "the import's message is a window: needs an X display (scripts/test starts Xvfb)";

    settings().clear();
    const auto imported = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("other", ".vxsettings");
    ASSERT_TRUE (imported.replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<PROPERTIES>\n"
        "  <VALUE name=\"scanPluginsOnStart\" val=\"0\"/>\n"
        "  <VALUE name=\"OSCRackspaceListeningPort\" val=\"9200\"/>\n"
        "  <VALUE name=\"VXScript_AllowExternalPrograms\" val=\"1\"/>\n"
        "  <VALUE name=\"defaultParts\" val=\"Imported\"/>\n"
        "  <VALUE name=\"dynamicMaxRackspaces\" val=\"21\"/>\n"
        "  <VALUE name=\"variationMidiDown\" val=\"Pads : Controller 7, Channel 1\"/>\n"
        "</PROPERTIES>\n"));

    {
        // Every page but the one that takes the audio device from the tests that share it.
        OptionsDialog dialog (test::programServices(), [] (int index) { return index == OptionsDialog::audioPage ? std::make_unique<juce::Component>()
                                                                                        : OptionsDialog::createPage (test::programServices(), index); });

        // What the pages show differs from what comes in.
        test::control<juce::TextEditor> (*dialog.getPage (OptionsDialog::oscPage), "edtRackspaceListeningPort").setText ("9300", false);
        test::control<juce::TextEditor> (*dialog.getPage (OptionsDialog::setlistPage), "edtDefaultSongParts").setText ("Mine", false);
        test::control<juce::ToggleButton> (*dialog.getPage (OptionsDialog::generalPage), "chkScanOnStartup")
            .setToggleState (true, juce::dontSendNotification);

        // A mapping learned just before: its save is still on its way when the file comes in.
        Globals::getInstance().getMidiControlListener().getGlobalListener (0)->setMIDIAssignment (
            "Keys : Controller 1, Channel 1", "Keys", 0xB0 | 1 << 8, 0, false, nullptr, nullptr, false);

        auto* advanced = dynamic_cast<OptionsAdvanced*> (dialog.getPage (OptionsDialog::advancedPage));
        ASSERT_NE (advanced, nullptr);
        test::ModalAnswers answers;
        answers.then ([] (juce::Component& box) { box.exitModalState (0); });
        EXPECT_TRUE (advanced->importSettingsFrom (imported));
        ASSERT_TRUE (test::dispatchUntil ([&answers] { return answers.allAnswered(); }, 10000));
        EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ("Imported!"));
    }

    test::runPendingMessages();
    imported.deleteFile();

    const std::pair<const char*, const char*> stored[] = {
        { "scanPluginsOnStart", "0" },                 // General
        { "autoLoadLastVUX", "<absent>" },
        { "OSCRackspaceListeningPort", "9200" },       // OSC
        { "OSCEnabled", "<absent>" },
        { "VXScript_AllowExternalPrograms", "1" },     // Scripting
        { "VXScript_IgnoreScriptErrorsWhenLoading", "<absent>" },
        { "defaultParts", "Imported" },                // Setlist
        { "dynamicMaxRackspaces", "21" },              // Advanced
        { "noCrashRep", "<absent>" },
        { "variationMidiDown", "Pads : Controller 7, Channel 1" },   // the global MIDI mappings
        { "variationMidiDownDevice", "<absent>" },
        { "audioDeviceState", "<absent>" },            // the dialog itself
    };

    for (const auto& [key, value] : stored)
        EXPECT_EQ (test::onDisk (key), value) << key;
}

TEST (OptionsDialogFrame, TheLearnMoreLinksOpenHelpPagesShippedBesideTheProgram)
{
    OptionsOSC osc (test::programServices());
    OptionsAdvanced advanced (test::programServices());
    const juce::File program (VUX_APP_EXECUTABLE);

    for (auto* page : { (juce::Component*) &osc, (juce::Component*) &advanced })
    {
        juce::HyperlinkButton* link = nullptr;

        for (auto* child : page->getChildren())
            if (auto* found = dynamic_cast<juce::HyperlinkButton*> (child))
                link = found;

        ASSERT_NE (link, nullptr);
        EXPECT_EQ (link->getButtonText(), "Learn more...");

        // The link names the help folder beside the running executable; the program's own
        // copy of that page must be there.
        const auto helpFile = link->getURL().getLocalFile();
        const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        EXPECT_EQ (helpFile.getParentDirectory(), executable.getSiblingFile ("Resources").getChildFile ("help"));

        const auto shipped = program.getSiblingFile ("Resources").getChildFile ("help").getChildFile (helpFile.getFileName());
        ASSERT_TRUE (shipped.existsAsFile()) << shipped.getFullPathName();
        EXPECT_TRUE (shipped.loadFileAsString().containsIgnoreCase ("<html")) << shipped.getFullPathName();
    }
}

//==============================================================================
// The real dialog builds the Audio page, which looks for devices on the JACK server: these
// tests take their turn with the other suites on the server.
class OptionsDialogWindowOnJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    }

    static OptionsDialog& contentOf (juce::Component& modal)
    {
        auto* window = dynamic_cast<juce::DialogWindow*> (&modal);
        EXPECT_NE (window, nullptr);
        return dynamic_cast<OptionsDialog&> (*window->getContentComponent());
    }
};

TEST_F (OptionsDialogWindowOnJack, OpensOnThePageAskedAndClosingWithEscapeKeepsTheChanges)
{
    settings().clear();
    test::ModalAnswers answers;
    juce::String title;
    int shownPage = -1;
    juce::Rectangle<int> size;

    answers.then ([&] (juce::Component& modal)
    {
        title = modal.getName();
        auto& dialog = contentOf (modal);
        shownPage = dialog.getCurrentPage();
        size = dialog.getLocalBounds();

        dialog.getButton (OptionsDialog::scriptingPage)->triggerClick();
        for (auto* child : dialog.getPage (OptionsDialog::scriptingPage)->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "Allow scripts to run external programs")
                button->triggerClick();

        juce::MessageManager::callAsync ([&modal] { modal.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
    });

    OptionsDialog::showDialog (test::programServices(), nullptr, OptionsDialog::oscPage);

    EXPECT_TRUE (answers.allAnswered());
    EXPECT_EQ (title, "Options");
    EXPECT_EQ (shownPage, OptionsDialog::oscPage);
    EXPECT_GE (size.getWidth(), 610);
    EXPECT_GE (size.getHeight(), 650);
    EXPECT_TRUE (settings().getBoolValue ("VXScript_AllowExternalPrograms", false));
}

TEST_F (OptionsDialogWindowOnJack, DoesNothingWhileAnAlertIsOpenButOpensOverALabel)
{
    settings().clear();
    juce::Component alert;
    alert.enterModalState (false);
    OptionsDialog::showDialog (test::programServices(), nullptr, 0);
    alert.exitModalState (0);
    EXPECT_FALSE (settings().containsKey ("audioDeviceState")) << "no dialog was built";

    // A label being edited is not in the way.
    juce::Label label;
    label.enterModalState (false);
    bool closed = false;
    juce::Timer::callAfterDelay (300, [&closed]
    {
        // Hiding the window ends its modal loop, as a page's button that closes it does.
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i));
                window != nullptr && window->getName() == "Options")
            {
                window->setVisible (false);
                closed = true;
            }
    });
    OptionsDialog::showDialog (test::programServices(), nullptr, 0);
    label.exitModalState (0);
    EXPECT_TRUE (closed);
    EXPECT_TRUE (settings().containsKey ("audioDeviceState"));
}

TEST_F (OptionsDialogWindowOnJack, CheckNowClosesTheDialogAsUsualAndThenReportsTheCheck)
{
    settings().clear();
    test::ModalAnswers answers;
    answers.then ([] (juce::Component& modal)
    {
        auto& dialog = contentOf (modal);
        dialog.showPage (OptionsDialog::generalPage);
        test::control<juce::TextButton> (*dialog.getPage (OptionsDialog::generalPage), "btnCheckForUpdates").triggerClick();
    });
    answers.then ([] (juce::Component& box) { test::ModalAnswers::clickButton (box, "OK"); });

    // Opened on another page: the General page opens its volume box for typing when it shows
    // at once, and that box would be the modal component answered first.
    OptionsDialog::showDialog (test::programServices(), nullptr, OptionsDialog::scriptingPage);
    EXPECT_TRUE (settings().containsKey ("scanPluginsOnStart")) << "the General page stored its settings on the way out";
    EXPECT_TRUE (settings().containsKey ("VXScript_AllowExternalPrograms")) << "and so did the others";

    ASSERT_TRUE (test::dispatchUntil ([&answers] { return answers.allAnswered(); }, 10000));
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Options", "Check for updates" }));
}

} // namespace
} // namespace vux
