/*
 * Shows the general preferences with the metronome, Link and master trim choices, and writes them
 * back when the page is destroyed. The constructor creates the controls, fills them from the
 * settings file without change messages, then hides what the branding or the instance rules out.
 * After that the controls themselves hold the user's choices: the destructor has storeSettings
 * read them, save them and pass the metronome and Link values to the running show. The channel
 * limit is the exception, stored as soon as its slider changes. The controls must be created
 * first, since the other methods use them without a null test.
 */
#include "ui/options/OptionsGeneral.h"

#include "app/AppSettings.h"
#include "app/FileChoosers.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpacePlayHead.h"
#include "document/BackgroundRackspace.h"
#include "platform/Updater.h"
#include "ui/options/ChannelSelectorListBox.h"
#include "ui/options/OptionsPageStyle.h"

#include <cmath>
#include <type_traits>

namespace vux
{

namespace
{
// Used both when no channel limit is stored and when the stored one is below 2.
constexpr int defaultMaxChannels = 32;
constexpr int defaultMetronomeVolume = 70;

/** Red brightened the way the class library brightens by 0.4: a missing sound file. */
const juce::Colour missingFileColour (0xffff4848);
} // namespace

//==============================================================================
OptionsGeneral::OptionsGeneral (const ProgramServices& programServices)
    : services (programServices),
      importCountAtOpen (services.settings.getSettingsImportCount())
{
    // The order matters: loading needs the controls, and setSize comes last because it calls
    // resized, which places controls through their pointers.
    createControls();
    loadSettings();
    applyBrandingAndInstance();
    tglUseLinkToStartStop->setToggleState (settings().getBoolValue ("syncStartStopLink", false), juce::dontSendNotification);
    setSize (550, 600);
}

// The controls are members and are still alive while this body runs, so storeSettings can read
// them. After an import they show values from before it, and storing those would undo the import.
OptionsGeneral::~OptionsGeneral()
{
    if (services.settings.getSettingsImportCount() == importCountAtOpen)
        storeSettings();
}

juce::PropertiesFile& OptionsGeneral::settings() const
{
    return *services.settings.userSettings;
}

// Takes ownership, shows the control and does the set-up its type calls for: a tooltip where the
// type supports one, this page as listener for buttons, the page style for plain labels. Sliders
// get their listener in createSliders instead. The returned reference lets the caller chain a call
// such as setBounds.
template <typename ComponentType>
ComponentType& OptionsGeneral::add (std::unique_ptr<ComponentType>& member, std::unique_ptr<ComponentType> created, const juce::String& tooltip)
{
    member = std::move (created);
    addAndMakeVisible (*member);

    if constexpr (std::is_base_of_v<juce::SettableTooltipClient, ComponentType>)
        if (tooltip.isNotEmpty())
            member->setTooltip (tooltip);

    if constexpr (std::is_base_of_v<juce::Button, ComponentType>)
        member->addListener (this);

    if constexpr (std::is_same_v<juce::Label, ComponentType>)
        OptionsPageStyle::styleLabel (*member, juce::Justification::centredLeft);

    return *member;
}

// Controls given bounds here keep a fixed place; those added without bounds depend on the page
// width and are placed by resized. Every toggle also gets this page as listener, but buttonClicked
// ignores toggles, whose state is read on closing.
void OptionsGeneral::createControls()
{
    using Toggle = juce::ToggleButton;
    using Button = juce::TextButton;

    const auto toggle = [] (const char* name, const char* text)
    {
        // The constructor uses its argument as both name and visible text. setName then replaces
        // the name alone, so the text stays.
        auto created = std::make_unique<Toggle> (text);
        created->setName (name);
        return created;
    };
    const auto button = [] (const char* name, const char* text)
    {
        auto created = std::make_unique<Button> (text);
        created->setName (name);
        return created;
    };
    const auto label = [] (const char* name, const char* text) { return std::make_unique<juce::Label> (name, text); };

    add (chkScanOnStartup, toggle ("chkScanOnStartup", "Scan for new/changed plugins on startup"), "Scan for new or changed plugins on startup").setBounds (8, 8, 288, 24);
    add (chkAutoLoadLastVUX, toggle ("chkAutoLoadLastVUX", "Load last VUX file on startup"), "Auto-load last VUX file").setBounds (8, 40, 216, 24);
    add (chkAutoUpdate, toggle ("chkAutoUpdate", "Check for updates automatically")).setBounds (8, 72, 240, 24);
    add (btnCheckForUpdates, button ("btnCheckForUpdates", "Check Now")).setBounds (256, 72, 104, 24);
    add (chkShowPluginInfoOnMouseOver, toggle ("chkShowPluginInfoOnMouseOver", "Show plugin information when mouse is over the plugin block"),
         "Show plugin information when mouse is over the plugin").setBounds (8, 104, 416, 24);
    add (sliderMaxChannels, std::make_unique<juce::Slider> ("sliderMaxChannels")).setBounds (352, 136, 111, 24);
    add (lblMaxChannels, label ("new label", "Maximum number of channels to display in blocks")).setBounds (24, 136, 328, 24);
    add (tglKeepPluginsOnTop, toggle ("tglKeepPluginsOnTop", "Keep plugin windows on top"),
         "When enabled - plugin windows will stay on top of other windows").setBounds (280, 168, 216, 24);
    add (tglAutoOpenPluginUI, toggle ("tglAutoOpenPluginUI", "Open plugin window when inserted"),
         "Automatically open plugin user interface when a plugin is added to a rackspace").setBounds (8, 168, 280, 24);
    add (tglAlwaysShowWidgetGroup, toggle ("tglAlwaysShowWidgetGroup", "Always show widget groups"),
         "Show widget group labels all the time, not just while in edit mode").setBounds (8, 200, 280, 24);
    add (chkAutoSwitchRackspace, toggle ("chkAutoSwitchRackspace", "Switch to last active rackspace"),
         "After loading a vux, switch to the rackspace that was last in use. If unchecked, switch to the first rackspace.").setBounds (240, 40, 216, 24);
    // Added before the controls that sit inside the frame, so that they lie in front of it.
    add (grpMetronome, std::make_unique<juce::GroupComponent> ("new group", "Metronome settings"));
    add (tglMetronome, toggle ("tglMetronome", "On/Off"), "Metronome on/off").setBounds (24, 328, 100, 24);
    add (lblBeat, label ("new label", "Beat:")).setBounds (24, 360, 48, 16);
    add (lblAccent, label ("new label", "Accent:")).setBounds (24, 384, 56, 16);
    // This text is only a start value: loadSettings replaces it through showStoredSound before the
    // page is seen, and storeSettings compares the label with builtInSoundText, not with this
    // literal.
    add (lblBeatSound, label ("lblBeatSound", "Default Vuxstage sound"), beatSoundTooltip);
    add (lblAccentSound, label ("lblAccentSound", "Default Vuxstage sound"), accentSoundTooltip);
    add (btnLoadBeatSound, button ("btnLoadBeatSound", "..."), "Click to load a custom sound for normal metronome beat");
    add (btnLoadAccentSound, button ("btnLoadAccentSound", "..."), "Click to load a custom sound for accented metronome beat");
    add (btnResetMetronomeNormalSound, button ("btnResetMetronomeNormalSound", "Default"), "Click to reset metronome sound to default");
    add (sliderMetronomeVolume, std::make_unique<juce::Slider> ("sliderMetronomeVolume"), "Adjust metronome volume");
    add (lblVolume, label ("new label", "Volume:")).setBounds (144, 328, 64, 24);
    // add has just given the label left justification; this call overrides it, so it has to
    // follow.
    add (lblOutputs, label ("new label", "Outputs to use for metronome playback")).setJustificationType (juce::Justification::centred);
    add (btnResetMetronomeAccentSound, button ("btnResetMetronomeAccentSound", "Default"), "Click to reset metronome sound to default");
    add (pnlMetronomeChannels, std::make_unique<ChannelSelectorListBox> (services));
    pnlMetronomeChannels->setName ("pnlMetronomeChannels");
    add (tglUseLinkToStartStop, toggle ("tglUseLinkToStartStop", "Sync Start/Stop with Ableton Link"),
         "Check this box to enable start/stop sync via Ableton Link").setBounds (8, 232, 496, 24);
    add (sliderMasterVolumeOnStartup, std::make_unique<juce::Slider> ("sliderMasterVolumeOnStartup"), "Master trim value on VX startup.").setBounds (192, 264, 272, 24);
    add (lblMasterTrim, label ("new label", "Master trim level on startup:")).setBounds (8, 264, 184, 24);
    add (lblMasterVolumeOnStartup, label ("lblMasterVolumeOnStartup", "0dB")).setBounds (472, 264, 64, 24);

    createSliders();
}

void OptionsGeneral::createSliders()
{
    // Steps of 2 from 2 mean that only even counts can be shown. A stored 33 snaps to 34, and a
    // stored 300 shows as 256. The file keeps the old number until the slider is moved.
    sliderMaxChannels->setRange (2.0, 256.0, 2.0);
    sliderMaxChannels->setSliderStyle (juce::Slider::IncDecButtons);
    sliderMaxChannels->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 60, 20);
    sliderMaxChannels->addListener (this);

    sliderMetronomeVolume->setRange (0.0, 100.0, 1.0);
    sliderMetronomeVolume->setSliderStyle (juce::Slider::LinearHorizontal);
    sliderMetronomeVolume->setTextBoxStyle (juce::Slider::TextBoxRight, false, 42, 20);
    sliderMetronomeVolume->addListener (this);

    // The slider counts thousandths of the linear gain, so 1000 is full level, or 0 dB. It has no
    // text box because lblMasterVolumeOnStartup shows the value in decibels.
    sliderMasterVolumeOnStartup->setRange (0.0, 1000.0, 1.0);
    sliderMasterVolumeOnStartup->setSliderStyle (juce::Slider::LinearHorizontal);
    sliderMasterVolumeOnStartup->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    sliderMasterVolumeOnStartup->addListener (this);
}

void OptionsGeneral::loadSettings()
{
    const auto& appSettings = services.settings;
    const auto& s = settings();
    const auto branded = appSettings.brandingLoaded;
    const auto set = [] (juce::ToggleButton& toggle, bool on) { toggle.setToggleState (on, juce::dontSendNotification); };

    // A branded program must also allow scanning on start: with branding loaded and
    // allowScanOnStart false the box is off even when the stored value is true.
    set (*chkScanOnStartup, s.getBoolValue ("scanPluginsOnStart", true) && (! branded || appSettings.allowScanOnStart));
    set (*chkAutoLoadLastVUX, s.getBoolValue ("autoLoadLastVUX", true));
    set (*chkAutoSwitchRackspace, s.getBoolValue ("switchToLastRackspace", true));
    // Without a feed there is nothing to check: the box shows off and cannot be ticked, and
    // the stored choice is kept for a build that has one.
    const auto hasFeed = Updater::getShared().hasUpdateFeed();
    set (*chkAutoUpdate, hasFeed && s.getBoolValue ("autoUpdate", true) && (! branded || appSettings.allowUpdates));
    chkAutoUpdate->setEnabled (hasFeed);
    chkAutoUpdate->setTooltip (hasFeed ? juce::String() : juce::String (Updater::noFeedText));
    set (*chkShowPluginInfoOnMouseOver, s.getBoolValue ("showPluginInfoOnMouseOver", true));

    const auto maxChannels = s.getIntValue ("maxChannelsDisplay", defaultMaxChannels);
    // A value below 2, such as a stored 0, counts as unset and gives 32 instead of being raised to
    // 2.
    sliderMaxChannels->setValue (maxChannels < 2 ? defaultMaxChannels : maxChannels, juce::dontSendNotification);

    set (*tglKeepPluginsOnTop, s.getBoolValue ("keepPluginWinOnTop", false));
    set (*tglAutoOpenPluginUI, s.getBoolValue ("autoOpenPluginUI", true));
    set (*tglAlwaysShowWidgetGroup, s.getBoolValue ("alwaysShowWidgetGroup", false));
    set (*tglMetronome, s.getBoolValue ("metronomeActive", false));

    // Shown without a change message: the handler would open the value box for typing as
    // soon as the dialog shows, and the key that opened the dialog, or the next click, would
    // then set the volume from whatever the box held.
    sliderMetronomeVolume->setValue (s.getIntValue ("metronomeVolume", defaultMetronomeVolume), juce::dontSendNotification);

    showStoredSound (beatSound());
    showStoredSound (accentSound());

    // The setting is a gain from 0 to 1 and is scaled by the slider's maximum: a stored 0.5 puts
    // the slider at 500. storeSettings divides by the same maximum.
    sliderMasterVolumeOnStartup->setValue (s.getDoubleValue ("startupVol", 1.0) * sliderMasterVolumeOnStartup->getMaximum(),
                                           juce::dontSendNotification);
    // The value was set without a message, so the handler is called by hand to bring the decibel
    // label up to date. For this slider it does nothing else.
    sliderValueChanged (sliderMasterVolumeOnStartup.get());
}

// Changes visibility only. The toggle states set by loadSettings stay as they are, and
// storeSettings does not ask whether a box is visible.
void OptionsGeneral::applyBrandingAndInstance()
{
    const auto& appSettings = services.settings;

    // Only the default instance checks for updates.
    if (! services.globals.isDefaultInstance())
    {
        chkAutoUpdate->setVisible (false);
        btnCheckForUpdates->setVisible (false);
    }

    if (appSettings.brandingLoaded)
    {
        chkAutoUpdate->setVisible (appSettings.allowUpdates);
        btnCheckForUpdates->setVisible (false);
        chkScanOnStartup->setVisible (false);
    }
}

//==============================================================================
OptionsGeneral::SoundControls OptionsGeneral::beatSound() const
{
    // Bundles what differs between the two sounds, namely the label, the settings key and the
    // usual tooltip, so that one set of methods serves both. The label is a reference, so the
    // bundle must not outlive the page.
    return { *lblBeatSound, "metronomeBeatFile", beatSoundTooltip };
}

OptionsGeneral::SoundControls OptionsGeneral::accentSound() const
{
    return { *lblAccentSound, "metronomeAccentFile", accentSoundTooltip };
}

// Run once for each label while loading. An empty path stands for the built-in sound. A path whose
// file is gone stays in the label, marked by colour and tooltip, so closing the page passes the
// same path on again rather than dropping it.
void OptionsGeneral::showStoredSound (const SoundControls& sound)
{
    const auto path = settings().getValue (sound.key);

    if (path.isEmpty())
    {
        showSound (sound, builtInSoundText);
        return;
    }

    sound.label.setText (path, juce::dontSendNotification);

    // The absolute test comes first because juce::File expects a full path and asserts in debug
    // builds when given a relative one.
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
    {
        sound.label.setColour (juce::Label::textColourId, missingFileColour);
        sound.label.setTooltip (missingFileTooltip);
    }
}

void OptionsGeneral::showSound (const SoundControls& sound, const juce::String& text)
{
    sound.label.setText (text, juce::dontSendNotification);
    sound.label.setTooltip (sound.tooltip);
    // The colour is asked of the page, not of the label, which may still carry the missing-file
    // red from showStoredSound.
    sound.label.setColour (juce::Label::textColourId, findColour (juce::Label::textColourId));
}

// Changes the label only; the choice reaches the background rackspace when the page closes. The
// chooser starts from the stored file, so a second visit before closing does not start from the
// first pick.
void OptionsGeneral::chooseSound (const SoundControls& sound)
{
    const auto stored = settings().getValue (sound.key);
    const auto file = FileChoosers::chooseFileToOpen ("Please select the audio file you want to use...",
                                                      juce::File::isAbsolutePath (stored) ? juce::File (stored) : juce::File(),
                                                      "*.wav;*.aiff;*.aif;*.mp3;*.ogg;");

    // An empty file, or one whose size cannot be read, is no sound.
    if (file.getSize() > 0)
        showSound (sound, file.getFullPathName());
}

void OptionsGeneral::checkForUpdatesNow()
{
    // Hiding the window ends its modal loop, so the dialog closes as usual and every page
    // stores its settings.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->setVisible (false);

    // The text is fetched first, then the box opens without blocking. This handler can therefore
    // return and let the dialog's modal loop end, which a blocking box would hold up.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Check for updates",
                                            Updater::getShared().checkForUpdates());
}

//==============================================================================
void OptionsGeneral::buttonClicked (juce::Button* button)
{
    if (button == btnLoadBeatSound.get())
        chooseSound (beatSound());
    else if (button == btnLoadAccentSound.get())
        chooseSound (accentSound());
    else if (button == btnResetMetronomeNormalSound.get())
        showSound (beatSound(), builtInSoundText);
    else if (button == btnResetMetronomeAccentSound.get())
        showSound (accentSound(), builtInSoundText);
    else if (button == btnCheckForUpdates.get())
        checkForUpdatesNow();
}

void OptionsGeneral::sliderValueChanged (juce::Slider* slider)
{
    if (slider == sliderMaxChannels.get())
    {
        // Stored and announced at once, so the change takes effect while the dialog is still open.
        // This is why storeSettings has no line for this key.
        settings().setValue ("maxChannelsDisplay", juce::jmax (2, (int) slider->getValue()));
        settings().saveIfNeeded();
        services.globals.getActionBroadcaster().sendActionMessage (MSG_RACK_SPACE_CHANGED);
        openValueBox (*slider);
    }
    else if (slider == sliderMetronomeVolume.get())
    {
        // The new volume stays in the slider until storeSettings hands it to the background
        // rackspace.
        openValueBox (*slider);
    }
    else if (slider == sliderMasterVolumeOnStartup.get())
    {
        lblMasterVolumeOnStartup->setText (describeTrim (slider->getValue()), juce::dontSendNotification);
    }
}

// Opens the number box for typing after a change, but not while a mouse button is held, as during
// a drag, nor when the slider is off screen or has no box.
void OptionsGeneral::openValueBox (juce::Slider& slider)
{
    if (slider.isShowing() && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
        && slider.getTextBoxPosition() != juce::Slider::NoTextBox)
        slider.showTextBox();
}

// Turns a slider position into the text beside it: 1000 gives "0dB", 500 gives "-6dB" and 750
// gives "-2.5dB".
juce::String OptionsGeneral::describeTrim (double sliderValue)
{
    const auto gain = (float) (sliderValue / 1000.0);
    // Zero gain has no finite logarithm, so it is given -100 directly. The smallest step above it,
    // 1, is a gain of 0.001 or -60 dB.
    const auto decibels = gain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
    // Rounds to a tenth: for 500 the level is about -6.02, times 10 plus 0.5 is about -59.7, the
    // floor is -60, and the result is -6.
    const auto shown = std::floor (decibels * 10.0f + 0.5f) / 10.0f;

    // Of the slider's positions only 0 gets here, since the next one is already at -60. The text
    // is a minus and an infinity sign in UTF-8, without a unit.
    if (shown < -90.0f)
        return juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e"));

    // %g drops trailing zeros, so whole values show no decimal point.
    return juce::String::formatted ("%g", (double) shown) + "dB";
}

//==============================================================================
void OptionsGeneral::storeSettings()
{
    // Each value is saved before the next step runs. saveIfNeeded writes the file only when
    // something has changed.
    auto& s = settings();
    const auto store = [&s] (const char* key, const juce::var& value)
    {
        s.setValue (key, value);
        s.saveIfNeeded();
    };

    store ("scanPluginsOnStart", chkScanOnStartup->getToggleState());
    store ("autoLoadLastVUX", chkAutoLoadLastVUX->getToggleState());
    store ("switchToLastRackspace", chkAutoSwitchRackspace->getToggleState());

    // Without a feed the box is forced off, so storing its state would replace a stored true with
    // false.
    if (chkAutoUpdate->isEnabled())
        services.settings.setAutoUpdate (chkAutoUpdate->getToggleState());

    store ("showPluginInfoOnMouseOver", chkShowPluginInfoOnMouseOver->getToggleState());
    store ("keepPluginWinOnTop", tglKeepPluginsOnTop->getToggleState());
    store ("autoOpenPluginUI", tglAutoOpenPluginUI->getToggleState());
    store ("alwaysShowWidgetGroup", tglAlwaysShowWidgetGroup->getToggleState());
    store ("startupVol", sliderMasterVolumeOnStartup->getValue() / sliderMasterVolumeOnStartup->getMaximum());

    // The label doubles as storage for the choice. Its built-in text is turned back into the empty
    // path that showStoredSound reads as the built-in sound, so the text itself is not passed on
    // as a file name.
    const auto soundPath = [] (const juce::Label& label)
    {
        return label.getText() == builtInSoundText ? juce::String() : label.getText();
    };

    // The background rackspace may be absent; the sound paths, and the volume further down, are
    // then not handed on.
    if (auto* background = services.show.getBackgroundRackspace())
    {
        background->selectMetronomeBeatFile (soundPath (*lblBeatSound));
        s.saveIfNeeded();
        background->selectMetronomeAccentFile (soundPath (*lblAccentSound));
        s.saveIfNeeded();
    }

    services.show.setMetronomeActive (tglMetronome->getToggleState());
    s.saveIfNeeded();

    // Asked for again, so the pointer obtained above is not relied on across setMetronomeActive.
    if (auto* background = services.show.getBackgroundRackspace())
    {
        background->setMetronomeVolume ((int) sliderMetronomeVolume->getValue());
        s.saveIfNeeded();
    }

    store ("syncStartStopLink", tglUseLinkToStartStop->getToggleState());
    // The stored value serves the next time the setting is read; this call gives the play head the
    // choice now.
    services.show.getPlayHead().setLinkStartStopSync (tglUseLinkToStartStop->getToggleState());
}

//==============================================================================
void OptionsGeneral::paint (juce::Graphics& g)
{
    g.fillAll (OptionsPageStyle::getBackgroundColour());
}

void OptionsGeneral::resized()
{
    const auto w = getWidth();
    grpMetronome->setBounds (8, 304, w - 12, 280);
    // The labels end at 80 + w - 188 = w - 108, which leaves 8 pixels before the load buttons at w
    // - 100. At the initial width of 550 a label runs from 80 to 442 and its button starts at 450.
    lblBeatSound->setBounds (80, 360, w - 188, 16);
    lblAccentSound->setBounds (80, 384, w - 188, 16);
    btnLoadBeatSound->setBounds (w - 100, 359, 32, 18);
    btnLoadAccentSound->setBounds (w - 100, 384, 32, 18);
    btnResetMetronomeNormalSound->setBounds (w - 62, 359, 42, 18);
    sliderMetronomeVolume->setBounds (216, 328, w - 238, 24);
    lblOutputs->setBounds (24, 414, w - 44, 16);
    btnResetMetronomeAccentSound->setBounds (w - 62, 384, 42, 18);
    // Ends at 432 + 136 = 568, inside the group frame, which ends at 304 + 280 = 584. A change to
    // either height has to keep that margin.
    pnlMetronomeChannels->setBounds (24, 432, w - 44, 136);
}

} // namespace vux
