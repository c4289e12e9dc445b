/*
 * Runs the preferences dialog: it builds the pages into a tabbed component, puts a row of picture
 * buttons above it and shows the page whose button is pressed. A click goes from buttonClicked to
 * showPage, which switches the tab and lights the button. Once the constructor has run, one index
 * names the table row, the tab and the button alike, and the lookups rely on that. showDialog
 * keeps the dialog on the stack during the modal loop, so the closing work happens in the
 * destructor, where the order of the steps matters.
 */
#include "ui/options/OptionsDialog.h"

#include "app/AppSettings.h"
#include "app/EmbeddedAssets.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "app/UserDialogs.h"
#include "ui/options/OptionsAdvanced.h"
#include "ui/options/OptionsAudio.h"
#include "ui/options/OptionsGeneral.h"
#include "ui/options/OptionsMIDIMappings.h"
#include "ui/options/OptionsMidiPortManager.h"
#include "ui/options/OptionsOSC.h"
#include "ui/options/OptionsPageStyle.h"
#include "ui/options/OptionsRecording.h"
#include "ui/options/OptionsScripting.h"
#include "ui/options/OptionsSetlist.h"

namespace vux
{

namespace
{
// The tab name goes to a tab row that stays hidden, so what the user reads is buttonText and the
// tooltip. The two names may differ, as "Audio" and "Audio I/O" do.
struct PageEntry
{
    const char* tabName;
    const char* buttonName;
    const char* buttonText;
    const char* tooltip;
    const char* icon;
};

// By page index, which is also the order of the buttons from left to right.
constexpr PageEntry pageTable[OptionsDialog::numPages] = {
    { "General",              "btnGeneral",    "General",     "General preferences",  "options_general.png" },
    { "Audio",                "btnAudioMidi",  "Audio I/O",   "Audio options",        "options_audio.png" },
    { "OSC",                  "btnOSC",        "OSC",         "OSC options",          "options_osc.png" },
    { "Global MIDI Mappings", "btnGlobalMIDI", "Global MIDI", "Global MIDI Mappings", "options_global_midi.png" },
    { "Vux Recording",        "btnRecording",  "Recording",   "Recording Settings",   "options_recording.png" },
    { "Setlist Control",      "btnSetlist",    "Setlist",     "Setlist/Song options", "options_setlist.png" },
    { "Advanced",             "btnAdvanced",   "Advanced",    "Advanced Settings",    "options_advanced.png" },
    { "MIDI Ports",           "btnMidiPorts",  "Midi Ports",  "MIDIPort options",     "options_midi_ports.png" },
    { "Scripting",            "btnScripting",  "Scripting",   "Scripting options",    "options_scripting.png" },
};

// The pages are built in this order (the recording page second, moved to its place after).
// What a page's constructor does at once, it therefore does in this order too.
constexpr int buildOrder[OptionsDialog::numPages] = {
    OptionsDialog::generalPage,   OptionsDialog::recordingPage, OptionsDialog::audioPage,
    OptionsDialog::oscPage,       OptionsDialog::globalMidiPage, OptionsDialog::setlistPage,
    OptionsDialog::advancedPage,  OptionsDialog::midiPortsPage, OptionsDialog::scriptingPage
};

// The buttons end at 5 + 48 = 53 and the line drawn by paint covers rows 60 and 61, so both fit in
// these 64 pixels.
constexpr int buttonStripHeight = 64;

juce::Colour getTabColour (int pageIndex)
{
    // The opaque grey fills the content area behind the two list pages; the others paint
    // over a transparent one.
    const bool opaque = pageIndex == OptionsDialog::setlistPage || pageIndex == OptionsDialog::midiPortsPage;
    return juce::Colour (opaque ? 0xffd3d3d3 : 0x00d3d3d3);
}
} // namespace

//==============================================================================
OptionsDialog::OptionsDialog (const ProgramServices& programServices)
    : OptionsDialog (programServices, [programServices] (int pageIndex) { return createPage (programServices, pageIndex); })
{
}

OptionsDialog::OptionsDialog (const ProgramServices& programServices, const PageFactory& makePage)
    : services (programServices),
      importCountAtOpen (services.settings.getSettingsImportCount())
{
    // The audio device watcher leaves device changes alone while a dialog with this name is open.
    setName ("OptionsDialog");

    pnlButtons = std::make_unique<juce::Component> ("pnlButtons");
    addAndMakeVisible (*pnlButtons);

    tabbedComponent = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    addAndMakeVisible (*tabbedComponent);
    tabbedComponent->setTabBarDepth (37);

    addPages (makePage);
    tabbedComponent->getTabbedButtonBar().setCurrentTabIndex (0, true);
    // The build order leaves recording at tab 1 and audio, OSC and global MIDI at 2 to 4. Moving
    // tab 1 to index 4 shifts those three to 1 to 3, so from here on each tab index equals its
    // Page value. A change to buildOrder needs a matching change here.
    tabbedComponent->moveTab (1, recordingPage, false);
    tabbedComponent->setTabBarDepth (0);

    createButtons();
    // Setting the size calls resized, which uses the button panel and the tabbed component, so it
    // has to wait until both exist.
    setSize (610, 400);
}

OptionsDialog::~OptionsDialog()
{
    // The Audio page goes first: it gives the audio device back before its state is stored.
    tabbedComponent->removeTab (audioPage);

    if (services.settings.getSettingsImportCount() == importCountAtOpen)
    {
        auto& settings = *services.settings.userSettings;
        // createStateXml returns null when the manager has no explicit set-up to save; an empty
        // string then replaces the state stored before.
        const auto state = services.globals.getAudioDeviceManager().createStateXml();
        settings.setValue ("audioDeviceState", state != nullptr ? state->toString (juce::XmlElement::TextFormat().singleLine()) : juce::String());
        settings.saveIfNeeded();
    }

    // The tabbed component deletes the remaining pages from the last tab to the first, each
    // storing what it keeps until closing.
    pnlButtons.reset();
    tabbedComponent.reset();

    // Sent after the last page is gone, so a listener that reads the settings finds what the pages
    // wrote while closing.
    services.globals.getActionBroadcaster().sendActionMessage (MSG_RACK_SPACE_CHANGED);

    for (auto& button : buttons)
        button.reset();
}

void OptionsDialog::addPages (const PageFactory& makePage)
{
    for (const auto pageIndex : buildOrder)
    {
        auto page = makePage (pageIndex);

        // A factory may return null. A blank page then takes the slot, so later tabs keep their
        // positions and the move in the constructor still hits the recording page.
        if (page == nullptr)
            page = std::make_unique<juce::Component>();

        // The last argument makes the tabbed component own the page and delete it with its tab,
        // which is why removeTab in the destructor is enough to close the Audio page.
        tabbedComponent->addTab (getTabName (pageIndex), getTabColour (pageIndex), page.release(), true);
    }
}

void OptionsDialog::createButtons()
{
    for (int i = 0; i < numPages; ++i)
    {
        const auto& entry = pageTable[i];
        auto button = std::make_unique<juce::DrawableButton> (entry.buttonName, juce::DrawableButton::ImageAboveTextLabel);
        pnlButtons->addAndMakeVisible (*button);
        button->setTooltip (entry.tooltip);
        button->setButtonText (entry.buttonText);

        juce::DrawableImage icon;
        icon.setImage (EmbeddedAssets::getImage (entry.icon));
        // setImages keeps its own copy of the drawable, so the local icon may end with this pass
        // of the loop. The one image serves every button state.
        button->setImages (&icon);

        button->addListener (this);
        // Each button is 64 wide and starts 68 after the one before, a gap of 4: button 2 starts
        // at 5 + 136 = 141.
        button->setBounds (5 + 68 * i, 5, 64, 48);
        // In a shared group, lighting one button turns the others off; showPage relies on this and
        // does not clear the old one itself.
        button->setRadioGroupId (1);
        buttons[(size_t) i] = std::move (button);
    }
}

//==============================================================================
void OptionsDialog::paint (juce::Graphics& g)
{
    // The line lies inside the area of pnlButtons but still shows, since a plain component paints
    // nothing over its parent.
    g.setColour (juce::Colour (0x81ffffff));
    g.fillRect (0, 60, getWidth(), 2);
}

void OptionsDialog::resized()
{
    pnlButtons->setBounds (0, 0, getWidth(), buttonStripHeight);
    tabbedComponent->setBounds (0, buttonStripHeight, getWidth(), getHeight() - buttonStripHeight);
}

void OptionsDialog::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < numPages; ++i)
        if (buttons[(size_t) i].get() == button)
            showPage (i);
}

void OptionsDialog::showPage (int pageIndex)
{
    if (! juce::isPositiveAndBelow (pageIndex, (int) numPages))
        return;

    tabbedComponent->getTabbedButtonBar().setCurrentTabIndex (pageIndex, true);
    // A click does not change the toggle state by itself, so the button is lit here, for clicks
    // and for showDialog alike. With a notification the button would report a click and lead back
    // into this method.
    buttons[(size_t) pageIndex]->setToggleState (true, juce::dontSendNotification);
}

int OptionsDialog::getCurrentPage() const
{
    return tabbedComponent->getCurrentTabIndex();
}

juce::Component* OptionsDialog::getPage (int pageIndex) const
{
    return tabbedComponent->getTabContentComponent (pageIndex);
}

juce::DrawableButton* OptionsDialog::getButton (int pageIndex) const
{
    return juce::isPositiveAndBelow (pageIndex, (int) numPages) ? buttons[(size_t) pageIndex].get() : nullptr;
}

const char* OptionsDialog::getTabName (int pageIndex)
{
    return juce::isPositiveAndBelow (pageIndex, (int) numPages) ? pageTable[pageIndex].tabName : "";
}

//==============================================================================
void OptionsDialog::showDialog (const ProgramServices& services, juce::Component* componentToCentreAround, int tabIndex)
{
    // Only one can be open, and never over an alert.
    if (isModalDialogOpen())
        return;

    // runModal returns after the window has closed, and leaving this function then destroys the
    // dialog, which stores the settings. setNonOwned below keeps the window from deleting it as
    // well.
    OptionsDialog dialog (services);
    dialog.setSize (dialog.getWidth(), 650);
    dialog.showPage (tabIndex);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Options";
    options.dialogBackgroundColour = OptionsPageStyle::getBackgroundColour();
    options.content.setNonOwned (&dialog);
    options.componentToCentreAround = componentToCentreAround;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.runModal();
}

//==============================================================================
std::unique_ptr<juce::Component> OptionsDialog::createPage (const ProgramServices& services, int pageIndex)
{
    // An unknown index yields a blank component, so callers need no null test.
    switch (pageIndex)
    {
        case generalPage:     return std::make_unique<OptionsGeneral> (services);
        case audioPage:       return std::make_unique<OptionsAudio> (services);
        case oscPage:         return std::make_unique<OptionsOSC> (services);
        case globalMidiPage:  return std::make_unique<OptionsMIDIMappings> (services);
        case recordingPage:   return std::make_unique<OptionsRecording> (services, true);
        case setlistPage:     return std::make_unique<OptionsSetlist> (services);
        case advancedPage:    return std::make_unique<OptionsAdvanced> (services);
        case midiPortsPage:   return std::make_unique<OptionsMidiPortManager> (services);
        case scriptingPage:   return std::make_unique<OptionsScripting> (services.settings);
        default:              return std::make_unique<juce::Component>();
    }
}

} // namespace vux
