// The OSC page: what it shows, what closing stores (refusing an address or port that cannot
// be used), and the OSC server answering on the new settings once the page has closed.
#include "control/OSCTestSupport.h"
#include "support/ProgramServicesForTests.h"
#include "OptionsPageTestSupport.h"
#include "support/ModalAnswers.h"
#include "ui/options/OptionsOSC.h"

namespace vux
{
namespace
{
using test::userSettings;

template <typename ComponentType>
ComponentType& child (juce::Component& page, const juce::String& name)
{
    return test::control<ComponentType> (page, name);
}

// The loopback address is useless to another device, so it is left out and the others are joined
// in their given order. A computer with nothing but loopback, or with no address, shows an empty
// text.
TEST (OptionsOSCAddresses, OnlyTheAddressesARemoteDeviceCanReachAreShown)
{
    struct Case { juce::StringArray addresses; const char* shown; };
    const Case cases[] = {
        { { "127.0.0.1", "192.168.1.20", "10.0.0.5" }, "192.168.1.20, 10.0.0.5" },
        { { "127.0.0.1", "172.16.0.9" }, "172.16.0.9" },
        { { "127.0.0.1" }, "" },
        { {}, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (OptionsOSC::describeLocalAddresses (c.addresses), c.shown) << c.addresses.joinIntoString (",");

    // The page shows this computer's own list that way.
    OptionsOSC page (test::programServices());
    EXPECT_EQ (child<juce::Label> (page, "labelIPAddresses").getText(),
               OptionsOSC::describeLocalAddresses (OptionsOSC::getLocalAddresses()));
    // The computer's own list does contain loopback, so the comparison above really exercises the
    // filter.
    EXPECT_TRUE (OptionsOSC::getLocalAddresses().contains ("127.0.0.1"));
}

TEST (OptionsOSCPage, ShowsTheStoredValuesAndLimitsWhatCanBeTyped)
{
    // Without stored keys the page has to fall back on its defaults, which the block below checks.
    // The block also closes that first page before new values are stored.
    userSettings().clear();
    {
        OptionsOSC page (test::programServices());
        EXPECT_FALSE (child<juce::ToggleButton> (page, "chkOSCEnabled").getToggleState()) << "missing key: off";
        EXPECT_EQ (child<juce::TextEditor> (page, "edtRemoteIP").getText(), "127.0.0.1");
        EXPECT_EQ (child<juce::TextEditor> (page, "edtRemoteClientPort").getText(), "54341");
        EXPECT_EQ (child<juce::TextEditor> (page, "edtRackspaceListeningPort").getText(), "54344");
        EXPECT_FALSE (child<juce::ToggleButton> (page, "chkOSCPatchbay").isVisible());
    }

    // Set after the first page has closed, because closing stores what its fields hold and would
    // overwrite these values with the defaults.
    userSettings().setValue ("OSCEnabled", true);
    userSettings().setValue ("OSCRemoteClientIPAddress", "192.168.1.20");
    userSettings().setValue ("OSCRemoteClientListeningPort", 8000);
    userSettings().setValue ("OSCRemoteClientIsLemur", true);

    OptionsOSC page (test::programServices());
    EXPECT_TRUE (child<juce::ToggleButton> (page, "chkOSCEnabled").getToggleState());
    EXPECT_EQ (child<juce::TextEditor> (page, "edtRemoteIP").getText(), "192.168.1.20");
    EXPECT_EQ (child<juce::TextEditor> (page, "edtRemoteClientPort").getText(), "8000");
    EXPECT_TRUE (child<juce::ToggleButton> (page, "btnLemurStringFormatting").getToggleState());

    auto& port = child<juce::TextEditor> (page, "edtRackspaceListeningPort");
    port.clear();
    // Inserting at the caret passes through the editor's input filter, as typing does. The letters
    // drop out of "9a1b0c0d7e7", leaving 910077, and the limit of five cuts that to 91007.
    port.insertTextAtCaret ("9a1b0c0d7e7");
    EXPECT_EQ (port.getText(), "91007") << "digits only, at most five";

    auto& address = child<juce::TextEditor> (page, "edtRemoteIP");
    address.clear();
    // The address fills the fifteen characters exactly. The colon and the x are refused as
    // characters, the 99 because there is no room left.
    address.insertTextAtCaret ("192.168.100.200:99x");
    EXPECT_EQ (address.getText(), "192.168.100.200") << "digits and dots only, at most fifteen";
}

//==============================================================================
class OptionsOSCClosing : public test::OSCFixture
{
protected:
    /** Opens the page, lets the edit change it, and closes it. */
    void closeAfter (const std::function<void (OptionsOSC&)>& edit)
    {
        // The page is a local variable, so it closes when this method returns, and closing is what
        // stores the settings. Checks on stored values belong after the call; checks inside the
        // edit see the page still open.
        OptionsOSC page (test::programServices());
        edit (page);
    }

    static void type (OptionsOSC& page, const juce::String& editor, const juce::String& text)
    {
        // No change notification is sent. The text counts when the page closes and reads its
        // editors.
        child<juce::TextEditor> (page, editor).setText (text, false);
    }
};

TEST_F (OptionsOSCClosing, TheServerAnswersOnTheNewPortOnceThePageHasClosed)
{
    constexpr int newPort = 9100;
    // Has to come first, since the request at the end of the test is answered on behalf of the
    // current rackspace.
    ASSERT_TRUE (manager.switchToRackSpace (0, 0, false)) << "the server serves the current rackspace's commands";
    closeAfter ([&] (OptionsOSC& page)
    {
        type (page, "edtRackspaceListeningPort", juce::String (newPort));
        EXPECT_EQ (OSCServer::getInstance().getListeningPort(), listeningPort) << "nothing changes while the page is open";
    });

    EXPECT_EQ (settings().getIntValue ("OSCRackspaceListeningPort"), newPort);
    // Checked before a request is sent, so that a port already in use is reported as such and not
    // as a missing answer.
    ASSERT_TRUE (OSCServer::getInstance().isConnected()) << "port " << newPort << " could not be bound";
    EXPECT_EQ (OSCServer::getInstance().getListeningPort(), newPort);

    ASSERT_TRUE (dump.isReady());
    // The request goes to the new port and the reply is collected by the dump, which shows that
    // the server is really serving there and not merely reporting the number.
    ASSERT_TRUE (test::oscsend (newPort, { "/GetCurrentBPM" }));
    ASSERT_TRUE (test::dispatchUntil ([this] { return ! dump.getMessages().isEmpty(); }, 10000)) << "no answer";
    EXPECT_TRUE (dump.getMessages()[0].startsWith ("/CurrentBPM")) << test::lines (dump.getMessages());
}

TEST_F (OptionsOSCClosing, StoresEverySettingAsEdited)
{
    closeAfter ([&] (OptionsOSC& page)
    {
        child<juce::ToggleButton> (page, "chkOSCEnabled").setToggleState (false, juce::dontSendNotification);
        child<juce::ToggleButton> (page, "btnLemurStringFormatting").setToggleState (true, juce::dontSendNotification);
        type (page, "edtRemoteIP", "10.0.0.5");
        type (page, "edtRemoteClientPort", "8000");
        type (page, "edtRackspaceListeningPort", "8001");
    });

    // The fallback passed to each getBoolValue is the opposite of the expected value, so a key
    // that was not written fails the check instead of passing by default.
    EXPECT_FALSE (settings().getBoolValue ("OSCEnabled", true));
    EXPECT_TRUE (settings().getBoolValue ("OSCRemoteClientIsLemur", false));
    EXPECT_EQ (settings().getValue ("OSCRemoteClientIPAddress"), "10.0.0.5");
    EXPECT_EQ (settings().getIntValue ("OSCRemoteClientListeningPort"), 8000);
    EXPECT_EQ (settings().getIntValue ("OSCRackspaceListeningPort"), 8001);
    // The edit does not touch this setting. It belongs to the patchbay, whose toggle is hidden on
    // the page, and closing must store it as off.
    EXPECT_FALSE (settings().getBoolValue ("MidiInOSCPatchbayAllowed", true));
    EXPECT_FALSE (OSCServer::getInstance().isConnected()) << "OSC switched off on close";
}

TEST_F (OptionsOSCClosing, AnAddressOrPortThatCannotBeUsedKeepsTheStoredOneWithAWarning)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "the warning is a window: needs an X display (scripts/test starts Xvfb)";

    struct Case { const char* address; const char* remotePort; const char* listenPort; };
    // Each row has one unusable field: an address with too few parts, one with a part above 255,
    // an empty port, a port above 65535, port 0, and 65536, the first number past the range.
    const Case cases[] = {
        { "1.2", "8000", "8001" },
        { "999.1.1.1", "8000", "8001" },
        { "10.0.0.5", "", "8001" },
        { "10.0.0.5", "99999", "8001" },
        { "10.0.0.5", "8000", "0" },
        { "10.0.0.5", "8000", "65536" },
    };

    for (const auto& c : cases)
    {
        // The cases share one settings record, so known good values are put back and saved first;
        // otherwise a value accepted in one case would look like the kept value in the next.
        settings().setValue ("OSCRemoteClientIPAddress", "127.0.0.1");
        settings().setValue ("OSCRemoteClientListeningPort", dump.getPort());
        settings().setValue ("OSCRackspaceListeningPort", listeningPort);
        settings().saveIfNeeded();

        test::ModalAnswers answers;
        // Queued before the page closes, because closing is what brings up the warning.
        answers.then ([] (juce::Component& box) { test::ModalAnswers::clickButton (box, "OK"); });

        closeAfter ([&] (OptionsOSC& page)
        {
            // Off, so that nothing is ever sent to the address typed.
            child<juce::ToggleButton> (page, "chkOSCEnabled").setToggleState (false, juce::dontSendNotification);
            type (page, "edtRemoteIP", c.address);
            type (page, "edtRemoteClientPort", c.remotePort);
            type (page, "edtRackspaceListeningPort", c.listenPort);
        });

        const auto what = juce::String (c.address) + " " + c.remotePort + " " + c.listenPort;
        ASSERT_TRUE (test::dispatchUntil ([&answers] { return answers.allAnswered(); }, 10000)) << what;
        // Comparing the whole list of titles also shows that one close gives a single warning.
        EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ("OSC settings not changed")) << what;

        const auto addressUsable = juce::String (c.address) == "10.0.0.5";
        EXPECT_EQ (settings().getValue ("OSCRemoteClientIPAddress"), addressUsable ? "10.0.0.5" : "127.0.0.1") << what;
        EXPECT_EQ (settings().getIntValue ("OSCRemoteClientListeningPort"),
                   juce::String (c.remotePort) == "8000" ? 8000 : dump.getPort()) << what;
        EXPECT_EQ (settings().getIntValue ("OSCRackspaceListeningPort"),
                   juce::String (c.listenPort) == "8001" ? 8001 : listeningPort) << what;

        // The stored file holds the same: nothing unusable reached the disk.
        settings().reload();
        EXPECT_EQ (settings().getValue ("OSCRemoteClientIPAddress"), addressUsable ? "10.0.0.5" : "127.0.0.1") << what;
    }
}

} // namespace
} // namespace vux
