#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class AppSettings;

/** The "Scripting" page of the preferences dialog: whether script log lines start with the
    rackspace's name, whether compile errors are reported while a show loads, and whether
    scripts may start external programs. The switches are read when the page is built and
    written when it is destroyed; their readers look at the settings at every use. Message
    thread. */
class OptionsScripting : public juce::Component,
                         public juce::Button::Listener
{
public:
    explicit OptionsScripting (AppSettings& settings);

    /** Writes the three switches, changed or not. */
    ~OptionsScripting() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The switches only change their own state. */
    void buttonClicked (juce::Button*) override {}

    static constexpr const char* prefixLogKey = "VXScript_PrefixLogEntriesWithRackspaceName";
    static constexpr const char* ignoreErrorsKey = "VXScript_IgnoreScriptErrorsWhenLoading";
    static constexpr const char* allowProgramsKey = "VXScript_AllowExternalPrograms";

private:
    AppSettings& appSettings;

    // Settings imported while the dialog was open stay as imported: nothing shown here is
    // written over them on close.
    const int importCountAtOpen;

    void addToggle (juce::ToggleButton& toggle, const juce::String& text, const juce::String& tooltip);

    juce::ToggleButton cbLogIncludesRackspace { "cbLogIncludesRackspace" };
    juce::ToggleButton cbIgnoreScriptErrorsWhenLoading { "cbIgnoreScriptErrorsWhenLoading" };
    juce::ToggleButton cbAllowExternalPrograms { "cbAllowExternalPrograms" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsScripting)
};

} // namespace vux
