/*
 * Checks the CSS text made from the page styles and how font-size steps change it. The settings
 * give the base size when the default styles are added; from then on each rule has its own size,
 * and changeFontSize moves the rules and the stored setting one by one. The helpers cut a rule out
 * of the toCss text by its layout, so they depend on its indentation and on the order of its
 * lines. Settings are declared before the sheet in each test, because the sheet is built on them.
 */
#include "chordpro/VXChordProStyleSheet.h"
#include "support/ScopedTestSettings.h"
#include "support/SettingsFileReader.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::ScopedTestSettings;

/** The lines of one rule of the CSS text, from its selector to its closing brace. */
juce::StringArray ruleLines (const juce::String& css, const juce::String& selector)
{
    // The line feed after the selector makes it match a whole name and not the start of a longer
    // one. A selector that is not there gives an empty list.
    const auto rule = css.fromFirstOccurrenceOf (selector + "\n", true, false).upToFirstOccurrenceOf ("   }\n", true, false);
    return juce::StringArray::fromLines (rule.trimEnd());
}

int fontSizeOf (const juce::String& css, const juce::String& selector)
{
    return ruleLines (css, selector)[2].fromFirstOccurrenceOf ("font-size: ", false, false).getIntValue();
}

TEST (ChordProStyleSheet, DefaultRules)
{
    ScopedTestSettings settings;
    VXChordProStyleSheet sheet (settings.get());
    sheet.addDefaultStyles();
    const auto css = sheet.toCss();

    EXPECT_TRUE (css.startsWith ("<style>\n.title\n"));
    EXPECT_TRUE (css.endsWith ("   }\n\n</style>"));

    // With no size stored the base is 10, and the title is 4 points larger. The subtitle, checked
    // below, is 1 larger.
    EXPECT_EQ (ruleLines (css, ".title"),
               juce::StringArray ({ ".title", "   {", "   font-size: 14pt;", "   font-family: Courier New;",
                                    "   font-weight: Bold;", "   margin: auto;", "   display:table;", "   }" }));
    EXPECT_EQ (ruleLines (css, ".comment"),
               juce::StringArray ({ ".comment", "   {", "   font-size: 10pt;", "   font-family: Courier New;",
                                    "   background-color: #ffffcc;", "   }" }));
    EXPECT_EQ (ruleLines (css, ".chord"),
               juce::StringArray ({ ".chord", "   {", "   font-size: 10pt;", "   font-family: Courier New;",
                                    "   color: red;", "   font-weight: Bold;", "   }" }));
    EXPECT_EQ (ruleLines (css, ".chorus"),
               juce::StringArray ({ ".chorus", "   {", "   font-size: 10pt;", "   font-family: Courier New;",
                                    "   padding-left: 10px;", "   border-left: 5px solid #000000;", "   }" }));

    juce::StringArray selectors;

    for (const auto* style : sheet.styles)
        selectors.add (style->name);

    EXPECT_EQ (selectors, juce::StringArray ({ ".title", ".subtitle", ".comment", ".lyrics", ".chord", ".chorus", ".nbsp" }));
    EXPECT_EQ (fontSizeOf (css, ".subtitle"), 11);
}

TEST (ChordProStyleSheet, OptionalDeclarations)
{
    ScopedTestSettings settings;
    VXChordProStyleSheet sheet (settings.get());
    // The sheet owns the new style; the reference is good for as long as the sheet keeps it.
    auto& style = *sheet.styles.add (std::make_unique<ChordProCSSStyle> (".x", settings.get()));
    style.underline = true;
    style.fontStyle = "italic";
    // An empty value leaves the whole declaration out, so no font-family line is expected.
    style.fontFamily = {};
    style.setProperty ("margin-top", "2px");
    // Setting a name again replaces its value, and setting it to an empty text removes it, as with
    // "gone" below.
    style.setProperty ("margin-top", "3px");
    style.setProperty ("gone", "1");
    style.setProperty ("gone", "");

    EXPECT_EQ (sheet.toCss(), "<style>\n.x\n   {\n   font-size: 10pt;\n   font-style: italic;\n"
                              "   text-decoration: underline;\n   margin-top: 3px;\n   }\n\n</style>");

    VXChordProStyleSheet empty (settings.get());
    EXPECT_EQ (empty.toCss(), "<style>\n\n</style>");
}

TEST (ChordProStyleSheet, FontSizeStepsStayInRange)
{
    ScopedTestSettings settings;
    // Has to be stored before the default styles are added, since they take their sizes from it.
    settings.user().setValue ("cpFontSize", 32);

    VXChordProStyleSheet sheet (settings.get());
    sheet.addDefaultStyles();
    EXPECT_EQ (fontSizeOf (sheet.toCss(), ".title"), 36);

    sheet.changeFontSize (1);
    auto css = sheet.toCss();
    // The title is already at the upper limit of 36 and stays there, while the others go up by
    // one. Each rule stops by itself.
    EXPECT_EQ (fontSizeOf (css, ".title"), 36);
    EXPECT_EQ (fontSizeOf (css, ".subtitle"), 34);
    EXPECT_EQ (fontSizeOf (css, ".lyrics"), 33);
    EXPECT_EQ (fontSizeOf (css, ".nbsp"), 33);
    EXPECT_EQ (settings.user().getIntValue ("cpFontSize"), 33);
    EXPECT_EQ (test::readStoredValue (settings.getFile(), "cpFontSize"), juce::String ("33")) << "saved at once";

    for (int i = 0; i < 5; ++i)
        sheet.changeFontSize (1);

    // After five more steps every rule is at 36, and so is the setting. One step down therefore
    // gives 35 for title and lyrics alike: the 4 points between them do not come back.
    sheet.changeFontSize (-1);
    css = sheet.toCss();
    EXPECT_EQ (fontSizeOf (css, ".title"), 35);
    EXPECT_EQ (fontSizeOf (css, ".lyrics"), 35);
    EXPECT_EQ (settings.user().getIntValue ("cpFontSize"), 35);
}

TEST (ChordProStyleSheet, StoredSizeOutOfRangeIsUsedButNeverStepped)
{
    ScopedTestSettings settings;
    settings.user().setValue ("cpFontSize", 40);

    VXChordProStyleSheet sheet (settings.get());
    sheet.addDefaultStyles();
    const auto before = sheet.toCss();
    EXPECT_EQ (fontSizeOf (before, ".lyrics"), 40);
    EXPECT_EQ (fontSizeOf (before, ".title"), 44);

    sheet.changeFontSize (1);
    // Both 40 and 44 lie above the range, so neither is stepped or pulled back to 36, and the
    // setting keeps the user's value.
    EXPECT_EQ (sheet.toCss(), before);
    EXPECT_EQ (settings.user().getIntValue ("cpFontSize"), 40);

    settings.user().setValue ("cpFontSize", 5);
    // A new sheet is needed, because the rules of the first one already hold sizes based on 40.
    VXChordProStyleSheet small (settings.get());
    small.addDefaultStyles();
    small.changeFontSize (-1);
    EXPECT_EQ (fontSizeOf (small.toCss(), ".lyrics"), 5);
    // The title starts at 5 plus 4, which is 9, and goes down to 8 even though the lyrics and the
    // setting stay at 5.
    EXPECT_EQ (fontSizeOf (small.toCss(), ".title"), 8) << "a rule still inside the range steps";
    EXPECT_EQ (settings.user().getIntValue ("cpFontSize"), 5);
}

} // namespace
} // namespace vux
