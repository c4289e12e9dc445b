// Variations of a rackspace: unique names, storing and recalling widget values with the
// widgets' variation flags, deletion and renaming, and the PRESET element.
#include "ShowFixture.h"

namespace vux
{
namespace
{
using test::ShowFixture;

struct Variations : ShowFixture
{
    Variations()
    {
        knob.setWidgetValue ({}, 0.1f);
        fader.setWidgetValue ({}, 0.2f);
        rackSpace.getVariations()[0]->captureWidgetValues();
    }

    RackSpace& rackSpace = *manager.getRackSpace (0);
    VuxRackWidget& knob = test::addWidget (rackSpace);
    VuxRackWidget& fader = test::addWidget (rackSpace);
};

TEST_F (Variations, NamesAreTrimmedDefaultedAndMadeUnique)
{
    rackSpace.addVariation ("Verse");

    // makeUniqueVariationName only proposes a name and adds nothing, so the cases don't influence
    // each other and "Verse 1" can come out twice. Names are compared with case: "verse" is free
    // although "Verse" is taken.
    const struct { const char* proposed; const char* expected; } cases[] = {
        { "Verse", "Verse 1" },
        { "  Verse  ", "Verse 1" },
        { "", "Variation 1" },
        { "Variation", "Variation 1" },
        { "verse", "verse" },
        { "Chorus", "Chorus" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (rackSpace.makeUniqueVariationName (c.proposed), c.expected) << c.proposed;

    // This time the name really enters the list, so the next free number moves from 1 to 2.
    // Renaming goes through the same rule: index 1 already holds "Verse", so index 2 becomes
    // "Verse 1".
    rackSpace.addVariation ("");
    EXPECT_EQ (rackSpace.getVariations()[2]->name, "Variation 1");
    EXPECT_EQ (rackSpace.makeUniqueVariationName ("Variation"), "Variation 2");

    rackSpace.renameVariation (2, "Verse");
    EXPECT_EQ (rackSpace.getVariations()[2]->name, "Verse 1");
}

TEST_F (Variations, RecallingAVariationSetsTheValuesItStored)
{
    ASSERT_TRUE (deviceOpen);
    // The knob is moved without a capture. Adding a variation leaves variation 0, and that is what
    // stores the 0.9; the new variation starts with the same 0.9, which the recall further down
    // relies on.
    knob.setWidgetValue ({}, 0.9f);
    EXPECT_EQ (rackSpace.addVariation ("Solo"), 1);
    EXPECT_EQ (rackSpace.getVariations()[0]->values[0].value, 0.9f) << "the variation left keeps what the user set";

    // Written straight into the record, so variation 0 (0.3) differs from the knob (0.9) and a
    // recall that did nothing would show.
    rackSpace.getVariations()[0]->values.getReference (0).value = 0.3f;
    rackSpace.selectVariation (0, false, false);
    EXPECT_EQ (knob.getValue(), 0.3f);
    EXPECT_EQ (fader.getValue(), 0.2f);

    // 0.6 replaces the stored 0.3 when variation 0 is left for variation 1, which brings back its
    // own 0.9.
    knob.setWidgetValue ({}, 0.6f);
    rackSpace.selectVariation (1, true, false);
    EXPECT_EQ (knob.getValue(), 0.9f);
    rackSpace.selectVariation (0, false, false);
    EXPECT_EQ (knob.getValue(), 0.6f) << "captured when left";
}

TEST_F (Variations, FlagsDecideWhichValueAWidgetTakes)
{
    auto& variation = *rackSpace.getVariations()[0];
    // An entry holds the widget, its value and its load value, in that order. Setting the entries
    // directly bypasses the capture, which is how the out-of-range 1.5 gets in.
    variation.values.getReference (0) = { &knob, 0.4f, 0.7f };
    variation.values.getReference (1) = { &fader, 1.5f, 0.0f };
    knob.setWidgetValue ({}, 0.0f);

    knob.ignoresVariations = true;
    variation.applyValues (false);
    EXPECT_EQ (knob.getValue(), 0.0f);
    EXPECT_EQ (fader.getValue(), 1.0f) << "stored values are clamped";

    // ignoresVariations is still on from the step above, so the 0.7 shows that the activation flag
    // wins over it when applyValues is told of an activation.
    knob.updateOnActivateRackspace = true;
    variation.applyValues (true);
    EXPECT_EQ (knob.getValue(), 0.7f) << "the load value even for a widget that ignores variations";

    knob.ignoresVariations = knob.updateOnActivateRackspace = false;
    knob.updateOnLoadVux = true;
    variation.applyValues (true);
    EXPECT_EQ (knob.getValue(), 0.4f) << "load values on load only";
    // The same call as before with only the loading state changed: 0.4 becomes 0.7. The flag
    // belongs to the manager, so it is taken back before anything else runs.
    manager.setLoading (true);
    variation.applyValues (true);
    manager.setLoading (false);
    EXPECT_EQ (knob.getValue(), 0.7f);
}

TEST_F (Variations, LeavingTheRackspaceStoresTheWidgetsOutsideSetlistModeOnly)
{
    ASSERT_TRUE (deviceOpen);
    const auto other = manager.createNewRackSpace (true);

    for (const auto setlistMode : { false, true })
    {
        SCOPED_TRACE (setlistMode ? "setlist mode" : "rackspace mode");
        ASSERT_TRUE (manager.switchToRackSpace (0, -1, true));
        // Both passes start from a stored 0.1 and a knob at 0.55, so the stored value afterwards
        // tells whether leaving captured the widgets. Without the reset the second pass would find
        // the 0.55 of the first.
        rackSpace.getVariations()[0]->values.getReference (0).value = 0.1f;
        knob.setWidgetValue ({}, 0.55f);

        Globals::getInstance().setSetlistMode (setlistMode);
        ASSERT_TRUE (manager.switchToRackSpace (other, -1, true));
        // Setlist mode is global state. It ends before the way back, so both passes return under
        // the same conditions.
        Globals::getInstance().setSetlistMode (false);

        EXPECT_EQ (rackSpace.getVariations()[0]->values[0].value, setlistMode ? 0.1f : 0.55f);
        ASSERT_TRUE (manager.switchToRackSpace (0, -1, true));
        EXPECT_EQ (knob.getValue(), setlistMode ? 0.1f : 0.55f) << "the knob after coming back";
    }
}

TEST_F (Variations, LeavingTheRackspaceGivesEveryVariationTheLoadValueOfWidgetsThatTakeItOnActivation)
{
    ASSERT_TRUE (deviceOpen);
    const auto other = manager.createNewRackSpace (true);
    // Both variations first store 0.4 for the knob. On leaving, the knob stands at 0.3 and its
    // load value is 0.6, so a plain capture would give 0.3 in variation 0 and leave 0.4 in
    // "Verse"; the load value has to replace both.
    knob.updateOnLoadVux = knob.updateOnActivateRackspace = true;
    knob.setWidgetValue ({}, 0.4f);
    rackSpace.addVariation ("Verse");
    knob.setLoadValue (0.6f);
    rackSpace.selectVariation (0, true, false);
    knob.setLoadValue (0.6f);
    knob.setWidgetValue ({}, 0.3f);
    fader.setWidgetValue ({}, 0.35f);

    ASSERT_TRUE (manager.switchToRackSpace (other, -1, true));

    for (auto* variation : rackSpace.getVariations())
    {
        SCOPED_TRACE (variation->name.toStdString());
        EXPECT_EQ (variation->values[0].value, 0.6f);
    }

    EXPECT_EQ (rackSpace.getVariations()[0]->values[1].value, 0.35f) << "other widgets keep what was captured";

    ASSERT_TRUE (manager.switchToRackSpace (0, -1, true));
    EXPECT_EQ (knob.getValue(), 0.6f);
    rackSpace.selectVariation (1, true, false);
    EXPECT_EQ (knob.getValue(), 0.6f) << "the other variation no longer holds its old 0.4";

    // The first RACKSPACE is this fixture's, and the first PARAM of each PRESET is its knob. The
    // values have passed through text here, hence the comparison with a float tolerance.
    const auto saved = manager.createXml (false);
    const auto* element = saved->getChildByName ("RACKSPACE");
    ASSERT_NE (element, nullptr);
    int presets = 0;

    for (auto* preset : element->getChildWithTagNameIterator ("PRESET"))
    {
        ++presets;
        const auto* param = preset->getChildByName ("PARAM");
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getIntAttribute ("widgetId"), (int) knob.getRuntimeId());
        EXPECT_FLOAT_EQ ((float) param->getDoubleAttribute ("value"), 0.6f) << preset->getStringAttribute ("name");
    }

    // Without this count the loop above would also pass if no PRESET had been written.
    EXPECT_EQ (presets, 2);
}

TEST_F (Variations, DeletionKeepsAtLeastOneAndMovesToANeighbour)
{
    rackSpace.addVariation ("B");
    rackSpace.addVariation ("C");
    EXPECT_FALSE (rackSpace.deleteVariation (3));

    // "C" is current and its knob goes to 0.0 uncaptured. -1 removes "C", and "B" at index 1 takes
    // over with its 0.1. Deleting index 0 then shifts "B" down, and the current index has to
    // follow it; as the last one left, "B" can't be deleted.
    knob.setWidgetValue ({}, 0.0f);
    EXPECT_TRUE (rackSpace.deleteVariation (-1));
    EXPECT_EQ (rackSpace.getCurrentVariation(), 1);
    EXPECT_EQ (knob.getValue(), 0.1f) << "the widgets take the new current variation's values";

    EXPECT_TRUE (rackSpace.deleteVariation (0));
    EXPECT_EQ (rackSpace.getVariations()[rackSpace.getCurrentVariation()]->name, "B");
    EXPECT_FALSE (rackSpace.deleteVariation (-1));
}

TEST_F (Variations, ADeletedWidgetLeavesEveryVariation)
{
    rackSpace.addVariation ("B");
    // Entries point at their widgets, so one left behind in a variation that isn't current would
    // outlive its widget. The fixture's knob and fader must not be used after this.
    rackSpace.getPanel().removeAll();

    for (auto* variation : rackSpace.getVariations())
        EXPECT_TRUE (variation->values.isEmpty());
}

TEST_F (Variations, PresetElementCarriesNameNumberAndValues)
{
    rackSpace.addVariation ("B");
    rackSpace.addVariation ("C");
    // Gives the variation at index 2 the number 259, which is 256 + 3. One without a number gets
    // no attribute at all.
    manager.assignProgramChange (0, 2, 3, 1, false);

    const auto withNumber = rackSpace.getVariations()[2]->createXml();
    EXPECT_EQ (withNumber->getIntAttribute ("pcNumber"), 259);
    EXPECT_FALSE (rackSpace.getVariations()[1]->createXml()->hasAttribute ("pcNumber"));

    Preset snapshot (&rackSpace, "Song part");
    snapshot.captureWidgetValues();
    EXPECT_FALSE (snapshot.createXml()->hasAttribute ("pcNumber")) << "a record outside the list";

    // Three of the six entries stay: both for the fader, since duplicates are kept in file order,
    // and the knob's without values. Id 0, a missing id and an unknown id are dropped.
    const auto element = juce::parseXML ("<PRESET name=\"Read\" pcNumber=\"12\">"
                                         "<PARAM widgetId=\"" + juce::String (fader.getRuntimeId()) + "\" value=\"0.2\" onLoadValue=\"0.7\"/>"
                                         "<PARAM widgetId=\"" + juce::String (knob.getRuntimeId()) + "\"/>"
                                         "<PARAM widgetId=\"0\" value=\"0.5\"/><PARAM value=\"0.5\"/><PARAM widgetId=\"999\" value=\"0.5\"/>"
                                         "<PARAM widgetId=\"" + juce::String (fader.getRuntimeId()) + "\" value=\"0.3\"/></PRESET>");
    // Has to be set before the reading, which consults it: the first entry then stores 0.7 instead
    // of its value 0.2.
    fader.updateOnLoadVux = true;
    int programChange = 0;
    const auto read = Preset::createFromXml (*element, rackSpace, programChange);

    EXPECT_EQ (read->name, "Read");
    EXPECT_EQ (programChange, 12);
    ASSERT_EQ (read->values.size(), 3) << "entries that name no widget of the rackspace are dropped";
    EXPECT_EQ (read->values[0].widget, &fader);
    EXPECT_EQ (read->values[0].value, 0.7f) << "a widget that updates on load stores its load value";
    EXPECT_EQ (read->values[1].widget, &knob);
    // -1 lies outside the 0 to 1 of a widget and marks a value the file didn't give. A missing
    // load value follows the value, as the 0.3 of the last entry shows.
    EXPECT_EQ (read->values[1].value, -1.0f);
    EXPECT_EQ (read->values[1].onLoadValue, -1.0f);
    EXPECT_EQ (read->values[2].value, 0.3f);
    EXPECT_EQ (read->values[2].onLoadValue, 0.3f);
}

TEST_F (Variations, SavedIdsFindTheWidgetsOfTheirOwnRackspace)
{
    auto& other = *manager.getRackSpace (manager.createNewRackSpace (true));
    auto& otherWidget = test::addWidget (other);
    // Read with the id this fixture's knob holds: it takes a fresh id and keeps that one as saved id.
    auto& late = test::addWidgetFromXml (other, "<WIDGET type=\"0\" id=\"" + juce::String (knob.getRuntimeId()) + "\"/>");
    ASSERT_EQ (late.getSavedId(), knob.getRuntimeId());

    // The first id belongs to the knob in rackspace 0 but must lead to the widget in the other
    // rackspace that was saved under it. The second is matched by its runtime id.
    const auto element = juce::parseXML ("<PRESET><PARAM widgetId=\"" + juce::String (knob.getRuntimeId()) + "\" value=\"0.5\"/>"
                                         "<PARAM widgetId=\"" + juce::String (otherWidget.getRuntimeId()) + "\" value=\"0.5\"/></PRESET>");
    // Starts at 0, so the -1 expected below proves that a missing pcNumber is reported and not
    // just left alone.
    int programChange = 0;
    const auto read = Preset::createFromXml (*element, other, programChange);

    EXPECT_EQ (programChange, -1);
    ASSERT_EQ (read->values.size(), 2);
    EXPECT_EQ (read->values[0].widget, &late);
    EXPECT_EQ (read->values[1].widget, &otherWidget);
}

} // namespace
} // namespace vux
