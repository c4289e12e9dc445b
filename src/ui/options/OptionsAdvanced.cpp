/*
 * Builds the Advanced page from controls with fixed bounds and moves values between them and the
 * settings. The constructor loads the toggles and the slider without notifying anyone; the
 * destructor writes them back and has the show update its loading only if the predictive loading
 * values changed. The buttons and the engine box act from their callbacks instead. An import
 * replaces the settings beneath the open page, so the destructor compares the import count with
 * the one taken at construction and, if it differs, writes nothing.
 */
#include "ui/options/OptionsAdvanced.h"

#include "app/AppSettings.h"
#include "app/FileChoosers.h"
#include "app/Globals.h"
#include "app/GuardedXmlReader.h"
#include "app/ModifierKeyState.h"
#include "app/PlatformText.h"
#include "app/UserDialogs.h"
#include "midi/RigManager.h"
#include "document/RackSpaceManager.h"
#include "document/Preset.h"
#include "document/RackSpace.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistManager.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/options/MainWindowOptions.h"
#include "ui/options/OptionsPageLook.h"
#include "ui/options/OptionsPageStyle.h"

namespace vux
{

namespace
{
constexpr const char* sliderTooltip = "Maximum number of simultaneously loaded rackspaces. In Setlist mode this number may "
                                      "not be exact and will always load all rackspaces needed for a song!";

/** The help page about these options, shipped beside the executable. */
juce::URL getHelpPage()
{
    return OptionsPageStyle::getHelpPage ("advanced-options.html");
}

// This helper and the two below add a fixed position to what OptionsPageLook makes. The bounds are
// in page coordinates, within the 580 by 600 set at the end of the constructor. The name is the
// one findControl() searches for.
std::unique_ptr<juce::ToggleButton> placedToggle (const juce::String& name, const juce::String& text, const juce::String& tooltip,
                                                  juce::Rectangle<int> bounds)
{
    auto toggle = OptionsPageLook::makeToggle (name, text, tooltip);
    toggle->setBounds (bounds);
    return toggle;
}

std::unique_ptr<juce::Label> placedLabel (const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds,
                                          juce::Justification justification = juce::Justification::centredLeft)
{
    auto label = OptionsPageLook::makeLabel (name, text);
    label->setJustificationType (justification);
    label->setBounds (bounds);
    return label;
}

std::unique_ptr<juce::TextButton> placedTextButton (const juce::String& name, const juce::String& text, const juce::String& tooltip,
                                                    juce::Rectangle<int> bounds)
{
    auto button = OptionsPageLook::makeTextButton (name, text, tooltip);
    button->setBounds (bounds);
    return button;
}
} // namespace

//==============================================================================
OptionsAdvanced::OptionsAdvanced (const ProgramServices& programServices)
    : services (programServices),
      importCountAtOpen (services.settings.getSettingsImportCount())
{
    tglMultiInstance = placedToggle ("tglMultiInstance", "Enable multi-instance support",
                                   "Enable to use multi-instance support. Menu items will be available in File menu.", { 8, 8, 464, 24 });
    tglDynamicLoading = placedToggle ("tglDynamicLoading", "Predictive loading", {}, { 8, 40, 152, 24 });

    sliderMaxDynamicRackspaces = std::make_unique<juce::Slider> ("sliderMaxDynamicRackspaces");
    sliderMaxDynamicRackspaces->setTooltip ("Maximum number of simultaneously loaded rackspaces");
    sliderMaxDynamicRackspaces->setSliderStyle (juce::Slider::IncDecButtons);
    sliderMaxDynamicRackspaces->setTextBoxStyle (juce::Slider::TextBoxLeft, true, 40, 20);
    sliderMaxDynamicRackspaces->setBounds (304, 40, 95, 24);

    lblMaxRackspaces = placedLabel ("new label", "| Max loaded rackspaces", { 152, 40, 150, 24 }, juce::Justification::centredRight);

    lnkLearnMore = std::make_unique<juce::HyperlinkButton> ("Learn more...", getHelpPage());
    lnkLearnMore->setTooltip (getHelpPage().toString (false));
    lnkLearnMore->setBounds (368, 496, 128, 24);

    cbGraphicEngines = std::make_unique<juce::ComboBox> ("cbGraphicEngines");
    cbGraphicEngines->setEditableText (false);
    cbGraphicEngines->setTextWhenNoChoicesAvailable ("(no choices)");
    cbGraphicEngines->setTooltip ("Selecting a different engine may improve  graphics performance on your system");
    cbGraphicEngines->setBounds (8, 128, 320, 24);

    lblGraphicsEngine = placedLabel ("lblGraphicsEngine", "Graphics engine (experimental)", { 8, 96, 544, 24 });
    btnImportOptions = placedTextButton ("btnImportOptions", "Import...",
                                       "Import global and setlist MIDI commands and Rig Manager setups from file", { 16, 360, 112, 24 });
    btnExportOptions = placedTextButton ("btnExportOptions", "Export...",
                                       "Export global and setlist MIDI commands and Rig Manager setups to file", { 16, 328, 112, 24 });
    lblManageSettings = placedLabel ("new label", "Manage settings", { 16, 296, 312, 24 });
    btnCreateSetListFromRackspaces = placedTextButton ("btnCreateSetListFromRackspaces", "Create setlist from rackspaces",
        "Create a new setlist from the rackspaces in your vuxfile\n(Legacy use only and unsupported)", { 280, 360, 224, 24 });
    tglDoNotSendCrashReports = placedToggle ("tglDoNotSendCrashReports", "Do not send error reports (restart VX to apply)",
        "Do no attempt to catch and send errors to the Vuxstage development team (not recommended)", { 8, 168, 352, 24 });

    // The order here is the child order, which decides what findControl() returns when names
    // repeat. addAndMakeVisible() also switches visibility on, so the setVisible() calls that hide
    // or show single controls have to stay below this loop.
    for (auto* c : std::initializer_list<juce::Component*> {
             tglMultiInstance.get(), tglDynamicLoading.get(), sliderMaxDynamicRackspaces.get(), lblMaxRackspaces.get(),
             lnkLearnMore.get(), cbGraphicEngines.get(), lblGraphicsEngine.get(), btnImportOptions.get(), btnExportOptions.get(),
             lblManageSettings.get(), btnCreateSetListFromRackspaces.get(), tglDoNotSendCrashReports.get() })
        addAndMakeVisible (c);

    // The link is left out because a HyperlinkButton opens its address by itself.
    for (auto* button : std::initializer_list<juce::Button*> {
             tglMultiInstance.get(), tglDynamicLoading.get(), btnImportOptions.get(), btnExportOptions.get(),
             btnCreateSetListFromRackspaces.get(), tglDoNotSendCrashReports.get() })
        button->addListener (this);

    sliderMaxDynamicRackspaces->addListener (this);
    cbGraphicEngines->addListener (this);

    // The listeners are already attached, so the values are set without notification. Otherwise a
    // stored "dynamicLoading" of true would bring up the predictive loading warning each time the
    // page opens.
    tglMultiInstance->setToggleState (settings().getBoolValue ("enableMultiInstance", false), juce::dontSendNotification);
    tglDynamicLoading->setToggleState (settings().getBoolValue ("dynamicLoading", false), juce::dontSendNotification);

    // Values snap to 3, 5, 7 ... 49 and are held to 50: a stored 8 shows as 9, a stored 60 as 50.
    sliderMaxDynamicRackspaces->setRange (3.0, 50.0, 2.0);
    // The default of 7 is used again by the destructor's comparison; the two have to stay equal,
    // or a missing key would look like a change.
    sliderMaxDynamicRackspaces->setValue (settings().getIntValue ("dynamicMaxRackspaces", 7), juce::dontSendNotification);

    // Only hidden: the toggle keeps the value loaded above, so the destructor writes that same
    // value back.
    if (! services.globals.isDefaultInstance())
        tglMultiInstance->setVisible (false);

    cbGraphicEngines->clear (juce::dontSendNotification);

    // Without a main window the engine box stays empty, and comboBoxChanged() does nothing either.
    if (auto* window = MainWindowOptions::find (services.globals))
    {
        // Item IDs start at 1 because a ComboBox reserves 0 for "nothing selected". The window is
        // always addressed by index, so the first engine has ID 1 but index 0.
        cbGraphicEngines->addItemList (window->getRenderingEngines(), 1);
        // Silent, or opening the page would ask the user to confirm the engine that is already
        // running.
        cbGraphicEngines->setSelectedItemIndex (window->getActiveRenderingEngine(), juce::dontSendNotification);
    }

    // Replaces the shorter tooltip given to the slider when it was made.
    sliderMaxDynamicRackspaces->setTooltip (sliderTooltip);
    tglDoNotSendCrashReports->setToggleState (false, juce::dontSendNotification);
    tglDoNotSendCrashReports->setVisible (false);
    btnCreateSetListFromRackspaces->setVisible (isShiftKeyDown());

    setSize (580, 600);
}

OptionsAdvanced::~OptionsAdvanced()
{
    // Settings imported while the page was open stay as imported.
    if (services.settings.getSettingsImportCount() != importCountAtOpen)
        return;

    auto& user = settings();
    auto& appSettings = services.settings;
    // The controls are read here, while they still exist: the members are destroyed after this
    // body has run.
    const auto maxRackspaces = (int) sliderMaxDynamicRackspaces->getValue();
    const auto dynamicLoading = tglDynamicLoading->getToggleState();

    user.setValue ("enableMultiInstance", tglMultiInstance->getToggleState());
    appSettings.saveIfNeeded();

    // Has to be worked out before the two values are overwritten below, as it compares the stored
    // ones with the controls. The slider's snapping counts too: a stored 8 is shown as 9, so
    // closing an untouched page stores 9 and updates the loading.
    const auto reload = user.getIntValue ("dynamicMaxRackspaces", 7) != maxRackspaces
                        || user.getBoolValue ("dynamicLoading", false) != dynamicLoading;

    user.setValue ("dynamicMaxRackspaces", maxRackspaces);
    appSettings.saveIfNeeded();
    user.setValue ("dynamicLoading", dynamicLoading);
    appSettings.saveIfNeeded();
    user.setValue ("noCrashRep", tglDoNotSendCrashReports->getToggleState());
    appSettings.saveIfNeeded();

    // Runs after both values are stored and saved, so that the show can find the new ones in the
    // settings.
    if (reload)
        services.show.updateDynamicLoading();
}

// Dereferences userSettings without a check, so the settings file has to be open from the page's
// construction until its destructor has finished.
juce::PropertiesFile& OptionsAdvanced::settings() const
{
    return *services.settings.userSettings;
}

//==============================================================================
void OptionsAdvanced::paint (juce::Graphics& g)
{
    OptionsPageLook::fillBackground (g, *this);

    // The lines fall in the gaps between the groups of controls: 74 lies between the loading row,
    // which ends at 64, and the engine label at 96; 281 lies above "Manage settings" at 296; 401
    // lies below the buttons, which end at 384. Moving a group means moving its line.
    for (auto y : { 74, 281, 401 })
        OptionsPageLook::drawSeparator (g, -1, y, getWidth());
}

// Searches direct children only, by exact name, and finds hidden ones as well. Two labels are
// named "new label"; the search returns the one added first, the label beside the slider.
juce::Component* OptionsAdvanced::findControl (const juce::String& name) const
{
    for (auto* child : getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}

//==============================================================================
void OptionsAdvanced::buttonClicked (juce::Button* button)
{
    if (button == tglDynamicLoading.get())
    {
        // The toggle already has its new state when the click arrives, so the warning comes on
        // switching on, not on switching off. Nothing is stored yet; that is left to the
        // destructor.
        if (button->getToggleState())
            OptionsPageLook::showWarning ("Warning!",
                "Predictive loading reduces RAM and CPU requirements by only loading the selected rackspace and the next "
                "few rackspaces. Please refer to the documentation for a detailed explanation and to determine whether it "
                "is appropriate for your particular usage.");
    }
    else if (button == btnExportOptions.get())
    {
        const auto file = FileChoosers::chooseFileToSave ("Please type in the file name you want to use...",
                                                          FileChoosers::getDocumentsFolder(), fileFilter);

        // A cancelled chooser gives a file with an empty path.
        if (file.getFullPathName().isNotEmpty())
            exportSettingsTo (file);
    }
    else if (button == btnImportOptions.get())
    {
        const auto file = FileChoosers::chooseFileToOpen ("Please select the file you want to use...",
                                                          FileChoosers::getDocumentsFolder(), fileFilter);

        // A cancelled chooser, a missing file and an empty one all end here silently, before the
        // user is asked to confirm the overwriting.
        if (file.getFullPathName().isEmpty() || ! file.existsAsFile() || file.getSize() < 1)
            return;

        if (askOkCancel ("Are you sure you want to import your Vuxstage settings?\nWARNING: ALL CURRENT SETTINGS WILL BE OVERWRITTEN!",
                         "Are you sure?", "OK", "Cancel", false))
            importSettingsFrom (file);
    }
    else if (button == btnCreateSetListFromRackspaces.get())
    {
        createSetlistFromRackspaces();
    }
}

void OptionsAdvanced::sliderValueChanged (juce::Slider* slider)
{
    if (slider == sliderMaxDynamicRackspaces.get())
        OptionsPageLook::openValueBoxAfterKeyChange (*slider);
}

juce::String OptionsAdvanced::makeRenderingEngineWarning()
{
    // Start-up goes back to the default engine while this key is held.
    const auto resetKey = PlatformText::describeModifierKey (juce::ModifierKeys::ctrlModifier);
    return "Using a different graphics rendering engine may speed up the user interface.\n"
           "However, if your sytem does not fully support the selected engine, VX could crash or you may see a black screen.\n"
           "If this happens - you can restart VX while holding the " + resetKey + " key down to revert to the default graphics engine.\n\n"
           "Are you sure you want to switch to the selected graphics engine?";
}

// The box already shows the new choice when this is called. After a refusal it is put back to the
// engine in use, without notification, since a notified change would come back here and ask again.
void OptionsAdvanced::comboBoxChanged (juce::ComboBox* box)
{
    auto* window = MainWindowOptions::find (services.globals);

    if (box != cbGraphicEngines.get() || window == nullptr)
        return;

    if (askOkCancel (makeRenderingEngineWarning(),
                     "Are you sure?", "OK", "Cancel", false))
        window->setRenderingEngine (box->getSelectedItemIndex());
    else
        box->setSelectedItemIndex (window->getActiveRenderingEngine(), juce::dontSendNotification);
}

//==============================================================================
bool OptionsAdvanced::exportSettingsTo (const juce::File& destination)
{
    auto& appSettings = services.settings;
    // The copy is made from the file on disk, so values still waiting in memory are written out
    // first. Changes to the toggles and the slider on the open page are not among them, as those
    // reach the settings only in the destructor.
    appSettings.saveIfNeeded();
    const auto source = appSettings.userSettings->getFile();

    if (! source.copyFileTo (destination))
    {
        OptionsPageLook::showWarning ("Export failed",
                                      "Your settings could not be exported to: " + destination.getFullPathName());
        return false;
    }

    OptionsPageLook::showInfo ("Saved", "Your settings have been exported to: " + destination.getFullPathName());
    return true;
}

bool OptionsAdvanced::importSettingsFrom (const juce::File& source)
{
    // An empty error text means success. The rig setups are then read from the settings just
    // imported, not from the source file; if "rig_setup" yields no XML, the rig manager is left as
    // it is. On failure the dialog stays open, so the user can choose another file.
    auto& appSettings = services.settings;
    const auto error = appSettings.importSettingsFile (source);

    if (error.isNotEmpty())
    {
        OptionsPageLook::showWarning ("Import failed", error);
        return false;
    }

    // The imported rig setups apply at once; everything else at the next start.
    if (const auto rigs = GuardedXmlReader::parseText (appSettings.userSettings->getValue ("rig_setup")))
        services.globals.getRigManager().restoreFromXml (*rigs);

    OptionsPageLook::showInfo ("Imported!", "Please restart Vuxstage for changes to take effect!");
    closeDialog();
    return true;
}

// Hides the window instead of deleting it, because the callers are methods of this page and still
// have to return. A page that sits in no DialogWindow is left as it is.
void OptionsAdvanced::closeDialog()
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->setVisible (false);
}

// Turns each rackspace into a song and each of its variations into a part that refers back to them
// by index. The setlist view and the closing of the dialog follow whether or not any song was
// made.
void OptionsAdvanced::createSetlistFromRackspaces()
{
    auto& show = services.show;
    auto* setlist = services.setlists.createSetlist ("New setlist");

    for (int index = 0; index < show.getNumRackSpaces(); ++index)
    {
        auto* rackspace = show.getRackSpace (index);

        // A missing rackspace is skipped without renumbering the rest, so index remains the
        // position in the show that the parts must store.
        if (rackspace == nullptr || setlist == nullptr)
            continue;

        auto* song = setlist->createSong (rackspace->getName());

        // Strips the new song until removeCurrentPart() reports that it removed nothing. One part
        // is expected to remain, and it goes at the end, once others exist.
        while (song->removeCurrentPart()) {}

        const auto& variations = rackspace->getVariations();

        for (int variation = 0; variation < variations.size(); ++variation)
            song->addPart (variations[variation]->name)->setRackspaceAndVariation (index, variation, false);

        // The leftover part stands first, before the added ones. With 3 variations the song
        // briefly has 4 parts; removing part 0 leaves the 3 that belong to the variations.
        song->selectPart (0);
        song->removeCurrentPart();
    }

    services.globals.switchToSetlistViewAsynchronously (-1);
    closeDialog();
}

} // namespace vux
