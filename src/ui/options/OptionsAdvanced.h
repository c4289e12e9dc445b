#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{


/** The "Advanced" page: multi-instance support, predictive loading and how many
    rackspaces it keeps loaded, the graphics engine, the export and import of the whole
    settings file, and the legacy command that builds a setlist from the rackspaces (shown
    only when Shift is held as the dialog opens).

    The toggles and the slider are stored when the page goes (unless settings were imported
    meanwhile); the engine, export, import and the setlist command act at once. Message
    thread. */
class OptionsAdvanced : public juce::Component,
                        public juce::Button::Listener,
                        public juce::Slider::Listener,
                        public juce::ComboBox::Listener
{
public:
    static constexpr const char* fileFilter = "*.vxsettings";

    explicit OptionsAdvanced (const ProgramServices& services);
    ~OptionsAdvanced() override;

    void paint (juce::Graphics&) override;
    void resized() override {}
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** What the user confirms before the graphics engine changes, with the key that brings
        the default engine back at start-up. */
    static juce::String makeRenderingEngineWarning();

    /** Copies the settings file, as saved, onto the file; tells the user either way.
        False when it could not be written. */
    bool exportSettingsTo (const juce::File& destination);

    /** Replaces the settings with the file's (the plug-in list stays), applies its rig
        setups and closes the dialog; a file that is not a settings document, or a failed
        copy, changes nothing and is reported. False then. */
    bool importSettingsFrom (const juce::File& source);

    /** A new setlist with one song per rackspace and one part per variation; the setlist
        view opens and the dialog closes. */
    void createSetlistFromRackspaces();

    juce::Component* findControl (const juce::String& name) const;

private:
    void closeDialog();
    juce::PropertiesFile& settings() const;

    const ProgramServices services;

    std::unique_ptr<juce::ToggleButton> tglMultiInstance, tglDynamicLoading;
    std::unique_ptr<juce::Slider> sliderMaxDynamicRackspaces;
    std::unique_ptr<juce::Label> lblMaxRackspaces;
    std::unique_ptr<juce::HyperlinkButton> lnkLearnMore;
    std::unique_ptr<juce::ComboBox> cbGraphicEngines;
    std::unique_ptr<juce::Label> lblGraphicsEngine;
    std::unique_ptr<juce::TextButton> btnImportOptions, btnExportOptions;
    std::unique_ptr<juce::Label> lblManageSettings;
    std::unique_ptr<juce::TextButton> btnCreateSetListFromRackspaces;
    std::unique_ptr<juce::ToggleButton> tglDoNotSendCrashReports;

    const int importCountAtOpen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsAdvanced)
};

} // namespace vux
