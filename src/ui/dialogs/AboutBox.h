#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class AppSettings;

/** The about box: the program's picture, its name, its version (with the brand's name when a
    branding file gives one), a one-line notice and a link to the program's web page. Shown
    512 x 260 in the modal "About" dialog. Message thread. */
class AboutBox : public juce::Component
{
public:
    /** Shows the brand the settings read, if any. */
    explicit AboutBox (const AppSettings& settings);
    ~AboutBox() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The version text: the program's version, and " (brand)" when branded. */
    static juce::String makeVersionText (const AppSettings& settings);

    /** The font the link is drawn in. */
    static juce::Font linkFont()    { return juce::Font (15.0f); }

    static constexpr const char* webAddress = "https://vuxstage.example/";
    static constexpr const char* noticeText = "Free software under the GNU General Public License, version 3";

    juce::Label lblAppName { "lblAppName", "Vuxstage" };
    juce::Label lblAppVersion { "lblAppVersion" };
    juce::Label lblNotice { "lblNotice", noticeText };
    juce::HyperlinkButton link;
    std::unique_ptr<juce::Drawable> logo;

private:
    void setUpLabel (juce::Label& label, const juce::Font& font);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutBox)
};

} // namespace vux
