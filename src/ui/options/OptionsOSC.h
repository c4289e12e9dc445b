#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The "OSC" page of the preferences dialog: OSC on or off, the remote client's address and
    port, the port this program listens on, whether the remote runs Lemur, and this computer's
    own addresses to configure the remote with.

    Edits stay in the controls while the dialog is open; the destructor writes the six keys
    and has the OSC server apply them. A remote address that is not a dotted quad, or a port
    outside 1..65535, is not written: the stored value stays and the user is warned. Message
    thread. */
class OptionsOSC : public juce::Component,
                   public juce::Button::Listener
{
public:
    explicit OptionsOSC (const ProgramServices& services);
    ~OptionsOSC() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The toggles only change their own state; the page reads them when it closes. */
    void buttonClicked (juce::Button*) override {}

    /** The addresses worth showing, out of the computer's IPv4 addresses in the platform's
        order: those starting "19" or "10.", else every one but 127.0.0.1; joined by ", ". */
    static juce::String describeLocalAddresses (const juce::StringArray& addresses);

    /** The computer's IPv4 addresses as dotted text, each once. */
    static juce::StringArray getLocalAddresses();

    /** The address of the help page about these options, shipped in Resources/help. */
    static juce::URL getHelpPage();

private:
    const ProgramServices services;

    // Settings imported while the dialog was open stay as imported: nothing shown here is
    // written over them on close.
    const int importCountAtOpen;

    void addLabel (juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds);
    void addEditor (juce::TextEditor& editor, const juce::String& tooltip, juce::Rectangle<int> bounds,
                    int maxLength, const juce::String& allowedCharacters);
    void addToggle (juce::ToggleButton& toggle, const juce::String& text, const juce::String& tooltip,
                    juce::Rectangle<int> bounds);
    void loadSettings();
    void storeSettings();

    juce::ToggleButton chkOSCEnabled { "chkOSCEnabled" };
    juce::TextEditor edtRemoteIP { "edtRemoteIP" };
    juce::Label lblRemoteIP { "new label" };
    juce::TextEditor edtRemoteClientPort { "edtRemoteClientPort" };
    juce::Label lblRemoteClientPort { "new label" };
    juce::TextEditor edtRackspaceListeningPort { "edtRackspaceListeningPort" };
    juce::Label lblRackspaceListeningPort { "new label" };
    juce::Label lblLemur { "new label" };
    juce::ToggleButton btnLemurStringFormatting { "btnLemurStringFormatting" };
    juce::Label lblLocalIP { "new label" };
    juce::Label labelIPAddresses { "labelIPAddresses" };
    juce::ToggleButton chkOSCPatchbay { "chkOSCPatchbay" };
    juce::ToggleButton chkAcceptAnySender { "chkAcceptAnySender" };
    juce::HyperlinkButton lnkLearnMore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsOSC)
};

} // namespace vux
