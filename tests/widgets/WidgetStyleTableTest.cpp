// The widget palette's table of 33 styles, as the theme registers it.
#include "ThemeFixture.h"

#include "widgets/VuxRackWidget.h"
#include "widgets/WidgetFactory.h"
#include "support/WidgetTestSupport.h"
#include "widgets/WidgetStyleRegistry.h"

namespace vux
{
namespace
{
using test::theme;

// Checks the table of palette entries that a theme puts into the process-wide WidgetStyleRegistry:
// its order, the type and style numbers behind each name, the preview pictures, and that it is
// filled once. The tests call theme() first, because the registry gets its entries from a theme
// whose pictures are decoded. The last two tests clear the registry and have a new theme fill it
// again, so they also leave a full table behind.
TEST (WidgetStyleTable, ThirtyThreeEntriesInEightCategoriesInOrder)
{
    theme();
    const auto& registry = WidgetStyleRegistry::getInstance();
    ASSERT_EQ (registry.getAllStyles().size(), 33u);

    // The counts add up to the 33 entries checked above: 1 + 3 + 10 + 1 + 4 + 2 + 9 + 3.
    const std::pair<const char*, size_t> categories[] = { { "Panels", 1 }, { "Labels", 3 }, { "Knobs", 10 }, { "Pedals", 1 },
                                                          { "Sliders", 4 }, { "Meters", 2 }, { "Buttons", 9 }, { "Organ Drawbars", 3 } };
    juce::StringArray names;

    for (const auto& [category, count] : categories)
    {
        names.add (category);
        EXPECT_EQ (registry.getStyles (category).size(), count) << category;
    }

    // The comparison includes the order, which is that of the list above.
    EXPECT_EQ (registry.getCategories(), names);

    juce::StringArray knobs;
    // The style numbers do not follow the order of the entries: 13 stands between 5 and 6, and 8
    // comes before 7. Sorting by style would therefore change the palette.
    for (const auto* style : registry.getStyles ("Knobs"))
        knobs.add (style->name + ":" + juce::String (style->style));

    EXPECT_EQ (knobs.joinIntoString (","), "Blue knob:0,Green knob:1,Grey knob:2,Purple knob:3,Balance knob:4,Metal knob:5,"
                                           "Metal knob (dark):13,Old school knob:6,The 11:8,Metal angled knob:7");
}

TEST (WidgetStyleTable, EntriesNameTheKindAndStyleTheFactoryGets)
{
    theme();
    // Name, type, style. A style number means something only together with its type: 8 is "The 11"
    // for type 0 and "LED Button Blue" for type 3.
    const std::tuple<const char*, int, int> entries[] = {
        { "The 11", 0, 8 }, { "Metal knob (dark)", 0, 13 }, { "LED Button Red", 3, 7 }, { "LED Button Blue", 3, 8 },
        { "Expression pedal", 0, 9 }, { "Vert. white slider", 2, 3 }, { "Horizontal meter", 1, 1 },
        { "Vertical tape label", 4, 2 }, { "Panel", 5, 0 }, { "White drawbar", 0, 12 },
    };

    for (const auto& [name, type, style] : entries)
    {
        const WidgetStyleInfo* found = nullptr;
        for (const auto* entry : WidgetStyleRegistry::getInstance().getAllStyles())
            if (entry->name == name)
                found = entry;

        // Ends the test at the first missing name, as found is dereferenced next.
        ASSERT_NE (found, nullptr) << name;
        EXPECT_EQ (found->type, type) << name;
        EXPECT_EQ (found->style, style) << name;

        // Dropped on a panel being edited, the entry makes that widget.
        const auto widget = test::makeWidgetFromStyle (nullptr, found, true);
        ASSERT_NE (widget, nullptr) << name;
        EXPECT_EQ (widget->getType(), type) << name;
        EXPECT_EQ (widget->getStyle(), style) << name;
        EXPECT_TRUE (widget->isInEditMode()) << name;
    }
}

TEST (WidgetStyleTable, PreviewsKeepTheirSizesAndShareThePictures)
{
    auto& lf = theme();

    for (const auto* entry : WidgetStyleRegistry::getInstance().getAllStyles())
    {
        // An entry without a picture stops the test here, before its bounds or pixels are used.
        ASSERT_TRUE (entry->image.isValid()) << entry->name;
        const auto size = entry->image.getBounds();

        // Entries of the Pedals category have no branch below, so for them only the valid picture
        // is checked.
        if (entry->category == "Labels")
        {
            EXPECT_EQ (size, juce::Rectangle<int> (33, 20)) << entry->name;
        }
        else if (entry->category == "Panels")
        {
            EXPECT_EQ (size, juce::Rectangle<int> (33, 33));
        }
        else if (entry->category == "Meters")
        {
            EXPECT_EQ (size, juce::Rectangle<int> (32, 32));
        }
        else if (entry->category == "Organ Drawbars")
        {
            EXPECT_EQ (size, juce::Rectangle<int> (92, 92)) << "the top square of the strip";
        }
        else if (entry->category == "Knobs")
        {
            EXPECT_EQ (size, juce::Rectangle<int> (228, 228)) << entry->name;
        }
        else if (entry->category == "Buttons")
        {
            // Comparing two juce::Image objects asks whether they share the same pixel data, not
            // whether they look alike. Equality here means that no copy was made.
            EXPECT_EQ (entry->image, lf.buttonImagePairs[entry->style].pressed) << "the button's own pressed picture";
        }
        else if (entry->category == "Sliders")
        {
            EXPECT_EQ (entry->image, *lf.sliderThumbImages[entry->style]);
        }

        // A strip's preview is a picture of its own, drawn as the strip's first frame.
        if (entry->name == "Blue knob" || entry->name == "White drawbar")
        {
            // These previews are separate images, so == would fail even for identical content; the
            // pixels are compared instead. Both sides are read from the top left corner, where the
            // strip's first frame lies.
            const auto& strip = lf.getFilmStrip (entry->style);
            int differing = 0;

            for (int y = 0; y < size.getHeight(); ++y)
                for (int x = 0; x < size.getWidth(); ++x)
                    differing += entry->image.getPixelAt (x, y) != strip.getPixelAt (x, y) ? 1 : 0;

            // One count for the picture keeps a mismatch to a single failure instead of one per
            // pixel.
            EXPECT_EQ (differing, 0) << entry->name;
        }
    }
}

TEST (WidgetStyleTable, ASecondThemeRegistersNothingTwice)
{
    theme();
    {
        // Made and destroyed before the count, so neither its start nor its end may change the
        // table.
        DefaultLookAndFeel another;
    }
    EXPECT_EQ (WidgetStyleRegistry::getInstance().getAllStyles().size(), 33u);

    // Once the palette has emptied the table, the next theme fills it again.
    WidgetStyleRegistry::getInstance().clear();
    DefaultLookAndFeel third;
    EXPECT_EQ (WidgetStyleRegistry::getInstance().getAllStyles().size(), 33u);
}

// A start makes its theme before the splash and has it decode its pictures afterwards: the
// palette then gets the same table, in the same order, once.
TEST (WidgetStyleTable, AThemeWhosePicturesComeLaterRegistersTheSameTableThen)
{
    theme();
    auto& registry = WidgetStyleRegistry::getInstance();

    // Writes each entry as text, for example "Knobs/Blue knob:0:0" for category, name, style and
    // type. A missing picture is marked, so it shows up as a difference too.
    const auto table = [&registry]
    {
        juce::StringArray entries;

        for (const auto* entry : registry.getAllStyles())
            entries.add (entry->category + "/" + entry->name + ":" + juce::String (entry->style) + ":"
                         + juce::String (entry->type) + (entry->image.isValid() ? "" : " without picture"));

        return entries;
    };

    // Text rather than entry pointers, because the registry is cleared on the next line.
    const auto madeAtOnce = table();
    registry.clear();

    DefaultLookAndFeel later (DefaultLookAndFeel::Pictures::later);
    EXPECT_TRUE (registry.isEmpty()) << "nothing is registered before the pictures are decoded";

    later.loadPictures();
    // Compares order, numbers and the presence of pictures in one go.
    EXPECT_EQ (table(), madeAtOnce);

    later.loadPictures();
    EXPECT_EQ (table(), madeAtOnce) << "a second call registers nothing again";
}

} // namespace
} // namespace vux
