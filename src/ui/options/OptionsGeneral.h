#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

/** The "General" page of the preferences dialog: start-up behaviour, update checks, how
    plug-ins show, widget group labels, Link start/stop sync, the master trim at start-up and
    the metronome (on/off, volume, beat and accent sounds, outputs).

    The page reads every setting when it is built and writes them back when it is destroyed,
    after every other page. Three things act at once: the channel count shown on blocks
    (stored and announced at every change), the metronome outputs and "Check Now". Message
    thread. */
class OptionsGeneral : public juce::Component,
                       public juce::Button::Listener,
                       public juce::Slider::Listener
{
public:
    class ChannelSelectorListBox;

    explicit OptionsGeneral (const ProgramServices& services);

    /** Writes every setting the page keeps until closing, changed or not. */
    ~OptionsGeneral() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    /** The text of the trim label for a trim slider value 0..1000: "0dB", "-0.9dB", "-∞". */
    static juce::String describeTrim (double sliderValue);

    /** The text shown for the built-in metronome sounds. */
    static constexpr const char* builtInSoundText = "Vuxstage built in sound";

private:
    const ProgramServices services;

    // Settings imported while the dialog was open stay as imported: nothing shown here is
    // written over them on close.
    const int importCountAtOpen;

    struct SoundControls
    {
        juce::Label& label;
        const char* key;
        const juce::String& tooltip;
    };

    juce::PropertiesFile& settings() const;

    template <typename ComponentType>
    ComponentType& add (std::unique_ptr<ComponentType>& member, std::unique_ptr<ComponentType> created, const juce::String& tooltip = {});
    void createControls();
    void createSliders();
    void loadSettings();
    void applyBrandingAndInstance();
    void showStoredSound (const SoundControls& sound);
    void showSound (const SoundControls& sound, const juce::String& text);
    void chooseSound (const SoundControls& sound);
    void checkForUpdatesNow();
    void openValueBox (juce::Slider& slider);
    void storeSettings();
    SoundControls beatSound() const;
    SoundControls accentSound() const;

    const juce::String accentSoundTooltip { "Accented beat sound" };
    const juce::String beatSoundTooltip { "Normal beat sound" };
    const juce::String missingFileTooltip { "This file is missing. Default sound will be used instead." };

    std::unique_ptr<juce::ToggleButton> chkScanOnStartup, chkAutoLoadLastVUX, chkAutoUpdate;
    std::unique_ptr<juce::TextButton> btnCheckForUpdates;
    std::unique_ptr<juce::ToggleButton> chkShowPluginInfoOnMouseOver;
    std::unique_ptr<juce::Slider> sliderMaxChannels;
    std::unique_ptr<juce::Label> lblMaxChannels;
    std::unique_ptr<juce::ToggleButton> tglKeepPluginsOnTop, tglAutoOpenPluginUI, tglAlwaysShowWidgetGroup, chkAutoSwitchRackspace;
    std::unique_ptr<juce::GroupComponent> grpMetronome;
    std::unique_ptr<juce::ToggleButton> tglMetronome;
    std::unique_ptr<juce::Label> lblBeat, lblAccent, lblBeatSound, lblAccentSound;
    std::unique_ptr<juce::TextButton> btnLoadBeatSound, btnLoadAccentSound, btnResetMetronomeNormalSound;
    std::unique_ptr<juce::Slider> sliderMetronomeVolume;
    std::unique_ptr<juce::Label> lblVolume, lblOutputs;
    std::unique_ptr<juce::TextButton> btnResetMetronomeAccentSound;
    std::unique_ptr<ChannelSelectorListBox> pnlMetronomeChannels;
    std::unique_ptr<juce::ToggleButton> tglUseLinkToStartStop;
    std::unique_ptr<juce::Slider> sliderMasterVolumeOnStartup;
    std::unique_ptr<juce::Label> lblMasterTrim, lblMasterVolumeOnStartup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsGeneral)
};

} // namespace vux
