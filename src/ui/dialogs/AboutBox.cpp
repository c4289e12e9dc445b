#include "ui/dialogs/AboutBox.h"

#include "app/AppSettings.h"
#include "app/SplashPicture.h"

namespace vux
{

namespace
{
// The picture behind the texts is a dark stage: the texts are light, the link a light blue.
const juce::Colour textColour (0xffd4d9e2);
const juce::Colour linkColour (0xff8cc4ff);
} // namespace

AboutBox::AboutBox (const AppSettings& settings)
    : link (webAddress, juce::URL (webAddress))
{
    setUpLabel (lblAppName, juce::Font (24.0f, juce::Font::bold));
    setUpLabel (lblAppVersion, juce::Font (15.0f, juce::Font::plain));
    setUpLabel (lblNotice, juce::Font (15.0f, juce::Font::plain));
    lblAppVersion.setText (makeVersionText (settings), juce::dontSendNotification);

    link.setTooltip (webAddress);
    link.setFont (linkFont(), false);
    link.setColour (juce::HyperlinkButton::textColourId, linkColour);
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
    label.setColour (juce::Label::textColourId, textColour);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (label);
}

juce::String AboutBox::makeVersionText (const AppSettings& settings)
{
    auto* application = juce::JUCEApplicationBase::getInstance();
    juce::String version = application != nullptr ? application->getApplicationVersion() : juce::String (VUX_VERSION_STRING);

    if (settings.brandingLoaded && settings.brandName.isNotEmpty())
        version << " (" << settings.brandName << ")";

    return version;
}

void AboutBox::paint (juce::Graphics& g)
{
    if (logo != nullptr)
        logo->drawWithin (g, { -15.0f, -18.0f, 551.0f, 298.0f }, juce::RectanglePlacement::centred, 1.0f);
}

void AboutBox::resized()
{
    const auto w = (double) getWidth();
    const auto h = getHeight();

    lblAppName.setBounds (juce::roundToInt (0.7578 * w - 116.0), 32, 232, 40);
    lblAppVersion.setBounds (juce::roundToInt (0.7559 * w - 75.0), 72, 150, 24);
    // The link as wide as its text needs, and the notice across the whole box, so that
    // neither is cut off; the link keeps its centre under the name.
    const auto linkWidth = juce::jmax (200, juce::roundToInt (linkFont().getStringWidthFloat (webAddress)) + 12);
    link.setBounds (juce::roundToInt (0.7578 * w - linkWidth / 2.0), 144, linkWidth, 24);
    lblNotice.setBounds (8, h - 42, getWidth() - 16, 24);
}

} // namespace vux
