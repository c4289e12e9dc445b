/*
 * Edits the OSC settings in plain controls that are filled once on opening and written back only
 * in the destructor. The constructor builds the controls, loads the stored values over their
 * initial ones and then shows this computer's addresses. On closing, storeSettings() checks the
 * address and both ports, keeps the stored value for each one it refuses and reports the refusals
 * together. The OSC server is told to apply the settings after that, so the order of store and
 * apply matters.
 */
#include "ui/options/OptionsOSC.h"

#include "app/AppSettings.h"
#include "osc/OSCAddressValidation.h"
#include "osc/OSCServer.h"
#include "ui/options/OptionsPageStyle.h"

namespace vux
{

namespace
{
// These defaults serve both as the values shown when a key is missing and as the "kept" values
// named in the refusal message, so the two always agree.
constexpr int defaultRemotePort = 54341;
constexpr int defaultListeningPort = 54344;
const juce::String defaultRemoteIP ("127.0.0.1");

/** The port a field's digits give, or 0 when they give none. */
int portFromText (const juce::String& text)
{
    // Reads only the leading digits: "8000x" gives 8000, while "" or "x8000" gives 0, which
    // isValidPort() then refuses. The editors limit typing to five digits, far below the range of
    // an int.
    return text.initialSectionContainingOnly ("0123456789").getIntValue();
}

bool isValidPort (int port)
{
    // Five digits can still spell 99999, so the editor's length limit does not replace this check.
    // Zero is refused too, which covers an empty field.
    return port >= 1 && port <= 65535;
}

bool isDottedQuad (const juce::String& text)
{
    return ! text.containsChar (':') && validateIPAddressAndPort (text, false);
}
} // namespace

OptionsOSC::OptionsOSC (const ProgramServices& programServices)
    : services (programServices),
      importCountAtOpen (services.settings.getSettingsImportCount()),
      lnkLearnMore ("Learn more...", getHelpPage())
{
    // The toggle states and texts set while building are placeholders; loadSettings() below
    // replaces those that have a stored value.
    addToggle (chkOSCEnabled, "Enable OSC", "Enable OSC", { 8, 8, 152, 24 });
    chkOSCEnabled.setToggleState (true, juce::dontSendNotification);

    addEditor (edtRemoteIP, "IP address of your remote OSC device", { 224, 48, 96, 24 }, 15, "1234567890.");
    edtRemoteIP.setText (defaultRemoteIP, false);
    addLabel (lblRemoteIP, "Remote client IP address:", { 8, 48, 208, 24 });
    addEditor (edtRemoteClientPort, "Port of your remote OSC device", { 224, 80, 96, 24 }, 5, "1234567890");
    addLabel (lblRemoteClientPort, "Remote client port:", { 8, 80, 208, 24 });
    addEditor (edtRackspaceListeningPort, "Configure your remote device to use this port to connect to Vuxstage",
               { 224, 161, 96, 24 }, 5, "1234567890");
    addLabel (lblRackspaceListeningPort, "Vuxstage listening port:", { 8, 161, 208, 24 });
    addLabel (lblLemur, "Lemur", { 8, 201, 208, 24 });
    lblLemur.setTooltip ("Lemur augmented OSC messages");
    addToggle (btnLemurStringFormatting, {}, "Check this if your remote OSC device is running Lemur", { 223, 199, 40, 24 });
    addLabel (lblLocalIP, "Vuxstage IP address:", { 8, 134, 208, 24 });

    addAndMakeVisible (labelIPAddresses);
    labelIPAddresses.setText (defaultRemoteIP, juce::dontSendNotification);
    labelIPAddresses.setTooltip ("Configure your remote device to use this IP address to connect to Vuxstage");
    // Bottom justification keeps a single line of addresses level with the caption on its left,
    // which spans 134 to 158, and leaves the space above for a second line.
    OptionsPageStyle::styleLabel (labelIPAddresses, juce::Justification::bottomLeft);

    addToggle (chkOSCPatchbay, "Enable MidiIn OSC Patchbay", "Enable MidiIn OSC Patchbay support", { 8, 248, 216, 24 });
    chkOSCPatchbay.setToggleState (true, juce::dontSendNotification);

    addToggle (chkAcceptAnySender, "Accept OSC from any sender",
               "Off: with a remote client on another machine, only this machine and the remote client's address "
               "may send OSC to Vuxstage. On: anybody on the network may.", { 8, 280, 320, 24 });

    addAndMakeVisible (lnkLearnMore);
    lnkLearnMore.setTooltip ("More information about OSC options");
    lnkLearnMore.setBounds (400, 512, 128, 24);

    // Must run after the controls have been set up, since the initial values given above would
    // otherwise overwrite the stored ones.
    loadSettings();
    labelIPAddresses.setText (describeLocalAddresses (getLocalAddresses()), juce::dontSendNotification);

    // The MIDI In blocks' OSC patchbay stays off: the switch is kept hidden and stored off.
    chkOSCPatchbay.setToggleState (false, juce::dontSendNotification);
    // loadSettings() does not read this switch, so the false set just above is what
    // storeSettings() writes on every store.
    chkOSCPatchbay.setVisible (false);

    // Triggers resized(), which gives labelIPAddresses its bounds; the other controls got theirs
    // while being added.
    setSize (550, 600);
}

OptionsOSC::~OptionsOSC()
{
    // The controls still hold the values from before an import, so storing them then would undo
    // it. An equal count means no import happened since the page opened. The member controls are
    // still alive here, as they are destroyed only after this body.
    if (services.settings.getSettingsImportCount() == importCountAtOpen)
        storeSettings();

    // Runs in both cases: after a store the server gets the edited values, after an import the
    // imported ones.
    services.osc.applySettings();
}

void OptionsOSC::addLabel (juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds)
{
    addAndMakeVisible (label);
    label.setText (text, juce::dontSendNotification);
    OptionsPageStyle::styleLabel (label, juce::Justification::centredRight);
    label.setBounds (bounds);
}

void OptionsOSC::addEditor (juce::TextEditor& editor, const juce::String& tooltip, juce::Rectangle<int> bounds,
                            int maxLength, const juce::String& allowedCharacters)
{
    addAndMakeVisible (editor);
    editor.setTooltip (tooltip);
    editor.setMultiLine (false);
    editor.setReturnKeyStartsNewLine (false);
    editor.setReadOnly (false);
    editor.setScrollbarsShown (true);
    editor.setCaretVisible (true);
    editor.setPopupMenuEnabled (true);
    editor.setInputRestrictions (maxLength, allowedCharacters);
    editor.setBounds (bounds);
}

void OptionsOSC::addToggle (juce::ToggleButton& toggle, const juce::String& text, const juce::String& tooltip,
                            juce::Rectangle<int> bounds)
{
    addAndMakeVisible (toggle);
    toggle.setTooltip (tooltip);
    toggle.setButtonText (text);
    // The listener's buttonClicked() does nothing, so a click changes just the toggle until the
    // page closes.
    toggle.addListener (this);
    toggle.setBounds (bounds);
}

void OptionsOSC::loadSettings()
{
    const auto& settings = *services.settings.userSettings;
    chkOSCEnabled.setToggleState (settings.getBoolValue ("OSCEnabled", false), juce::dontSendNotification);
    // The false keeps the editor from sending a change message for text that the user did not
    // type.
    edtRemoteIP.setText (settings.getValue ("OSCRemoteClientIPAddress", defaultRemoteIP), false);
    edtRemoteClientPort.setText (juce::String (settings.getIntValue ("OSCRemoteClientListeningPort", defaultRemotePort)), false);
    edtRackspaceListeningPort.setText (juce::String (settings.getIntValue ("OSCRackspaceListeningPort", defaultListeningPort)), false);
    btnLemurStringFormatting.setToggleState (settings.getBoolValue ("OSCRemoteClientIsLemur", false), juce::dontSendNotification);
    chkAcceptAnySender.setToggleState (settings.getBoolValue ("OSCAcceptAnySender", false), juce::dontSendNotification);
}

void OptionsOSC::storeSettings()
{
    auto& appSettings = services.settings;
    auto& settings = *appSettings.userSettings;
    // Collects a line for each refused field, so that several bad entries give one message box
    // instead of a stack of them.
    juce::StringArray refused;

    settings.setValue ("OSCEnabled", chkOSCEnabled.getToggleState());
    settings.saveIfNeeded();
    settings.setValue ("MidiInOSCPatchbayAllowed", chkOSCPatchbay.getToggleState());
    settings.saveIfNeeded();

    const auto remoteIP = edtRemoteIP.getText();

    // Each field is judged alone: a bad address does not stop valid ports from being stored.
    if (isDottedQuad (remoteIP))
    {
        settings.setValue ("OSCRemoteClientIPAddress", remoteIP);
        settings.saveIfNeeded();
    }
    else
    {
        refused.add ("The remote client IP address \"" + remoteIP + "\" is not of the form a.b.c.d; \""
                     + settings.getValue ("OSCRemoteClientIPAddress", defaultRemoteIP) + "\" is kept.");
    }

    // For example "70000" parses to 70000, fails the range check and leaves the stored port as it
    // was; an emptied field is reported as port 0.
    const auto remotePort = portFromText (edtRemoteClientPort.getText());

    if (isValidPort (remotePort))
        appSettings.setOSCRemoteClientListeningPort (remotePort);
    else
        refused.add ("The remote client port " + juce::String (remotePort) + " is not between 1 and 65535; "
                     + juce::String (settings.getIntValue ("OSCRemoteClientListeningPort", defaultRemotePort)) + " is kept.");

    const auto listeningPort = portFromText (edtRackspaceListeningPort.getText());

    if (isValidPort (listeningPort))
    {
        settings.setValue ("OSCRackspaceListeningPort", listeningPort);
        settings.saveIfNeeded();
    }
    else
    {
        refused.add ("The listening port " + juce::String (listeningPort) + " is not between 1 and 65535; "
                     + juce::String (settings.getIntValue ("OSCRackspaceListeningPort", defaultListeningPort)) + " is kept.");
    }

    settings.setValue ("OSCRemoteClientIsLemur", btnLemurStringFormatting.getToggleState());
    settings.saveIfNeeded();
    settings.setValue ("OSCAcceptAnySender", chkAcceptAnySender.getToggleState());
    settings.saveIfNeeded();

    // The box has to be asynchronous because this runs inside the page's destructor. It receives
    // finished strings and needs nothing from the page afterwards.
    if (! refused.isEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "OSC settings not changed",
                                                refused.joinIntoString ("\n"));
}

void OptionsOSC::paint (juce::Graphics& g)
{
    g.fillAll (OptionsPageStyle::getBackgroundColour());
}

void OptionsOSC::resized()
{
    // The width follows the page: at 550 pixels it is 312, which leaves 14 pixels free on the
    // right.
    labelIPAddresses.setBounds (224, 107, getWidth() - 238, 48);
}

//==============================================================================
juce::String OptionsOSC::describeLocalAddresses (const juce::StringArray& addresses)
{
    juce::StringArray chosen;

    for (const auto& address : addresses)
        if (address.startsWith ("19") || address.startsWith ("10."))
            chosen.add (address);

    if (chosen.isEmpty())
        for (const auto& address : addresses)
            if (address != "127.0.0.1")
                chosen.add (address);

    return chosen.joinIntoString (", ");
}

juce::StringArray OptionsOSC::getLocalAddresses()
{
    juce::StringArray addresses;

    // The false leaves IPv6 out. Duplicates are dropped by their text, and the first occurrence
    // keeps its place in the order.
    for (const auto& address : juce::IPAddress::getAllAddresses (false))
        addresses.addIfNotAlreadyThere (address.toString());

    return addresses;
}

juce::URL OptionsOSC::getHelpPage()
{
    // Static, so the constructor can call it in its initialiser list while the page is still being
    // built.
    return OptionsPageStyle::getHelpPage ("osc-options.html");
}

} // namespace vux
