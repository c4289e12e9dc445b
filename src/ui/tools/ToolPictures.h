#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The tool windows' small pictures, drawn in code: the round add, remove and rename icons,
    the three-dots menu icon, the rig manager's title banner, the tuner's faceplate and the
    latency tester's oscilloscope screen. */
namespace ToolPictures
{
    enum class Icon { add, remove, rename, menu };

    /** Tiles the panels' background picture over the whole area from (0, 0), fully opaque;
        a plain dark fill without one. */
    void fillBackground (juce::Graphics& g, const juce::Image& texture);

    /** A 32 x 32 icon. */
    juce::Image createIcon (Icon icon);

    /** Makes the button show the icon scaled to its size, tinted steel blue at half opacity
        (0x804682b4) while the mouse is over it. */
    void setIcon (juce::ImageButton& button, Icon icon);

    /** The rig manager's 150 x 39 title banner. */
    juce::Image createRigManagerBanner();

    /** The tuner's 1080 x 600 faceplate: a scale from -50 to +50 cents with its centre
        mark, the note name's place left free. */
    std::unique_ptr<juce::Drawable> createTunerFaceplate();

    /** The latency tester's 200 x 200 oscilloscope screen. */
    std::unique_ptr<juce::Drawable> createScopePicture();
}

} // namespace vux
