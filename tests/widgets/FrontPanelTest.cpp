// What a rackspace does with its front panel's widgets: activation lets them hear the
// program's notifications and re-sends the values that variations leave alone, deactivation
// makes MIDI pick-up wait again, and the RACKVIEW element keeps the panels with their widgets.
#include "app/Globals.h"
#include "WidgetTestFixture.h"

#include "app/NotificationNames.h"
#include "document/RackSpaceOSCManager.h"
#include "document/Preset.h"
#include "ui/panel/RackUnit.h"
#include "ui/panel/RackView.h"
#include "ui/panel/RackViewClipboard.h"
#include "ui/panel/WidgetAlignment.h"
#include "ui/panel/WidgetListBox.h"
#include "widgets/VuxRackLabel.h"
#include "widgets/WidgetStyleInfo.h"
#include "widgets/WidgetStyleRegistry.h"

#include <algorithm>

namespace vux
{
namespace
{
using test::runPendingMessages;

// Adds panel helpers to the widget fixture, which supplies the rackspace, the bound widgets and
// access to block parameters. Tests reach the same panel object in two ways: through the general
// interface of getPanel and, for panels, selection and edit mode, as a RackView. A rackspace
// starts with one panel of size 11, so panels that a test adds follow it from index 1 unless the
// test removes it first.
struct FrontPanel : test::WidgetTest
{
    juce::uint32 addGainBlock()
    {
        return rackSpace.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
    }

    // Casting to a reference throws when the panel is of another class, so a wrong type fails the
    // test here and not later through a null pointer.
    RackView& view() { return dynamic_cast<RackView&> (rackSpace.getPanel()); }

    /** A widget on a panel at a place inside the margins. */
    VuxRackWidget& widgetAt (RackUnit& unit, juce::Rectangle<int> bounds, int type = VuxRackWidget::knobType, int style = 0)
    {
        auto& w = unit.addWidget (test::makeWidget (rackSpace, type, style));
        w.setBounds (bounds);
        // Layout works from the recorded relative place. Without this call the next resize would
        // not keep the bounds just set.
        w.recordRelativeGeometry();
        return w;
    }

    // The complete element as text serves as a snapshot: two equal strings mean that nothing which
    // gets saved has changed.
    juce::String panelText() { return rackSpace.getPanel().createXml()->toString(); }

    // Keeps the order of the widgets, so a test can compare the result with a literal list.
    static juce::StringArray handlesOf (const juce::Array<VuxRackWidget*>& widgets)
    {
        juce::StringArray handles;

        for (auto* w : widgets)
            handles.add (w->getWidgetHandle());

        return handles;
    }
};

TEST_F (FrontPanel, ActivationResendsWhatVariationsLeaveAloneAndDeactivationResetsPickUp)
{
    const auto gain = addGainBlock();
    auto& kept = addBoundWidget (gain, 0);
    auto& varied = addBoundWidget (gain, 1);
    auto& title = test::addWidget (rackSpace, VuxRackWidget::labelType);
    title.setCaption ("[rackspace]");
    // Only this widget is marked. The other follows variations, and the difference decides which
    // of the two sends its value again on activation.
    kept.ignoresVariations = true;
    kept.setWidgetValue ({}, 0.3f);
    varied.setWidgetValue ({}, 0.6f);

    rackSpace.deactivate (true, false);
    // Written straight to the parameters, so that a later value of 0.3 or 0.55 can only have come
    // from a widget.
    parameterOf (gain, 0).setValue (0.9f); // changed behind the widgets' backs
    parameterOf (gain, 1).setValue (0.9f);

    varied.widgetMoveBehavior = 1;
    // With this move behaviour a controller has to come near the widget's value before it takes
    // hold. Here 0.1 is 0.5 away from 0.6.
    varied.midiControllerChanged (0.1f);
    EXPECT_FLOAT_EQ (varied.getValue(), 0.6f) << "far from the widget: not caught";

    rackSpace.activate();
    EXPECT_NEAR (parameterOf (gain, 0).getValue(), 0.3f, 1.0e-6f) << "a widget that ignores variations sends again";
    // Activation leaves this parameter at the 0.9 set above, because its widget follows
    // variations.
    EXPECT_NEAR (parameterOf (gain, 1).getValue(), 0.9f, 1.0e-6f);

    // The widgets hear the program's notifications: a rename reaches the label showing it.
    rackSpace.name = "Stage";
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_RACK_SPACE_CHANGED);
    // Action messages are delivered through the message queue, so the label sees the new name only
    // after the queue has run.
    runPendingMessages();
    EXPECT_EQ (dynamic_cast<VuxRackLabel&> (title).getShownText(), "Stage");

    rackSpace.deactivate (true, false);
    // 0.55 is only 0.05 from the 0.6 last read, so the controller catches the widget and moves it.
    varied.midiControllerChanged (0.55f);
    EXPECT_FLOAT_EQ (varied.getValue(), 0.55f) << "deactivation made the pick-up wait afresh";

    parameterOf (gain, 1).setValue (0.9f);
    // Unlike activation, this call also sends the values of widgets that follow variations, so
    // 0.55 replaces the 0.9 written just before.
    rackSpace.getPanel().resendWidgetsOfNodes ({ gain });
    EXPECT_NEAR (parameterOf (gain, 1).getValue(), 0.55f, 1.0e-6f);
}

TEST_F (FrontPanel, TheRackViewElementKeepsPanelsAndWidgets)
{
    test::addWidget (rackSpace).setWidgetValue ({}, 0.25f);
    auto& view = dynamic_cast<RackView&> (rackSpace.getPanel());
    // Both size and style differ from the first panel's, so swapped or defaulted attributes would
    // show in the checks below.
    auto& second = view.addRackUnit (13, 11);
    second.addWidget (test::makeWidget (rackSpace, VuxRackWidget::buttonType, 1));

    const auto element = rackSpace.getPanel().createXml();
    ASSERT_EQ (element->getNumChildElements(), 2);
    EXPECT_EQ (element->getChildElement (0)->getIntAttribute ("size"), 11) << "a new rackspace starts with a panel of size 11";
    EXPECT_EQ (element->getChildElement (1)->getIntAttribute ("size"), 13);
    EXPECT_EQ (element->getChildElement (1)->getIntAttribute ("style"), 11);

    // Restoring replaces what is there: the counts stay at two panels and two widgets instead of
    // doubling. The view object survives, but references to the earlier panels and widgets must
    // not be used afterwards.
    rackSpace.getPanel().restoreFromXml (*element);
    EXPECT_EQ (view.getNumRackUnits(), 2);
    ASSERT_EQ (rackSpace.getPanelWidgets().size(), 2);
    EXPECT_FLOAT_EQ (rackSpace.getPanelWidgets()[0]->getValue(), 0.25f);
    EXPECT_EQ (rackSpace.getPanel().createXml()->toString(), element->toString()) << "read and written again unchanged";

    // Several faults at once: a size and a style out of range, a widget type that does not exist
    // and a foreign element. The panel still loads with the default size 11 and style 0, and the
    // widget of type 5 is kept.
    const auto damaged = juce::parseXML ("<RACKVIEW><RACKUNIT size=\"99\" style=\"15\"><WIDGET type=\"9\"/><WIDGET type=\"5\"/>"
                                         "</RACKUNIT><OTHER/></RACKVIEW>");
    rackSpace.getPanel().restoreFromXml (*damaged);
    ASSERT_EQ (view.getNumRackUnits(), 1);
    EXPECT_EQ (view.getRackUnit (0)->getUnitStyle(), 0);
    EXPECT_EQ (view.getRackUnit (0)->getUnitSize(), 11);
    EXPECT_EQ (rackSpace.getPanelWidgets().size(), 1) << "an unknown kind is skipped";
}

//==============================================================================
TEST_F (FrontPanel, PanelsOfEverySizeAndStyleAreWrittenAndReadBackUnchanged)
{
    // Removes the starting panel, so that the index of each panel matches its place in the table
    // below.
    view().removeAllRackUnits();
    const std::pair<int, int> sizesAndStyles[] = { { 10, 0 }, { 13, 11 }, { 11, 5 }, { 12, 1 } };

    for (const auto& [size, style] : sizesAndStyles)
    {
        auto& unit = view().addRackUnit (size, style);
        // Sizes count from 9: size 10 is one unit high, size 13 is four.
        EXPECT_EQ (unit.getHeight(), (size - 9) * RackUnit::unitHeight);
        // The value is derived from the style, so each panel carries its own and a mix-up between
        // panels would show. Style 11 gives 0.05 * 11 = 0.55, which is checked below.
        widgetAt (unit, { 40, 30, 60, 60 }).setWidgetValue ({}, 0.05f * (float) style);
        auto& label = widgetAt (unit, { 140, 30, 80, 40 }, VuxRackWidget::labelType);
        label.setOverrideName (true);
        label.setCaption ("Unit " + juce::String (size));
    }

    const auto saved = panelText();
    // Goes through text and not through the element in memory, so the written form of the numbers
    // is tested as well.
    rackSpace.getPanel().restoreFromXml (*juce::parseXML (saved));
    EXPECT_EQ (panelText(), saved) << "loading and saving again gives the same element";
    ASSERT_EQ (view().getNumRackUnits(), 4);
    EXPECT_EQ (view().getRackUnit (1)->getUnitSize(), 13);
    EXPECT_EQ (view().getRackUnit (1)->getUnitStyle(), 11);
    EXPECT_FLOAT_EQ (view().getRackUnit (1)->getWidgets()[0]->getValue(), 0.55f);

    // A stored style past the last reads as the default; a missing size as the default size.
    rackSpace.getPanel().restoreFromXml (*juce::parseXML ("<RACKVIEW><RACKUNIT size=\"10\" style=\"15\"/><RACKUNIT/></RACKVIEW>"));
    // The bad style is replaced on its own, and the valid size 10 beside it is kept.
    EXPECT_EQ (view().getRackUnit (0)->getUnitStyle(), 0);
    EXPECT_EQ (view().getRackUnit (0)->getUnitSize(), 10);
    EXPECT_EQ (view().getRackUnit (1)->getUnitSize(), 11);
}

TEST_F (FrontPanel, AShowWrittenByEarlierVersionsKeepsItsWidgetsAndValues)
{
    // As shows were written before panels could be edited: ids, bindings and values.
    const auto gain = addGainBlock();
    // Places are fractions and not pixels. The node id is filled in from the block just made, so
    // that the binding finds a real parameter.
    const auto text = "<RACKVIEW><RACKUNIT size=\"12\" style=\"3\">"
                      "<WIDGET type=\"0\" style=\"2\" id=\"41\" x=\"0.2\" y=\"0.5\" width=\"0.05\" height=\"0.2\" caption=\"Drive\""
                      " overrideName=\"1\" nodeId=\"" + juce::String (gain) + "\" paramIndex=\"0\" widgetValue=\"0.75\""
                      " widgetHandle=\"Drive\" enableOSC=\"1\"/>"
                      "<WIDGET type=\"3\" style=\"1\" id=\"42\" x=\"0.4\" y=\"0.5\" width=\"0.05\" height=\"0.2\" widgetValue=\"1\"/>"
                      "</RACKUNIT></RACKVIEW>";
    rackSpace.getPanel().restoreFromXml (*juce::parseXML (text));

    ASSERT_EQ (view().getNumRackUnits(), 1);
    EXPECT_EQ (view().getRackUnit (0)->getUnitStyle(), 3);
    const auto widgets = rackSpace.getPanelWidgets();
    ASSERT_EQ (widgets.size(), 2);
    EXPECT_FLOAT_EQ (widgets[0]->getValue(), 0.75f);
    // Restoring works outwards too: the saved widget value is sent on to the block's parameter.
    EXPECT_NEAR (parameterOf (gain, 0).getValue(), 0.75f, 1.0e-6f) << "the bound parameter took the value";
    EXPECT_EQ (widgets[0]->getCaption(), "Drive");
    EXPECT_EQ (VuxRackWidget::getWidgetWithId (41), widgets[0]) << "variations find it by its saved id";
    EXPECT_EQ (rackSpace.getPanel().findWidgetByHandle ("Drive"), widgets[0]);
    EXPECT_FLOAT_EQ (widgets[1]->getValue(), 1.0f);
}

TEST_F (FrontPanel, NodeLookUpsFindDetachAndKeepTheWidgetsOfABlock)
{
    // The second block is there to show that look-ups and detaching go by node id and leave other
    // blocks' widgets alone.
    const auto gain = addGainBlock(), other = addGainBlock();
    auto& first = addBoundWidget (gain, 0);
    auto& second = addBoundWidget (gain, 1);
    auto& elsewhere = addBoundWidget (other, 0);
    first.setRange (0.2f, 0.8f);
    second.setWidgetValue ({}, 0.4f);
    first.setWidgetHandle ("Volume");

    // The bindings come back in the order the widgets were added, and the checks by index rely on
    // that.
    const auto bindings = rackSpace.getPanel().getWidgetsOfNode (gain);
    ASSERT_EQ (bindings.size(), 2);
    EXPECT_EQ (bindings[0].widget, &first);
    EXPECT_EQ (bindings[1].widget, &second);
    EXPECT_EQ (bindings[1].paramIndex, 1);

    juce::Array<RackSpacePanel::WidgetState> states;
    // Fills the caller's array with one state per widget, in the same order as the bindings: the
    // range set on the first, the value set on the second.
    rackSpace.getPanel().saveWidgetStatesOfNode (gain, states);
    ASSERT_EQ (states.size(), 2);
    EXPECT_FLOAT_EQ (states[0].minimum, 0.2f);
    EXPECT_FLOAT_EQ (states[0].maximum, 0.8f);
    EXPECT_FLOAT_EQ (states[1].value, 0.4f);

    EXPECT_EQ (rackSpace.getPanel().findWidgetByHandle ("Volume"), &first);
    EXPECT_EQ (rackSpace.getPanel().findWidgetByHandle ("volume"), nullptr) << "letter case counts";
    EXPECT_EQ (rackSpace.getPanel().findWidgetByHandle ({}), nullptr) << "an empty handle names no widget";

    // Detaching clears the binding but keeps the widget, which then reports node 0. The reference
    // to it therefore stays valid.
    rackSpace.getPanel().detachWidgetsFromNode (gain);
    EXPECT_TRUE (rackSpace.getPanel().getWidgetsOfNode (gain).isEmpty());
    EXPECT_EQ (first.getNodeId(), 0);
    EXPECT_EQ (elsewhere.getNodeId(), (int) other) << "widgets of other blocks stay bound";
}

//==============================================================================
TEST_F (FrontPanel, CopyingTwoWidgetsPastesTwoNewOnesInEditModeWithIdsAndHandlesOfTheirOwn)
{
    auto& unit = *view().getRackUnit (0);
    auto& knob = widgetAt (unit, { 40, 30, 60, 60 });
    auto& button = widgetAt (unit, { 140, 30, 60, 40 }, VuxRackWidget::buttonType, 1);
    knob.setWidgetHandle ("Lead");
    knob.setEnableOSC (true);
    knob.setWidgetValue ({}, 0.3f);
    // Edit mode comes first because the test expects pasted widgets to take it over from the view.
    view().setEditMode (true);
    view().selectWidget (&knob, true);
    // Passing false adds the button to the knob that is already selected, so two widgets are
    // copied.
    view().selectWidget (&button, false);

    const auto text = createClipboardText (view());
    const auto element = juce::parseXML (text);
    ASSERT_NE (element, nullptr);
    EXPECT_TRUE (element->hasTagName ("VUXSTAGEDATA"));
    EXPECT_EQ (element->getNumChildElements(), 2);

    // Pasting goes into the same rackspace, so the originals remain and the total becomes 2 + 2 =
    // 4.
    ASSERT_TRUE (pasteClipboardText (view(), text).wasOk());
    const auto widgets = rackSpace.getPanelWidgets();
    ASSERT_EQ (widgets.size(), 4);
    // The paste replaced the selection, which gives the test a way to reach the new widgets
    // without searching for them.
    const auto pasted = view().getSelectedWidgets();
    ASSERT_EQ (pasted.size(), 2) << "the pasted widgets are the selection";

    for (auto* w : pasted)
    {
        EXPECT_TRUE (w->isInEditMode());
        EXPECT_NE (w->getRuntimeId(), knob.getRuntimeId());
        EXPECT_NE (w->getRuntimeId(), button.getRuntimeId());
        EXPECT_NE (w->getBounds(), knob.getBounds()) << "a copy does not hide its original";
        // The knob was copied with OSC switched on, so this shows that the setting does not travel
        // with the copy.
        EXPECT_FALSE (w->isOSCEnabled());
    }

    // Pasted widgets keep the order of the copied ones: the knob first, then the button.
    EXPECT_EQ (pasted[0]->getType(), VuxRackWidget::knobType);
    EXPECT_EQ (pasted[1]->getStyle(), 1);
    EXPECT_EQ (pasted[0]->getWidgetHandle(), "") << "a copy answers to no handle until it is given one";
    EXPECT_EQ (rackSpace.getPanel().findWidgetByHandle ("Lead"), &knob);
    EXPECT_NE (pasted[0]->getRuntimeId(), pasted[1]->getRuntimeId());

    // Handles carried in from outside are made unique, so no OSC address or script binding
    // collides; ids in the text are not taken over.
    const auto outside = "<VUXSTAGEDATA><WIDGET type=\"0\" style=\"0\" id=\"" + juce::String (knob.getRuntimeId())
                         + "\" widgetHandle=\"Lead\" enableOSC=\"1\"/><WIDGET type=\"0\" style=\"0\" widgetHandle=\"Lead\"/>"
                           "<WIDGET type=\"0\" widgetHandle=\"a b/c\"/></VUXSTAGEDATA>";
    ASSERT_TRUE (pasteClipboardText (view(), outside).wasOk());
    const auto fromOutside = view().getSelectedWidgets();
    ASSERT_EQ (fromOutside.size(), 3);
    // The knob already holds "Lead", so the two incoming ones get the suffixes 1 and 2. A handle
    // with a space and a slash is not repaired but dropped.
    EXPECT_EQ (handlesOf (fromOutside), juce::StringArray ({ "Lead_1", "Lead_2", "" }));
    // The pasted text named the knob's own id. Had it been taken over, this look-up would no
    // longer lead to the knob.
    EXPECT_EQ (VuxRackWidget::getWidgetWithId (knob.getRuntimeId()), &knob);
    EXPECT_TRUE (knob.isOSCEnabled());
}

TEST_F (FrontPanel, ClipboardTextThatIsNoPanelDataChangesNothing)
{
    auto& unit = *view().getRackUnit (0);
    widgetAt (unit, { 40, 30, 60, 60 });
    view().setEditMode (true);
    // Taken after edit mode is switched on, so that only a paste can make the later comparisons
    // differ.
    const auto before = panelText();

    // The cases range from plain and empty text over cut-off XML and foreign roots to the right
    // root with no usable widget inside. A bare RACKUNIT is refused although it is the root of a
    // template file, and the last text defines an entity that refers to itself.
    const char* const texts[] = {
        "hello",
        "",
        "<VUXSTAGEDATA><WIDGET type=\"0\" style=\"0\"",
        "<VUXRACK><WIDGET type=\"0\"/></VUXRACK>",
        "<RACKUNIT size=\"10\"><WIDGET type=\"0\"/></RACKUNIT>",
        "<VUXSTAGEDATA><WIDGET type=\"77\"/><WIDGET/><OTHER/></VUXSTAGEDATA>",
        "<VUXSTAGEDATA/>",
        "<!DOCTYPE a [<!ENTITY e \"&e;\">]><VUXSTAGEDATA>&e;</VUXSTAGEDATA>",
    };

    for (const auto* text : texts)
    {
        const auto result = pasteClipboardText (view(), text);
        EXPECT_TRUE (result.failed()) << text;
        EXPECT_FALSE (result.getErrorMessage().isEmpty()) << text;
        // Compared after every text and not just at the end, so a partial paste is reported with
        // the text that caused it.
        EXPECT_EQ (panelText(), before) << text;
    }

    // Only what is valid is kept: an unknown kind beside a known one is skipped, an
    // impossible place lands inside the panel.
    ASSERT_TRUE (pasteClipboardText (view(), "<VUXSTAGEDATA><WIDGET type=\"99\"/><WIDGET type=\"3\" style=\"1\" x=\"1e30\""
                                             " y=\"nan\" width=\"-4\" height=\"inf\"/></VUXSTAGEDATA>").wasOk());
    // One widget was there before, and of the two pasted only the one of type 3 is accepted.
    ASSERT_EQ (unit.getWidgets().size(), 2);
    // A huge x, a y that is not a number, a negative width and an infinite height must all be
    // brought to finite bounds within the panel.
    EXPECT_TRUE (unit.getLocalBounds().contains (unit.getWidgets()[1]->getBounds()));
}

TEST_F (FrontPanel, ACopiedPanelPastesBelowTheSelectedOneWithItsWidgets)
{
    auto& first = *view().getRackUnit (0);
    // A second panel shows where the copy goes: between the two and not at the end.
    auto& last = view().addRackUnit (10, 0);
    first.setUnitStyle (7);
    widgetAt (first, { 40, 30, 60, 60 }).setWidgetHandle ("Lead");
    auto& title = widgetAt (first, { 140, 30, 80, 40 }, VuxRackWidget::labelType);
    title.setOverrideName (true);
    title.setCaption ("Title");
    view().setEditMode (true);
    // With a panel selected and no widget, the whole panel is what gets copied.
    view().selectRackUnit (&first);

    const auto text = createClipboardText (view());
    ASSERT_TRUE (pasteClipboardText (view(), text).wasOk());
    ASSERT_EQ (view().getNumRackUnits(), 3);
    auto& pasted = *view().getRackUnit (1);
    // The same object has moved from index 1 to 2, so pasting shifts the panels below and does not
    // rebuild them.
    EXPECT_EQ (view().getRackUnit (2), &last);
    EXPECT_EQ (view().getSelectedRackUnit(), &pasted);
    EXPECT_EQ (pasted.getUnitSize(), first.getUnitSize());
    EXPECT_EQ (pasted.getUnitStyle(), 7);
    ASSERT_EQ (pasted.getWidgets().size(), 2);
    EXPECT_TRUE (pasted.getWidgets()[0]->isInEditMode());
    EXPECT_EQ (pasted.getWidgets()[1]->getCaption(), "Title");
    EXPECT_EQ (pasted.getWidgets()[0]->getWidgetHandle(), "");
    // The copy is as high as the first panel, which is why that height counts twice.
    EXPECT_EQ (view().getContentHeight(), first.getHeight() * 2 + last.getHeight() + RackView::trailingMargin);

    view().selectRackUnit (nullptr);
    EXPECT_TRUE (createClipboardText (view()).isEmpty()) << "nothing selected, nothing copied";
}

TEST_F (FrontPanel, APanelTemplateIsWrittenAsACopyAndLoadsBack)
{
    auto& unit = view().addRackUnit (13, 11);
    auto& knob = widgetAt (unit, { 40, 30, 60, 60 });
    knob.setWidgetHandle ("Lead");
    // Bound to a block on purpose, so that the missing nodeId in the file is a result of saving
    // and not of an unbound widget.
    knob.setNodeId ((int) addGainBlock());
    auto& title = widgetAt (unit, { 140, 30, 80, 40 }, VuxRackWidget::labelType);
    title.setOverrideName (true);
    title.setCaption ("Title");

    // The file is deleted when this object goes out of scope, so all reading has to happen within
    // the test.
    const juce::TemporaryFile temporary (".vxpanel");
    const auto file = temporary.getFile();
    ASSERT_TRUE (unit.saveTemplate (file).wasOk());

    const auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);
    EXPECT_TRUE (written->hasTagName ("RACKUNIT"));
    EXPECT_EQ (written->getIntAttribute ("size"), 13);
    EXPECT_EQ (written->getIntAttribute ("style"), 11);

    // Ids and block bindings have a meaning only inside the rackspace they came from, so a
    // template must leave them out.
    for (auto* widget : written->getChildWithTagNameIterator ("WIDGET"))
        for (auto* attribute : { "id", "nodeId", "paramIndex" })
            EXPECT_FALSE (widget->hasAttribute (attribute)) << attribute;

    // Starts with another size and style, so that the values checked below can only come from the
    // file.
    auto& loaded = view().addRackUnit (10, 0);
    ASSERT_TRUE (loaded.loadTemplate (rackSpace, file).wasOk());
    EXPECT_EQ (loaded.getUnitSize(), 13);
    EXPECT_EQ (loaded.getUnitStyle(), 11);
    // Passing true writes the panel as a copy, the form the template has. Only then can the two
    // texts be equal, since the loaded widgets have ids of their own.
    EXPECT_EQ (loaded.createXml (true)->toString(), written->toString()) << "loaded as it was written";
    EXPECT_EQ (loaded.getWidgets()[0]->getNodeId(), 0);
    EXPECT_NE (loaded.getWidgets()[0]->getRuntimeId(), knob.getRuntimeId());
}

//==============================================================================
TEST_F (FrontPanel, DeletingWidgetsOrAPanelLeavesNoPointerBehind)
{
    const auto gain = addGainBlock();
    auto& unit = view().addRackUnit (11, 0);
    auto& a = widgetAt (unit, { 40, 30, 60, 60 });
    auto& b = widgetAt (unit, { 140, 30, 60, 60 });
    auto& kept = widgetAt (*view().getRackUnit (0), { 40, 30, 60, 60 });
    a.setNodeId ((int) gain);
    a.setParamIndex (0);
    b.setNodeId ((int) gain);
    b.setParamIndex (1);

    // Three widgets share the group, so the count can be followed as they go: 3, then 2, then only
    // the kept one, then none.
    for (auto* w : { &a, &b, &kept })
        ASSERT_TRUE (w->setGroupName ("Pair"));

    a.setWidgetHandle ("Gone");
    a.setEnableOSC (true);
    rackSpace.addVariation ("Verse");

    // Each variation now holds entries that point to these widgets. Such pointers would dangle if
    // deleting a widget did not remove them.
    for (auto* variation : rackSpace.getVariations())
        variation->captureWidgetValues();

    // Read now, because the reference is dead once the widget has been deleted.
    const auto idOfA = a.getRuntimeId();
    view().setEditMode (true);
    view().selectWidget (&a, true);
    view().deleteSelectedWidgets();

    EXPECT_TRUE (view().getSelectedWidgets().isEmpty());
    EXPECT_EQ (VuxRackWidget::getWidgetWithId (idOfA), nullptr);
    EXPECT_EQ (rackSpace.getWidgetGroup ("Pair").size(), 2);
    EXPECT_FALSE (rackSpace.getOSCManager().hasAddressStartingWith ("/Gone/"));
    EXPECT_EQ (rackSpace.getWidgetByHandle ("Gone"), nullptr);
    // Two widgets were bound to the block, and the one on parameter 1 is left.
    EXPECT_EQ (rackSpace.getPanel().getWidgetsOfNode (gain).size(), 1);

    // A whole panel: its widgets leave the selection, the groups and every variation.
    view().selectWidget (&b, true);
    // Deletes the panel together with its widgets, so neither the unit nor b may be used from here
    // on.
    view().removeRackUnit (&unit);
    EXPECT_TRUE (view().getSelectedWidgets().isEmpty());
    EXPECT_EQ (rackSpace.getWidgetGroup ("Pair"), juce::Array<VuxRackWidget*> ({ &kept }));

    // Checks every entry in each variation, since capturing values stored the widgets in all of
    // them.
    for (auto* variation : rackSpace.getVariations())
        for (const auto& entry : variation->values)
            EXPECT_EQ (entry.widget, &kept);

    // The Delete key removes the selected panel.
    auto& spare = view().addRackUnit (10, 0);
    view().selectRackUnit (&spare);
    EXPECT_TRUE (view().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    // Only the panel the rackspace started with remains, the one that carries the kept widget.
    EXPECT_EQ (view().getNumRackUnits(), 1);
    EXPECT_EQ (view().getSelectedRackUnit(), nullptr);

    view().selectWidget (&kept, true);
    view().removeAllRackUnits();
    EXPECT_TRUE (view().getSelectedWidgets().isEmpty());
    EXPECT_TRUE (rackSpace.getWidgetGroup ("Pair").isEmpty());
}

//==============================================================================
TEST_F (FrontPanel, ADroppedPaletteEntryMakesItsWidgetOrAnOrgansNineDrawbars)
{
    const WidgetStyleInfo* drawbar = nullptr;
    const WidgetStyleInfo* slider = nullptr;

    // Takes the first match of each kind. The addresses matter later, because the palette row is
    // found by comparing pointers.
    for (auto* entry : WidgetStyleRegistry::getInstance().getAllStyles())
    {
        if (drawbar == nullptr && entry->type == VuxRackWidget::knobType && entry->style == 10)
            drawbar = entry;

        if (slider == nullptr && entry->type == VuxRackWidget::sliderType)
            slider = entry;
    }

    ASSERT_NE (drawbar, nullptr) << "the palette offers drawbars";
    ASSERT_NE (slider, nullptr);

    auto& unit = view().addRackUnit (12, 0);
    view().setEditMode (true);
    WidgetListBox list;

    // Dropped as the palette list describes its row, onto a panel of a panel being edited.
    const auto describe = [&list] (const WidgetStyleInfo& entry, bool nine)
    {
        // The filter is set to the entry's own category and refreshed first, as a row number only
        // makes sense within the list being shown.
        list.setCategoryFilter (entry.category);
        list.refresh();
        const auto& shown = list.getShownStyles();
        const auto row = (int) (std::find (shown.begin(), shown.end(), &entry) - shown.begin());
        // Set before the description is requested, so that the description can carry the choice.
        list.dropNineAtOnce = nine;
        juce::SparseSet<int> rows;
        // The end of a range is exclusive, so this selects exactly one row.
        rows.addRange ({ row, row + 1 });
        return list.getDragSourceDescription (rows);
    };

    const auto drop = [&] (const WidgetStyleInfo& entry, bool nine, juce::Point<int> at)
    {
        const juce::DragAndDropTarget::SourceDetails details (describe (entry, nine), &list, at);
        EXPECT_TRUE (unit.isInterestedInDragSource (details));
        // Plays the calls of a real drag in order. Entering sets the highlight, and the drop has
        // to clear it because no exit call follows.
        unit.itemDragEnter (details);
        EXPECT_TRUE (unit.isDragOver);
        unit.itemDropped (details);
        EXPECT_FALSE (unit.isDragOver);
        return view().getSelectedWidgets();
    };

    // Asks for nine although the entry is a slider, so the request has to be ignored.
    const auto single = drop (*slider, true, { 100, 50 });
    ASSERT_EQ (single.size(), 1) << "nine at once is only for drawbars";
    EXPECT_EQ (single[0]->getType(), VuxRackWidget::sliderType);
    EXPECT_EQ (single[0]->getStyle(), slider->style);
    // The drop point becomes the top left corner of the widget, not its centre.
    EXPECT_EQ (single[0]->getPosition(), juce::Point<int> (100, 50));
    EXPECT_TRUE (single[0]->isInEditMode());

    const auto organ = drop (*drawbar, true, { 200, 40 });
    ASSERT_EQ (organ.size(), 9);
    juce::Array<int> styles;

    for (int i = 0; i < organ.size(); ++i)
    {
        styles.add (organ[i]->getStyle());
        EXPECT_EQ (organ[i]->getType(), VuxRackWidget::knobType);

        if (i > 0)
        {
            EXPECT_GT (organ[i]->getX(), organ[i - 1]->getX()) << "left to right";
        }
    }

    // Each drawbar gets the style of its place in the row, not the style of the dropped entry: 11
    // twice, 12 four times and 10 three times.
    EXPECT_EQ (styles, juce::Array<int> ({ 11, 11, 12, 12, 10, 12, 10, 10, 12 }));
    EXPECT_EQ (drop (*drawbar, false, { 20, 20 }).size(), 1);
    // The slider, the nine drawbars and the single drawbar: 1 + 9 + 1 = 11.
    EXPECT_EQ (unit.getWidgets().size(), 11);

    // The same kind of description is refused once editing is off, so nothing can be dropped on a
    // panel in use.
    view().setEditMode (false);
    const juce::DragAndDropTarget::SourceDetails outsideEditing (describe (*slider, false), &list, {});
    EXPECT_FALSE (unit.isInterestedInDragSource (outsideEditing));
}

TEST_F (FrontPanel, AlignmentLinesWidgetsUpAfterTheFirstSelectedInsideTheMargins)
{
    auto& unit = view().addRackUnit (13, 0);
    // The first widget is the reference for lining up. The third lies between the other two across
    // but above both of them, so an order by selection would give other results than an order by
    // position.
    const juce::Rectangle<int> places[] = { { 100, 100, 60, 60 }, { 300, 140, 40, 80 }, { 200, 60, 50, 50 } };
    juce::Array<VuxRackWidget*> widgets;

    for (const auto& place : places)
        widgets.add (&widgetAt (unit, place));

    struct Case { WidgetAlignment alignment; std::vector<juce::Rectangle<int>> expected; };

    // The first widget spans 100 to 160 both ways. Bottom therefore gives 160 - 80 = 80 and 160 -
    // 50 = 110, and right gives 160 - 40 = 120 and 160 - 50 = 110. Distributing across puts the
    // third at 100 + 60 + 45 = 205, and distributing downwards puts the first at 60 + 50 - 15 =
    // 95.
    const Case cases[] = {
        { WidgetAlignment::top, { { 100, 100, 60, 60 }, { 300, 100, 40, 80 }, { 200, 100, 50, 50 } } },
        { WidgetAlignment::bottom, { { 100, 100, 60, 60 }, { 300, 80, 40, 80 }, { 200, 110, 50, 50 } } },
        { WidgetAlignment::left, { { 100, 100, 60, 60 }, { 100, 140, 40, 80 }, { 100, 60, 50, 50 } } },
        { WidgetAlignment::right, { { 100, 100, 60, 60 }, { 120, 140, 40, 80 }, { 110, 60, 50, 50 } } },
        { WidgetAlignment::sameSize, { { 100, 100, 60, 60 }, { 300, 140, 60, 60 }, { 200, 60, 60, 60 } } },
        // 100..340 holds 150 pixels of widgets: two gaps of 45.
        { WidgetAlignment::distributeHorizontally, { { 100, 100, 60, 60 }, { 300, 140, 40, 80 }, { 205, 60, 50, 50 } } },
        // 60..220 holds 190 pixels of widgets: they overlap, gaps of -15.
        { WidgetAlignment::distributeVertically, { { 100, 95, 60, 60 }, { 300, 140, 40, 80 }, { 200, 60, 50, 50 } } },
    };

    for (const auto& c : cases)
    {
        for (int i = 0; i < widgets.size(); ++i)
        {
            // Every case starts again from the same places, so the expected values do not depend
            // on the order of the table.
            widgets[i]->setBounds (places[i]);
            widgets[i]->recordRelativeGeometry();
        }

        alignWidgets (widgets, c.alignment);

        for (int i = 0; i < widgets.size(); ++i)
            EXPECT_EQ (widgets[i]->getBounds(), c.expected[(size_t) i]) << (int) c.alignment << " widget " << i;
    }

    // The places are recorded: a new layout keeps them.
    unit.setSize (unit.getWidth(), unit.getHeight());
    // Setting an unchanged size does not trigger a layout in JUCE, so it is called directly.
    unit.resized();
    // This is where the last case of the table left the third widget, so adding a case at the end
    // can change the expected place.
    EXPECT_EQ (widgets[2]->getBounds(), juce::Rectangle<int> (200, 60, 50, 50));

    // Two widgets are not distributed; the right edge stays inside the margins.
    widgets[0]->setBounds (unit.getWidth() - 80, 100, 60, 60);
    alignWidgets ({ widgets[0], widgets[1] }, WidgetAlignment::distributeHorizontally);
    // With only two widgets there is no one between them to move, so the call must leave both
    // places alone.
    EXPECT_EQ (widgets[1]->getX(), 300);
    widgets[1]->setSize (400, 80);
    // The reference now ends 20 pixels before the panel's right edge, and the other widget is 400
    // wide.
    alignWidgets ({ widgets[0], widgets[1] }, WidgetAlignment::right);
    EXPECT_LE (widgets[1]->getRight(), unit.getWidth());
}

TEST_F (FrontPanel, ThePaletteListSaysEmptyWhenItHasNothingToShow)
{
    // Counts pixels that are not fully transparent, so the test does not depend on the wording,
    // font or colour of the message.
    const auto drawnPixels = [] (WidgetListBox& list)
    {
        list.setBounds (0, 0, 240, 120);
        juce::Image image (juce::Image::ARGB, 240, 120, true);
        {
            // The inner scope ends the drawing context before the pixels are read.
            juce::Graphics g (image);
            // Paints the list along with its child components, which a plain call to paint would
            // leave out.
            list.paintEntireComponent (g, false);
        }

        int drawn = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                drawn += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

        return drawn;
    };

    WidgetListBox list;
    list.setCategoryFilter ("No Such Category");
    list.refresh();
    // Confirms that the filter left no rows, so that whatever is drawn below does not come from an
    // entry.
    ASSERT_TRUE (list.getShownStyles().empty());
    EXPECT_GT (drawnPixels (list), 0) << "an empty palette says so instead of showing nothing";
}

} // namespace
} // namespace vux
