/*
 * Lays centred labels and a web link over the start-up picture. The constructor creates the
 * children, builds the version text once and sets the size last, which triggers the first layout.
 * Horizontal positions follow the width, while the picture keeps a fixed rectangle.
 */
#include "ui/AboutBox.h"

#include "app/AppSettings.h"
#include "app/SplashPicture.h"

namespace vux
{

AboutBox::AboutBox()
    : link (webAddress, juce::URL (webAddress))
{
    setUpLabel (lblAppName, juce::Font (24.0f, juce::Font::bold));
    setUpLabel (lblAppVersion, juce::Font (15.0f, juce::Font::plain));
    setUpLabel (lblNotice, juce::Font (15.0f, juce::Font::plain));
    lblAppVersion.setText (makeVersionText(), juce::dontSendNotification);

    link.setTooltip (webAddress);
    link.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xff1e1e1e));
    addAndMakeVisible (link);

    // The start-up picture, which the program draws itself.
    auto picture = std::make_unique<juce::DrawableImage>();
    picture->setImage (drawSplashPicture());
    logo = std::move (picture);

    setSize (512, 260);
}

AboutBox::~AboutBox() = default;

void AboutBox::setUpLabel (juce::Label& label, const juce::Font& font)
{
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colour (0xff555555));
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (label);
}

juce::String AboutBox::makeVersionText()
{
    // There is no application object when the box is built outside a running JUCE application; the
    // compiled-in version is used then.
    auto* application = juce::JUCEApplicationBase::getInstance();
    juce::String version = application != nullptr ? application->getApplicationVersion() : juce::String (VUX_VERSION_STRING);
    const auto& settings = AppSettings::getInstance();

    // A loaded branding with an empty name adds nothing, which avoids a bare "()" after the
    // version.
    if (settings.brandingLoaded && settings.brandName.isNotEmpty())
        version << " (" << settings.brandName << ")";

    return version;
}

void AboutBox::paint (juce::Graphics& g)
{
    // The rectangle is larger than the 512 x 260 box, running from -15 to 536 across and -18 to
    // 280 down, so the picture's margins are clipped. Its proportions are kept.
    if (logo != nullptr)
        logo->drawWithin (g, { -15.0f, -18.0f, 551.0f, 298.0f }, juce::RectanglePlacement::centred, 1.0f);
}

void AboutBox::resized()
{
    const auto w = (double) getWidth();
    const auto h = getHeight();

    // Each factor sets a centre, from which half the item's width is taken: at width 512, 0.7578 *
    // 512 - 116 gives 272, so the label spans 272 to 504.
    lblAppName.setBounds (juce::roundToInt (0.7578 * w - 116.0), 32, 232, 40);
    lblAppVersion.setBounds (juce::roundToInt (0.7559 * w - 75.0), 72, 150, 24);
    link.setBounds (juce::roundToInt (0.7578 * w - 100.0), 144, 200, 24);
    lblNotice.setBounds (juce::roundToInt (0.4981 * w - 137.0), h - 42, 274, 24);
}

} // namespace vux
