// The theme's colours, sizes and pictures as built, and the pictures as other tools read them.
#include "ThemeFixture.h"

#include "app/EmbeddedAssets.h"
#include "app/Globals.h"

namespace vux
{
namespace
{
using test::theme;

TEST (ThemeTable, ColoursAndSizesOfTheDarkSteelBlueTheme)
{
    auto& lf = theme();

    // The values are ARGB: the bf in front makes the drawable button's background about three
    // quarters opaque, and 00000000 leaves the list box without a background of its own.
    const std::pair<int, juce::uint32> colours[] = {
        { juce::ResizableWindow::backgroundColourId, 0xff303030 },
        { juce::AlertWindow::backgroundColourId, 0xff303030 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff4682b4 },
        { juce::TooltipWindow::textColourId, 0xff325c80 },
        { juce::HyperlinkButton::textColourId, 0xff7aa5c9 },
        { juce::DrawableButton::backgroundOnColourId, 0xbf7aa5c9 },
        { juce::ScrollBar::thumbColourId, 0xffafafaf },
        { juce::TextButton::textColourOffId, 0xffe6e6fa },
        { juce::ListBox::backgroundColourId, 0x00000000 },
        { juce::TextButton::buttonColourId, 0xff555555 },
    };

    // The identifier is streamed in hexadecimal, the form in which the class library declares its
    // colour identifiers.
    for (const auto& [identifier, argb] : colours)
        EXPECT_EQ (lf.findColour (identifier), juce::Colour (argb)) << std::hex << identifier;

    EXPECT_EQ (lf.pinSize, 13);
    EXPECT_EQ (lf.connectionThickness, 2.0f);
    EXPECT_EQ (lf.panelMarginX, 45);
    EXPECT_EQ (lf.panelMarginY, 10);
    EXPECT_EQ (lf.midiConnectionColour, juce::Colour (0xffc1521d));
    EXPECT_EQ (lf.audioConnectionColour, juce::Colour (0xff4682b4));
    EXPECT_EQ (lf.stylePreviewSize, 32);
    EXPECT_EQ (lf.getDefaultScrollbarWidth(), 6);
    EXPECT_EQ (lf.globalLabel->getText(), "G L O B A L");
}

TEST (ThemeTable, GlobalsFindsTheThemeOnlyWhileItIsTheDefault)
{
    // This is a valid look and feel of another class, so the lookup has to tell the theme apart by
    // type and not merely check that a default exists.
    juce::LookAndFeel_V4 other;
    juce::LookAndFeel::setDefaultLookAndFeel (&theme());
    EXPECT_EQ (Globals::getLookAndFeel(), &theme());

    juce::LookAndFeel::setDefaultLookAndFeel (&other);
    EXPECT_EQ (Globals::getLookAndFeel(), nullptr);
    // The local look and feel is about to be destroyed, so it must stop being the default first.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (ThemeTable, BlockCategoryIcons)
{
    auto& lf = theme();
    // Category 0 has no icon, and callers get an invalid image for it.
    EXPECT_FALSE (lf.getBlockCategoryIcon (0).isValid());

    for (int category = 1; category <= 6; ++category)
        EXPECT_TRUE (lf.getBlockCategoryIcon (category).isValid()) << category;

    // Gain and mixer blocks, the global block and anything unknown share the other icon.
    const auto other = lf.getBlockCategoryIcon (4);
    EXPECT_EQ (other.getWidth(), 23);
    // Comparing juce::Image objects tests whether they share the same pixel data, so this proves
    // that one picture is reused, not that two look alike.
    for (const int category : { 7, 8, -3 })
        EXPECT_EQ (lf.getBlockCategoryIcon (category), other) << category;
}

TEST (ThemeTable, JaggedEdgesStartAtTheOriginAndReachTheirLengthWithinOneStep)
{
    auto& lf = theme();

    // Each row holds the path, whether it runs vertically, and the coordinate where it must end.
    // Down and right end at jaggedLength or up to one step beyond it; up and left end at 0 or up
    // to one step below it.
    const std::tuple<const juce::Path*, bool, float> paths[] = {
        { &lf.jaggedPathDown, true, lf.jaggedLength }, { &lf.jaggedPathUp, true, 0.0f },
        { &lf.jaggedPathRight, false, lf.jaggedLength }, { &lf.jaggedPathLeft, false, 0.0f },
    };

    for (const auto& [path, vertical, end] : paths)
    {
        // The iterator holds no element until next has been called. The first element is the start
        // of the path, and its point must be the origin.
        juce::Path::Iterator it (*path);
        ASSERT_TRUE (it.next());
        EXPECT_EQ (juce::Point<float> (it.x1, it.y1), juce::Point<float>());

        // After the loop this holds the point of the last element, which is where the path ends.
        juce::Point<float> last;
        while (it.next())
            last = { it.x1, it.y1 };

        // Only the coordinate along the edge is compared; the other one belongs to the jagged
        // shape.
        const auto reached = vertical ? last.y : last.x;
        if (end > 0)
            EXPECT_TRUE (reached >= end && reached <= end + lf.jaggedStep) << reached;
        else
            EXPECT_TRUE (reached <= 0 && reached >= -lf.jaggedStep) << reached;
    }
}

TEST (ThemePictures, ListsHoldThePicturesOfTheirSizes)
{
    auto& lf = theme();
    ASSERT_EQ (DefaultLookAndFeel::numFilmStrips, 14);
    // Valid indices run from 0 to 13, so 14 is the first beyond the end and must give an invalid
    // image, not a read outside the list.
    EXPECT_FALSE (lf.getFilmStrip (14).isValid()) << "no such style";

    for (int i = 0; i < 14; ++i)
    {
        const auto& strip = lf.getFilmStrip (i);
        // Strip 8, strip 9 and strips 10 to 12 have sizes of their own. All others, 0 to 7 and 13,
        // are 228 x 23028.
        const auto expected = i == 8 ? juce::Point<int> (228, 25308) : i == 9 ? juce::Point<int> (512, 15872)
                            : (i >= 10 && i <= 12) ? juce::Point<int> (92, 51712) : juce::Point<int> (228, 23028);
        EXPECT_EQ (juce::Point<int> (strip.getWidth(), strip.getHeight()), expected) << "strip " << i;
    }

    // The sizes of the lists are asserted, not just expected, because the loops below index them
    // and must not run on a shorter list.
    ASSERT_EQ (lf.rackUnitStyles.size(), 12);
    for (int i = 0; i < 12; ++i)
    {
        const auto& [frame, texture] = lf.rackUnitStyles.getReference (i);
        EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (600, 180));
        // Textures 0 to 5, 6 and 7, and 8 to 11 form three groups, each with its own size.
        const auto expected = i < 6 ? juce::Rectangle<int> (61, 55) : i < 8 ? juce::Rectangle<int> (256, 256) : juce::Rectangle<int> (60, 47);
        EXPECT_EQ (texture.getBounds(), expected) << "texture " << i;
    }

    ASSERT_EQ (lf.buttonImagePairs.size(), 9);
    // The sizes are in the order of the styles. Pressed and released pictures of a style must
    // agree, so that a button keeps its size when clicked.
    const juce::Rectangle<int> buttonSizes[] = { { 50, 50 }, { 220, 110 }, { 160, 160 }, { 110, 220 }, { 160, 160 },
                                                 { 160, 160 }, { 160, 160 }, { 50, 50 }, { 50, 50 } };
    for (int style = 0; style < 9; ++style)
    {
        EXPECT_EQ (lf.buttonImagePairs[style].pressed.getBounds(), buttonSizes[style]) << style;
        EXPECT_EQ (lf.buttonImagePairs[style].released.getBounds(), buttonSizes[style]) << style;
    }

    // Released pictures are shared: LEDs 0, 7 and 8, round LEDs 4, 5 and 6.
    EXPECT_EQ (lf.buttonImagePairs[7].released, lf.buttonImagePairs[0].released);
    // As with the icons, equality means shared pixel data, so a separately decoded copy of the
    // same picture would fail.
    EXPECT_EQ (lf.buttonImagePairs[6].released, lf.buttonImagePairs[4].released);

    ASSERT_EQ (lf.sliderThumbImages.size(), 4);
    for (auto* thumb : lf.sliderThumbImages)
        EXPECT_EQ (thumb->getBounds(), juce::Rectangle<int> (140, 140));

    ASSERT_EQ (lf.widgetBackgroundImages.size(), 6);
    EXPECT_EQ (lf.widgetBackgroundImages[4]->getBounds(), juce::Rectangle<int> (160, 160));
    EXPECT_EQ (lf.widgetBackgroundImages[5]->getBounds(), juce::Rectangle<int> (150, 60));

    for (const auto& block : lf.blockImages)
        EXPECT_EQ (block.getBounds(), juce::Rectangle<int> (150, 60));

    EXPECT_EQ (lf.alertIcon.getBounds(), juce::Rectangle<int> (128, 128));
    EXPECT_EQ (lf.oscEnabledIcon.getBounds(), juce::Rectangle<int> (16, 16));
    EXPECT_EQ (lf.getPanelBackgroundImage(), lf.rackUnitStyles[0].second) << "one decoded picture, shared";
    EXPECT_EQ (lf.getEditorBackgroundImage(), lf.getPanelBackgroundImage());
    // RGB has no alpha channel, so the background picture is opaque throughout.
    EXPECT_EQ (lf.getPanelBackgroundImage().getFormat(), juce::Image::RGB);
}

/** Runs a tool on one built-in file written out to a temporary file; its standard output. */
juce::String runOnBuiltInFile (const juce::StringArray& command, const char* assetName)
{
    // Failures come back as text in angle brackets. This text lacks what the callers search for,
    // so their check fails and, where the output is printed, names the cause.
    const auto* asset = EmbeddedAssets::find (assetName);

    if (asset == nullptr)
        return "<missing " + juce::String (assetName) + ">";

    // The temporary file gets a unique name with the extension of the asset, and is deleted when
    // this object goes out of scope.
    juce::TemporaryFile file (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (assetName));
    file.getFile().replaceWithData (asset->begin, asset->getSize());

    juce::ChildProcess process;
    // The path goes last, after the tool and its options, in a copy that leaves the caller's
    // command unchanged.
    auto arguments = command;
    arguments.add (file.getFile().getFullPathName());

    if (! process.start (arguments))
        return "<cannot run " + command[0] + ">";

    // This waits for the tool's output to end, so the file is still there while the tool reads it.
    return process.readAllProcessOutput();
}

TEST (ThemePictures, ImageMagickReadsThePicturesAsBuiltIn)
{
    // Debian's ImageMagick refuses pictures taller than 16K pixels; a policy of the test's
    // own lets it read the film strips.
    const juce::TemporaryFile policyFolder;
    ASSERT_TRUE (policyFolder.getFile().createDirectory());
    // The limit of 64KP leaves room for the tallest strip, 51712 pixels. The folder is named in an
    // environment variable that the child processes inherit, so it is set before the first run and
    // removed after the last.
    ASSERT_TRUE (policyFolder.getFile().getChildFile ("policy.xml").replaceWithText (
        "<policymap><policy domain=\"resource\" name=\"width\" value=\"64KP\"/>"
        "<policy domain=\"resource\" name=\"height\" value=\"64KP\"/>"
        "<policy domain=\"resource\" name=\"area\" value=\"2GP\"/></policymap>"));
    ::setenv ("MAGICK_CONFIGURE_PATH", policyFolder.getFile().getFullPathName().toRawUTF8(), 1);

    const std::pair<const char*, const char*> expected[] = {
        { "knob_blue.png", "PNG 228x23028" }, { "knob_metal_angled.png", "PNG 228x23028" },
        { "knob_metal_dark.png", "PNG 228x23028" }, { "knob_eleven.png", "PNG 228x25308" },
        { "pedal_expression.png", "PNG 512x15872" }, { "drawbar_black.png", "PNG 92x51712" },
        { "drawbar_white.png", "PNG 92x51712" }, { "rack_frame.jpg", "JPEG 600x180" },
        { "alert_icon.jpg", "JPEG 128x128" }, { "texture_0.png", "PNG 61x55" },
    };

    // The tool prints the format followed by the width and height, so one search checks both what
    // the file really contains and its size.
    for (const auto& [name, description] : expected)
        EXPECT_TRUE (runOnBuiltInFile ({ "identify" }, name).contains (description)) << name << " is not " << description;

    ::unsetenv ("MAGICK_CONFIGURE_PATH");
}

TEST (ThemePictures, TheHandwritingFontIsOneRegularTrueTypeFace)
{
    const auto description = runOnBuiltInFile ({ "fc-query" }, "handwriting.ttf");
    EXPECT_TRUE (description.contains ("fontformat: \"TrueType\"")) << description;
    EXPECT_TRUE (description.contains ("style: \"Regular\"")) << description;
    // The tool prints this heading once per face, so the first and last occurrence coincide when
    // there is just one. Output without the heading would give -1 twice, but the two checks above
    // already need a real description.
    EXPECT_EQ (description.indexOf ("Pattern has"), description.lastIndexOf ("Pattern has")) << "one face";

    // The theme's font draws from it: a text takes room and is made of its glyphs.
    auto& font = theme().handwritingFont;
    // Height, typeface name and text width are read from the theme's own font object, not from the
    // file examined above.
    EXPECT_EQ (font.getHeight(), 14.0f);
    EXPECT_EQ (font.getTypefaceName(), "Vuxstage Hand");
    EXPECT_GT (font.getStringWidthFloat ("Vuxstage"), 20.0f);
}

} // namespace
} // namespace vux
