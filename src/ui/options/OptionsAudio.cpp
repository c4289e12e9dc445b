/*
 * Lets the user try audio devices on a device manager of the page's own and moves the program to
 * the chosen one only on Apply. The constructor suspends the program's audio and opens the page's
 * manager with the program's state; the destructor closes it and resumes. The settings panel and
 * the page share pendingSetup, which Apply gives to the page's manager. Its state then goes to the
 * program's manager, while the show is saved to XML, emptied and rebuilt around the change of
 * device.
 */
#include "ui/options/OptionsAudio.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/VuxAudioDeviceManager.h"
#include "document/RackSpaceManager.h"
#include "ui/options/MainWindowOptions.h"
#include "ui/options/OptionsPageLook.h"
#include "ui/tools/TunerView.h"

namespace vux
{

namespace
{
constexpr int maxChannels = 256;
constexpr const char* applyErrorTitle = "Error trying to apply settings!";

// A static inside a function is built on first use, so factories can be added even while other
// static objects are being set up.
std::vector<OptionsAudio::DeviceTypeFactory>& extraDeviceTypes()
{
    static std::vector<OptionsAudio::DeviceTypeFactory> factories;
    return factories;
}

// Covers each field that counts as a change: applyPendingSetup() skips opening the device when
// this is true, so a difference in a field left out here would be dropped.
bool sameSetup (const juce::AudioDeviceManager::AudioDeviceSetup& a, const juce::AudioDeviceManager::AudioDeviceSetup& b)
{
    return a.outputDeviceName == b.outputDeviceName && a.inputDeviceName == b.inputDeviceName
        && a.sampleRate == b.sampleRate && a.bufferSize == b.bufferSize
        && a.inputChannels == b.inputChannels && a.useDefaultInputChannels == b.useDefaultInputChannels
        && a.outputChannels == b.outputChannels && a.useDefaultOutputChannels == b.useDefaultOutputChannels;
}
} // namespace

void OptionsAudio::PageDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    VuxAudioDeviceManager::createProgramDeviceTypes (types);

    // A factory may return null and is then passed over. release() hands the type to the
    // OwnedArray, which deletes it.
    for (auto& factory : extraDeviceTypes())
        if (auto type = factory())
            types.add (type.release());
}

// Takes effect for managers that have not built their type list yet, so it has to be called before
// the page opens. Adding a factory twice lists its type twice.
void OptionsAudio::addExtraDeviceType (DeviceTypeFactory factory)
{
    extraDeviceTypes().push_back (std::move (factory));
}

//==============================================================================
OptionsAudio::OptionsAudio (const ProgramServices& programServices)
    : services (programServices)
{
    auto& globals = services.globals;
    // Null when no device was ever chosen explicitly; initialise() then opens the default device.
    initialDeviceState = globals.getAudioDeviceManager().createStateXml();

    // Comes before the page's manager opens a device; the destructor keeps the mirrored order,
    // closing that device before it resumes.
    globals.suspendAudio();

    pageDeviceManager.initialise (maxChannels, maxChannels, initialDeviceState.get(), true, {}, nullptr);

    if (pageDeviceManager.getAvailableDeviceTypes().size() > 1)
    {
        deviceTypeBox = std::make_unique<juce::ComboBox>();
        const auto& types = pageDeviceManager.getAvailableDeviceTypes();

        // IDs are index + 1, because 0 means no selection; later lookups subtract the 1 again.
        for (int i = 0; i < types.size(); ++i)
            deviceTypeBox->addItem (types[i]->getTypeName(), i + 1);

        addAndMakeVisible (deviceTypeBox.get());
        deviceTypeBox->addListener (this);

        deviceTypeLabel = std::make_unique<juce::Label> (juce::String(), "Audio device type:");
        deviceTypeLabel->setJustificationType (juce::Justification::centredRight);
        deviceTypeLabel->attachToComponent (deviceTypeBox.get(), true);
    }

    applyButton = std::make_unique<juce::TextButton> ("Apply Settings");
    applyButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff8b0000));
    addAndMakeVisible (applyButton.get());
    applyButton->addListener (this);

    // Filled before refreshControls(), which hands its address to the panel and judges the Apply
    // button by it.
    pendingSetup = pageDeviceManager.getAudioDeviceSetup();
    pageDeviceManager.addChangeListener (this);
    refreshControls();

    // refreshControls() has just shown the button if any output is set, but the user has changed
    // nothing yet.
    applyButton->setVisible (false);

    // A device lost before the dialog opened: what the page runs may be applied at once.
    if (! globals.isAudioDevicePresent())
        updateApplyButton();
}

OptionsAudio::~OptionsAudio()
{
    // Stops callbacks first, so that closing the device cannot call back into a page being taken
    // down.
    pageDeviceManager.removeChangeListener (this);
    pageDeviceManager.closeAudioDevice();
    services.globals.resumeAudio();

    applyButton.reset();
    initialDeviceState.reset();
    // The panel points at pageDeviceManager and pendingSetup, so it goes while both still exist.
    settingsPanel.reset();
    deviceTypeLabel.reset();
    deviceTypeBox.reset();
}

//==============================================================================
void OptionsAudio::paint (juce::Graphics& g)
{
    OptionsPageLook::fillBackground (g, *this);
}

void OptionsAudio::resized()
{
    const auto w = getWidth();
    const auto space = rowHeight / 4;
    // At a width of 600 the column starts at 210 and is 360 wide, leaving 30 on the right and the
    // space on the left for labels.
    const juce::Rectangle<int> column (juce::roundToInt (0.35 * w), 15, juce::roundToInt (0.6 * w), 3000);
    auto y = column.getY();

    if (deviceTypeBox != nullptr)
    {
        deviceTypeBox->setBounds (column.getX(), y, column.getWidth(), rowHeight);
        y += rowHeight + 3 * space;
    }

    if (settingsPanel != nullptr)
    {
        settingsPanel->setBounds (0, y, w, juce::jmin (settingsPanel->getHeight(), column.getBottom() - y));
        // setBounds() calls resized() only when the size changes, so the layout is forced here.
        // The height is read again afterwards in case the layout altered it.
        settingsPanel->resized();
        y += settingsPanel->getHeight() + space;
    }

    applyButton->setBounds (column.getX(), y, column.getWidth(), rowHeight);
}

void OptionsAudio::refreshControls()
{
    const auto currentType = pageDeviceManager.getCurrentAudioDeviceType();

    if (deviceTypeBox != nullptr)
        deviceTypeBox->setText (currentType, juce::dontSendNotification);

    // The panel is kept while the type stays the same, so a mere change of device does not replace
    // the controls in use.
    if (settingsPanel == nullptr || settingsPanelType != currentType)
    {
        settingsPanelType = currentType;
        settingsPanel.reset();

        const auto& types = pageDeviceManager.getAvailableDeviceTypes();
        // setText() above selected the matching item. With no match the ID is 0 and the index -1,
        // for which OwnedArray returns null, as it does for types[0] in an empty list.
        auto* type = deviceTypeBox != nullptr ? types[deviceTypeBox->getSelectedId() - 1] : types[0];

        if (type != nullptr)
        {
            AudioDeviceSettingsPanel::SetupDetails details;
            details.manager = &pageDeviceManager;
            details.pendingSetup = &pendingSetup;
            details.maxNumInputChannels = maxChannels;
            details.maxNumOutputChannels = maxChannels;

            // JUCE requires a scan before a type is asked for its device names.
            type->scanForDevices();
            settingsPanel = std::make_unique<AudioDeviceSettingsPanel> (*type, details);
            settingsPanel->setSize (getWidth(), 0);
            addAndMakeVisible (settingsPanel.get());
            settingsPanel->refreshControls();
        }
    }

    updateApplyButton();
    resized();
}

void OptionsAudio::updateApplyButton()
{
    applyButton->setVisible (pendingSetup.outputChannels.countNumberOfSetBits() > 0);
}

void OptionsAudio::applyPendingSetup()
{
    if (sameSetup (pageDeviceManager.getAudioDeviceSetup(), pendingSetup))
        return;

    // The true marks the setup as the user's explicit choice, which is what createStateXml() later
    // returns to applySettings().
    const auto error = pageDeviceManager.setAudioDeviceSetup (pendingSetup, true);

    if (error.isNotEmpty())
        OptionsPageLook::showWarning (applyErrorTitle, error);
}

//==============================================================================
void OptionsAudio::comboBoxChanged (juce::ComboBox* box)
{
    if (box != deviceTypeBox.get())
        return;

    if (auto* type = pageDeviceManager.getAvailableDeviceTypes()[box->getSelectedId() - 1])
    {
        // Drops the panel built on the old type before the manager leaves that type;
        // refreshControls() then makes a new one.
        settingsPanel.reset();
        pageDeviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
        refreshControls();
    }
}

void OptionsAudio::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Follows what the page's manager now runs; edits in pendingSetup that were not applied give
    // way to it.
    pendingSetup = pageDeviceManager.getAudioDeviceSetup();
    refreshControls();
}

void OptionsAudio::buttonClicked (juce::Button* button)
{
    if (button == applyButton.get())
        applySettings();
}

bool OptionsAudio::applySettings()
{
    auto* device = pageDeviceManager.getCurrentAudioDevice();

    // Checked before anything is torn down: on this path the dialog stays open and the show is
    // untouched.
    if (device == nullptr || device->getOutputChannelNames().isEmpty())
    {
        OptionsPageLook::showWarning (applyErrorTitle, "Selected device has no output channels!");
        return false;
    }

    applyPendingSetup();

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->setVisible (false);

    const auto newState = pageDeviceManager.createStateXml();
    // Releases the device so that the program's manager can open it below.
    pageDeviceManager.closeAudioDevice();

    auto& globals = services.globals;
    auto& programDevice = globals.getAudioDeviceManager();
    // Kept for the second initialise(), which goes back to the earlier device if the new state
    // opens none.
    const auto previousState = programDevice.createStateXml();
    auto& show = services.show;
    // Must be taken before the rackspaces are removed, as it is the source for rebuilding them.
    const auto snapshot = show.createXml (false);
    show.removeAllRackSpaces (true);

    // The tuner and the channel strips hang on the device; they are made again below. The
    // main window's refresh feeds the strips' meters, and the rebuild lets timers run: it
    // waits until the strips are back.
    TunerView::deleteInstance();
    auto* window = MainWindowOptions::find (globals);

    if (window != nullptr)
        window->detachFromAudioDevice();

    programDevice.initialise (maxChannels, maxChannels, newState.get(), true, {}, nullptr);

    if (programDevice.getCurrentAudioDevice() == nullptr)
        programDevice.initialise (maxChannels, maxChannels, previousState.get(), true, {}, nullptr);

    globals.adoptAudioDeviceSetup();

    show.recreateBackgroundRackspace();

    if (snapshot != nullptr)
        rebuildShow (show, *snapshot);

    if (window != nullptr)
        window->reattachToAudioDevice();

    // True also when the earlier device was reopened or the show could not be rebuilt; the user
    // has been told of the latter.
    return true;
}

// Returns an empty file on success, otherwise the recovery path, even if writing there failed.
juce::File OptionsAudio::rebuildShow (RackSpaceManager& show, const juce::XmlElement& snapshot)
{
    const auto result = show.restoreFromXml (snapshot, true);

    if (result.wasOk())
        return {};

    const auto folder = AppSettings::getSettingsFolder();
    folder.createDirectory();
    // Never picks an existing file: if "Recovered show.vux" is there, the next is "Recovered
    // show2.vux".
    const auto recovery = folder.getNonexistentChildFile ("Recovered show", ".vux", false);

    if (snapshot.writeTo (recovery))
        OptionsPageLook::showWarning (applyErrorTitle,
            "The show could not be rebuilt on the new audio device (" + result.getErrorMessage() + ").\n"
            "It was saved to " + recovery.getFullPathName() + ": open it from there.");
    else
        OptionsPageLook::showWarning (applyErrorTitle,
            "The show could not be rebuilt on the new audio device (" + result.getErrorMessage() + ")"
            " and could not be saved to " + recovery.getFullPathName() + ". Do not close the program: save the show first.");

    return recovery;
}

} // namespace vux
