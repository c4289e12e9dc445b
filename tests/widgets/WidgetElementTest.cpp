// The WIDGET element: what the writer writes in the file and copy forms, and how the reader
// treats missing, legacy, out-of-range and taken values; then a whole show with a bound knob
// through save and load, checked by xmllint.
#include "app/Globals.h"
#include "WidgetTestFixture.h"

#include "widgets/VXPanelWidget.h"
#include "widgets/VuxRackButton.h"
#include "widgets/VuxRackLabel.h"

namespace vux
{
namespace
{
using test::addWidgetFromXml;

struct WidgetElement : test::WidgetTest
{
    // Builds a widget from one element without putting it in the panel; the caller owns it. The
    // text must be well-formed XML, since the parsed element is used directly. The result is null
    // for a type the reader does not know.
    std::unique_ptr<VuxRackWidget> read (const juce::String& xml)
    {
        const auto element = juce::parseXML (xml);
        return test::readWidget (rackSpace, *element);
    }
};

TEST_F (WidgetElement, TheCopyFormLeavesOutIdentityBindingAndHandle)
{
    const auto gainId = rackSpace.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
    // The bound widget has a handle and OSC switched on, so whatever the copy form drops was there
    // to be dropped. The unbound one shows that the value is left out only where a binding would
    // supply it.
    auto& bound = addBoundWidget (gainId, 1);
    bound.setWidgetHandle ("Bal");
    bound.setEnableOSC (true);
    auto& unbound = test::addWidget (rackSpace);
    unbound.setWidgetValue ({}, 0.3f);

    // The argument chooses the form: false for the file, true for a copy.
    const auto file = bound.createXml (false);
    const auto copy = bound.createXml (true);

    for (const auto* name : { "id", "nodeId", "paramIndex", "widgetValue" })
    {
        EXPECT_TRUE (file->hasAttribute (name)) << name;
        EXPECT_FALSE (copy->hasAttribute (name)) << name;
    }

    EXPECT_EQ (file->getStringAttribute ("widgetHandle"), "Bal");
    EXPECT_EQ (file->getIntAttribute ("enableOSC"), 1);
    EXPECT_FALSE (file->hasAttribute ("enableVXScript"));
    // The fallbacks "missing" and -1 tell an attribute that is written empty or as 0 from one that
    // is not written.
    EXPECT_EQ (copy->getStringAttribute ("widgetHandle", "missing"), "");
    EXPECT_EQ (copy->getIntAttribute ("enableOSC", -1), 0);
    EXPECT_EQ (copy->getIntAttribute ("enableVXScript", -1), 0);
    EXPECT_TRUE (unbound.createXml (true)->hasAttribute ("widgetValue")) << "an unbound copy keeps its value";

    // Attributes in the order the format has them, kind attributes last.
    const auto order = juce::StringArray ({ "type", "style", "id", "x", "y", "width", "height", "caption", "overrideName",
                                            "captionVisible", "captionHeight", "reflectMIDI", "reflectMIDIOn", "midiSource",
                                            "midiDevice", "midiData", "rigId", "nodeId", "paramIndex", "widgetValue",
                                            "backPlate", "backPlateVisible", "min", "max", "invert", "invertMIDI",
                                            "displayRange", "ignoresVariations", "enableDirectedOSC",
                                            "directedOSCAddressPattern", "directedOSCIPAddressAndPort", "widgetHandle",
                                            "enableOSC", "groupName", "widgetMoveBehavior", "updateOnLoadVux",
                                            "updateOnActivateRackspace" });

    // Names are compared by position, so an attribute added, dropped or moved within this list
    // fails from that place on. Attributes after the list are not looked at.
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (file->getAttributeName (i), order[i]) << i;
}

TEST_F (WidgetElement, AWidgetThatUpdatesOnLoadWritesItsLoadValue)
{
    auto& knob = test::addWidget (rackSpace);
    knob.updateOnLoadVux = true;
    knob.setWidgetValue ({}, 0.4f);
    knob.setLoadValue (0.9f);
    // The live value now differs from the load value, so 0.9 in the element can only come from the
    // latter.
    knob.setWidgetValue ({}, 0.1f);

    EXPECT_FLOAT_EQ ((float) knob.createXml (false)->getDoubleAttribute ("widgetValue"), 0.9f);
}

TEST_F (WidgetElement, TheReaderTakesDefaultsLimitsAndLegacyNames)
{
    // Both limits lie outside 0 to 1 and the wrong way round. Each is brought into the range by
    // itself, 1.5 to 1 and -2 to 0, and the pair is not swapped, so min stays above max.
    const auto knob = read ("<WIDGET type=\"0\" style=\"15\" min=\"1.5\" max=\"-2\" displayRange=\"3\" "
                            "updateOnActivateRackspace=\"1\" widgetoscname=\"Old\" widgetobjectscriptingname=\"Older\"/>");
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (knob->getStyle(), 0) << "style 15 is built as style 0";
    EXPECT_EQ (knob->getMin(), 1.0f);
    EXPECT_EQ (knob->getMax(), 0.0f);
    EXPECT_EQ (knob->getDisplayRange(), 2) << "3 leaves the knob's own setting";
    EXPECT_EQ (knob->getCaptionHeight(), 0.0f) << "a missing caption height reads 0";
    EXPECT_FALSE (knob->isCaptionVisible());
    EXPECT_FALSE (knob->updateOnActivateRackspace) << "only with updateOnLoadVux";
    // With both legacy names present, widgetoscname wins over widgetobjectscriptingname.
    EXPECT_EQ (knob->getWidgetHandle(), "Old");
    EXPECT_FALSE (knob->isOSCEnabled());

    // An empty widgetHandle counts as absent, so the reader goes on to the legacy name.
    EXPECT_EQ (read ("<WIDGET widgetHandle=\"\" widgetobjectscriptingname=\"Older\"/>")->getWidgetHandle(), "Older");

    // An unknown type gives no widget at all, unlike an unknown style, which falls back to 0.
    for (const auto type : { 6, -1, 1000 })
        EXPECT_EQ (read ("<WIDGET type=\"" + juce::String (type) + "\"/>"), nullptr) << type;

    const auto damaged = read ("<WIDGET type=\"2\" style=\"5\" x=\"nan\" width=\"1e30\" widgetValue=\"inf\" min=\"abc\" "
                               "rigId=\"-5\" paramIndex=\"-7\" nodeId=\"99\" directedOSCAddressPattern=\"/a b\" "
                               "directedOSCIPAddressAndPort=\"1.2.3.4:70000\" enableDirectedOSC=\"1\"/>");
    ASSERT_NE (damaged, nullptr);
    EXPECT_EQ (damaged->getStyle(), 0);
    // The x that is not a number becomes 0, while the width of 1e30 is a number and is limited to
    // 1.
    EXPECT_EQ (damaged->getRelativeGeometry(), juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ (damaged->getValue(), 0.0f) << "numbers that do not parse read as 0";
    EXPECT_EQ (damaged->getMin(), 0.0f);
    EXPECT_EQ (damaged->getRigControlUid(), 0u);
    EXPECT_EQ (damaged->getParamIndex(), -1);
    // The pattern contains a space and the port is above 65535, so the element's request to enable
    // directed OSC is not followed.
    EXPECT_FALSE (damaged->isDirectedOSCEnabled());
    EXPECT_TRUE (damaged->getDirectedOSCAddressPattern().isEmpty());
}

TEST_F (WidgetElement, NumbersBeyondTheirTypeReadAsDamaged)
{
    // The class library's reader wraps an exponent this long round to "1e1" and an id beyond
    // an int round to a small one; both are damage, never a value of the file.
    const auto knob = read ("<WIDGET type=\"0\" id=\"4294967303\" min=\"1e4294967297\" max=\"1e9999999999\" "
                            "paramIndex=\"-2147483648\" nodeId=\"-99999999999999999999\"/>");
    ASSERT_NE (knob, nullptr);
    // Wrapped round, min would read as 1e1, which is 10, and be limited to 1. Reading 0 shows that
    // the text was rejected before any limit applied.
    EXPECT_EQ (knob->getMin(), 0.0f);
    EXPECT_EQ (knob->getMax(), 0.0f);
    // The id is 2 to the power of 32 plus 7, so keeping only its low 32 bits would give 7, an id
    // that another widget could have.
    EXPECT_NE (knob->getSavedId(), 7u);
    EXPECT_EQ (knob->getParamIndex(), -1);
}

TEST_F (WidgetElement, SavedIdsAreTakenBackOrKeptBesideAFreshOne)
{
    // Ids are counted for the whole process, so the test works from the current count instead of
    // fixed numbers.
    const auto counter = VuxRackWidget::getIdCounter();
    auto& restored = addWidgetFromXml (rackSpace, "<WIDGET type=\"0\" id=\"" + juce::String (counter + 5) + "\"/>");
    // Nobody holds this id yet, so the widget takes it as its own and can be found under it.
    EXPECT_EQ (restored.getRuntimeId(), counter + 5);
    EXPECT_EQ (VuxRackWidget::getWidgetWithId (counter + 5), &restored);
    EXPECT_EQ (test::addWidget (rackSpace).getRuntimeId(), counter + 6) << "the counter was raised";

    auto& clash = addWidgetFromXml (rackSpace, "<WIDGET type=\"0\" id=\"" + juce::String (counter + 5) + "\"/>");
    // The id is taken by the restored widget and the next one by the widget added above, so the
    // fresh id must lie beyond both.
    EXPECT_GT (clash.getRuntimeId(), counter + 6) << "a fresh id";
    EXPECT_EQ (VuxRackWidget::getWidgetWithId (clash.getRuntimeId()), &clash);
    EXPECT_EQ (clash.getSavedId(), counter + 5);
    EXPECT_EQ (VuxRackWidget::getWidgetWithId (counter + 5), &restored) << "the live widget keeps its id";

    // A widget outside a rackspace has the id 0, which stands for none and is never found by a
    // lookup.
    const auto withoutRackspace = test::makeLooseWidget (VuxRackWidget::knobType);
    EXPECT_EQ (withoutRackspace->getRuntimeId(), 0u);
    EXPECT_EQ (VuxRackWidget::getWidgetWithId (0), nullptr);
}

TEST_F (WidgetElement, OlderFilesAnswerOSCUnderAnyHandle)
{
    struct Case { float version; bool loading; const char* enableOSC; bool expected; };
    // Versions 1.5 and 0.0 switch OSC on whatever the attribute says, but only while a show is
    // loading. Version 3.4 goes by the attribute, and so does an element read outside loading,
    // even with 1.5 set.
    const Case cases[] { { 1.5f, true, "0", true }, { 0.0f, true, "0", true }, { 3.4f, true, "0", false },
                         { 3.4f, true, "1", true }, { 1.5f, false, "0", false } };

    for (const auto& c : cases)
    {
        // The reader takes version and loading state from the manager, so both must be set before
        // the element is read.
        manager.setLoadedVersion (c.version);
        manager.setLoading (c.loading);
        const auto widget = read ("<WIDGET type=\"0\" widgetHandle=\"H\" enableOSC=\"" + juce::String (c.enableOSC) + "\"/>");
        // The manager is put back before the check: the widget settled its answer while it was
        // read and does not ask again.
        manager.setLoading (false);
        manager.setLoadedVersion (RackSpaceManager::currentFileVersion);
        EXPECT_EQ (widget->isOSCEnabled(), c.expected) << c.version << (c.loading ? " loading" : "");
    }
}

TEST_F (WidgetElement, KindAttributesRoundTrip)
{
    auto& button = dynamic_cast<VuxRackButton&> (test::addWidget (rackSpace, VuxRackWidget::buttonType, 4));
    button.setMomentaryToLatching (true);
    // The widget that read returns is a temporary and lives to the end of this statement, long
    // enough for the question put to it.
    EXPECT_TRUE (dynamic_cast<VuxRackButton&> (*read (button.createXml (false)->toString())).isMomentaryToLatching());

    auto& panel = dynamic_cast<VXPanelWidget&> (test::addWidget (rackSpace, VuxRackWidget::panelType));
    panel.bckgColor = juce::Colour (0x0a0b0c0d);
    panel.outlineRound = 0;
    const auto panelXml = panel.createXml (false);
    // The first digit of 0a0b0c0d is dropped, so the reader has to accept seven digits and still
    // find the same colour, as checked below.
    EXPECT_EQ (panelXml->getStringAttribute ("bckgColor"), "a0b0c0d") << "lowercase, without leading zeros";
    EXPECT_EQ (panelXml->getStringAttribute ("outlineColor"), "fff5f5f5");
    const auto panelCopy = read (panelXml->toString());
    EXPECT_EQ (dynamic_cast<VXPanelWidget&> (*panelCopy).bckgColor, juce::Colour (0x0a0b0c0d));
    EXPECT_EQ (dynamic_cast<VXPanelWidget&> (*panelCopy).outlineRound, 0);

    struct Case { const char* attributes; float fontSize; int textPos; juce::Justification justification; float alpha; };
    // A font size is cut to a whole number, 22.7 to 22, with 0.1 as the least and 15 when missing.
    // Position 7 is kept as read. Dimming at value 0 gives an alpha of 0.1, but only for
    // usesDimming 1; -1 leaves the label opaque.
    const Case cases[] {
        { "fontSize=\"22.7\" textPos=\"0\" usesDimming=\"1\" widgetValue=\"0\"", 22.0f, 0, juce::Justification::centredTop, 0.1f },
        { "fontSize=\"0\" textPos=\"7\" widgetValue=\"0\"", 0.1f, 7, juce::Justification::centred, 1.0f },
        { "textPos=\"2\" usesDimming=\"-1\" widgetValue=\"0\"", 15.0f, 2, juce::Justification::centredBottom, 1.0f },
    };

    for (const auto& c : cases)
    {
        const auto widget = read (juce::String ("<WIDGET type=\"4\" ") + c.attributes + "/>");
        auto& label = dynamic_cast<VuxRackLabel&> (*widget);
        EXPECT_FLOAT_EQ (label.getFontSize(), c.fontSize) << c.attributes;
        EXPECT_EQ (label.getTextPosition(), c.textPos) << c.attributes;
        // The tolerance is one step of an alpha stored in 8 bits, which cannot hold 0.1 exactly.
        EXPECT_NEAR (label.getAlpha(), c.alpha, 1.0f / 255.0f) << c.attributes;
    }
}

//==============================================================================
TEST_F (WidgetElement, AShowWithABoundKnobSavesLoadsAndSavesTheSame)
{
    const auto piano = addEPiano();

    if (piano == 0)
        GTEST_SKIP() << "mda-lv2 is not installed";

    auto& knob = addBoundWidget (piano, 2);
    // The knob's 0.5 lies half way through this range, so the parameter gets 0.2 + 0.5 * 0.4 =
    // 0.4.
    knob.setRange (0.2f, 0.6f);
    knob.setCaption ("Hardness");
    knob.setOverrideName (true);
    knob.setWidgetHandle ("Hard");
    knob.setWidgetValue ({}, 0.5f);
    auto& slider = addBoundWidget (piano, 3, VuxRackWidget::sliderType);
    slider.setWidgetValue ({}, 0.7f);
    test::addWidget (rackSpace, VuxRackWidget::labelType);
    test::addWidget (rackSpace, VuxRackWidget::panelType);
    parameterOf (piano, 3).setValueNotifyingHost (0.3f); // the plug-in moves the slider's parameter
    // The slider follows the plug-in through the message loop. Saving before it has done so would
    // write its old 0.7.
    test::dispatchUntil ([&] { return slider.getValue() == 0.3f; }, 2000);
    ASSERT_NEAR (parameterOf (piano, 2).getValue(), 0.4f, 1.0e-6f);

    const auto first = file ("first.vux"), second = file ("second.vux");
    ASSERT_EQ (manager.saveAs (first, false, false, false), juce::FileBasedDocument::savedOk);
    ASSERT_TRUE (manager.loadFrom (first, false).wasOk());

    // Loading builds the rackspace anew, so everything below is looked up again and not through
    // the references from before.
    auto& loaded = *manager.getRackSpace (0);
    ASSERT_EQ (loaded.getPanelWidgets().size(), 4);
    // The node's id is taken from the loaded knob, the first widget added, and not assumed to be
    // the one from before saving.
    const auto loadedPiano = (juce::uint32) loaded.getPanelWidgets()[0]->getNodeId();
    const auto& parameters = loaded.getGraph().getNodeForId (loadedPiano)->getProcessor()->getParameters();
    // Messages left over from loading are handled first, so the parameters are read in their final
    // state.
    test::runPendingMessages();
    EXPECT_NEAR (parameters[2]->getValue(), 0.4f, 1.0e-6f) << "the knob sent its value through its own range";
    EXPECT_NEAR (parameters[3]->getValue(), 0.3f, 1.0e-6f) << "the slider keeps the plug-in's value";
    EXPECT_EQ (loaded.getPanelWidgets()[0]->getCaptionTemplate(), "Hardness");
    EXPECT_EQ (loaded.getPanelWidgets()[0]->getWidgetHandle(), "Hard");

    ASSERT_EQ (manager.saveAs (second, false, false, false), juce::FileBasedDocument::savedOk);
    // Only the panel's part of the two files is compared; differences elsewhere in them do not
    // matter here.
    const auto rackView = [] (const juce::File& f)
    {
        return juce::parseXML (f)->getChildByName ("RACKSPACE")->getChildByName ("RACKVIEW")->toString();
    };
    EXPECT_EQ (rackView (first), rackView (second));

    juce::ChildProcess xmllint;
    // The tool has to be installed, or the test fails here. With --noout it prints nothing but its
    // complaints.
    ASSERT_TRUE (xmllint.start (juce::StringArray { "xmllint", "--noout", second.getFullPathName() }));
    // Reading the output waits for the process to end, so the exit code is known on the next line.
    const auto output = xmllint.readAllProcessOutput();
    EXPECT_EQ (xmllint.getExitCode(), 0u) << output;
}

} // namespace
} // namespace vux
