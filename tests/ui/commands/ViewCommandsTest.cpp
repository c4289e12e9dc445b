// The view and tool commands through the main window: cycling views, widget edit mode, the
// latency window, the MIDI assignment list, and the about box.
#include "app/Globals.h"
#include "app/AppSettings.h"
#include "midi/MIDIControlListener.h"
#include "support/WidgetTestSupport.h"
#include "midi/MIDIControlListenerCallback.h"
#include "document/RackSpace.h"
#include "platform/MidiDevices.h"
#include "support/CommandTestSupport.h"
#include "support/MainWindowFixture.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/MidiAssignmentViewer.h"
#include "ui/common/CommandIDs.h"
#include "ui/commands/ViewCommands.h"
#include "ui/panel/RackUnit.h"
#include "ui/panel/RackView.h"
#include "ui/tools/RigManagerComponent.h"
#include "ui/tools/RigManagerEntry.h"
#include "ui/tools/RigManagerWindow.h"

namespace vux
{
namespace
{
// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class ViewCommandsTest : public test::MainWindowFixture
{
};

TEST_F (ViewCommandsTest, CyclingAlternatesFrontAndWiringAndLeavesTheSetlistView)
{
    // Starts from a known tab, 0 for the front and 1 for the wiring, so the three steps below must
    // give 1, 0, 1.
    panel().showFrontOrBackView (0);
    juce::Array<int> tabs;

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (invoke (CommandIDs::cycleViews));
        tabs.add (panel().getCurrentTab());
    }

    EXPECT_EQ (tabs, juce::Array<int> ({ 1, 0, 1 }));

    // The setlist view is opened while tab 1 is the last one used. Cycling then has to close that
    // view and land on the front, tab 0.
    EXPECT_TRUE (invoke (CommandIDs::setlistView));
    EXPECT_TRUE (invoke (CommandIDs::cycleViews));
    EXPECT_FALSE (panel().isSetlistViewShowing());
    EXPECT_EQ (panel().getCurrentTab(), 0);

    EXPECT_TRUE (invoke (CommandIDs::connectionsView));
    EXPECT_EQ (panel().getCurrentTab(), 1);
    EXPECT_TRUE (invoke (CommandIDs::rizeridedView));
    EXPECT_EQ (panel().getCurrentTab(), 0);
}

TEST_F (ViewCommandsTest, FullScreenTwiceReturnsTheWindowToItsPlace)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto before = window->getBounds();
    // If something were in kiosk mode already, the first toggle would leave full screen instead of
    // entering it.
    ASSERT_EQ (desktop.getKioskModeComponent(), nullptr);

    EXPECT_TRUE (invoke (CommandIDs::toggleFullScreen));
    // The desktop has one kiosk component at a time, so this also shows that the main window
    // itself was enlarged and not a child.
    EXPECT_EQ (desktop.getKioskModeComponent(), window.get());

    EXPECT_TRUE (invoke (CommandIDs::toggleFullScreen));
    EXPECT_EQ (desktop.getKioskModeComponent(), nullptr);
    EXPECT_EQ (window->getBounds(), before);
}

TEST_F (ViewCommandsTest, WidgetEditViewGoesToTheFrontPanelFirst)
{
    // Edit mode edits the current rackspace's panel: there is one.
    show().createNewRackSpace (true);
    ASSERT_TRUE (show().switchToRackSpace (0, -1, false));
    // Starts on the wiring tab, so that arriving at tab 0 is the work of the edit command.
    panel().showFrontOrBackView (1);
    EXPECT_TRUE (invoke (CommandIDs::toggleWidgetEditView));
    EXPECT_EQ (panel().getCurrentTab(), 0);
    EXPECT_TRUE (panel().isInEditMode());

    EXPECT_TRUE (invoke (CommandIDs::toggleWidgetEditView));
    EXPECT_FALSE (panel().isInEditMode());
}

TEST_F (ViewCommandsTest, CopyAndPasteGoThroughTheSystemClipboardOnlyInEditMode)
{
    show().createNewRackSpace (true);
    ASSERT_TRUE (show().switchToRackSpace (0, -1, false));
    auto& rackSpace = *show().getCurrentRackSpace (false);
    // A cast to a reference throws when the panel is of another type, so the test fails here and
    // does not go on with a null pointer.
    auto& view = dynamic_cast<RackView&> (rackSpace.getPanel());
    auto& knob = test::addWidget (rackSpace);
    // The system clipboard may hold anything when the test starts. A known text makes it visible
    // whether the copy command wrote to it.
    juce::SystemClipboard::copyTextToClipboard ("before");

    // The knob is selected even outside edit mode, so the refused copy is due to the mode and not
    // to an empty selection.
    view.selectWidget (&knob, true);
    EXPECT_TRUE (invoke (CommandIDs::copy));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "before") << "outside edit mode nothing happens";

    EXPECT_TRUE (invoke (CommandIDs::toggleWidgetEditView));
    // Selected again, so the test does not depend on whether switching the mode keeps the
    // selection.
    view.selectWidget (&knob, true);
    EXPECT_TRUE (invoke (CommandIDs::copy));
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("<VUXSTAGEDATA>"));
    EXPECT_TRUE (invoke (CommandIDs::paste));
    // The original and its copy make two. The check must hold before the selection is looked at,
    // hence ASSERT.
    ASSERT_EQ (rackSpace.getPanelWidgets().size(), 2);
    EXPECT_NE (view.getSelectedWidgets().getFirst(), &knob) << "the copy is selected";

    // Paste also has to cope with text from other programs: the command counts as handled, and the
    // panel keeps its two widgets.
    juce::SystemClipboard::copyTextToClipboard ("hello");
    EXPECT_TRUE (invoke (CommandIDs::paste));
    EXPECT_EQ (rackSpace.getPanelWidgets().size(), 2) << "text that is no panel data changes nothing";
}

TEST_F (ViewCommandsTest, CopyingTellsHowManyWidgetsWentToTheClipboard)
{
    show().createNewRackSpace (true);
    ASSERT_TRUE (show().switchToRackSpace (0, -1, false));
    auto& rackSpace = *show().getCurrentRackSpace (false);
    auto& view = dynamic_cast<RackView&> (rackSpace.getPanel());
    auto& first = test::addWidget (rackSpace);
    auto& second = test::addWidget (rackSpace);
    auto& third = test::addWidget (rackSpace);
    ASSERT_TRUE (invoke (CommandIDs::toggleWidgetEditView));

    // A message may be on show or still waiting in the queue, so both lists are joined, with the
    // waiting ones last. The newest message is then the last entry. auto makes a copy, so adding
    // to it leaves the panel's own list alone.
    const auto messages = [this]
    {
        auto all = panel().getMessagesShown();
        all.addArray (panel().getMessageQueue());
        return all;
    };

    // Clears the selection explicitly, so the result does not depend on what adding the widgets
    // left selected.
    view.selectWidgets ({});
    EXPECT_TRUE (invoke (CommandIDs::copy));
    EXPECT_TRUE (messages().isEmpty()) << "nothing selected, nothing copied, nothing said";

    struct Case { juce::Array<VuxRackWidget*> selected; juce::String expected; };
    const Case cases[] = { { { &second }, "1 copied to clipboard" },
                           { { &first, &second, &third }, "3 copied to clipboard" } };

    // Messages pile up from one case to the next, so only the last one is compared.
    for (const auto& c : cases)
    {
        view.selectWidgets (c.selected);
        EXPECT_TRUE (invoke (CommandIDs::copy));
        EXPECT_EQ (messages().strings.getLast(), c.expected);
    }

    // Selects the unit that holds the first widget. The expected count of 3 means that all three
    // widgets sit in this one unit.
    view.selectRackUnit (dynamic_cast<RackUnit*> (first.getParentComponent()));
    // The previous case left three widgets selected. Without this check, a 3 below could come from
    // them and not from the unit.
    ASSERT_TRUE (view.getSelectedWidgets().isEmpty());
    EXPECT_TRUE (invoke (CommandIDs::copy));
    EXPECT_EQ (messages().strings.getLast(), "3 copied to clipboard") << "a copied panel takes its widgets along";
}

TEST_F (ViewCommandsTest, TheLatencyToolOpensOnceAndAfreshAfterClosing)
{
    EXPECT_TRUE (invoke (CommandIDs::measureLatency));
    // Borrowed from the main window, which owns the tool window. The pointer is good only until
    // the window is closed.
    auto* first = window->latencyTesterWindow.get();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getName(), "Latency Tool");

    EXPECT_TRUE (invoke (CommandIDs::measureLatency));
    // Comparing addresses is meaningful here, because the first window still exists.
    EXPECT_EQ (window->latencyTesterWindow.get(), first) << "one window";

    // Closing destroys the window and empties the owner's pointer, so first must not be used after
    // this line.
    first->closeButtonPressed();
    EXPECT_EQ (window->latencyTesterWindow, nullptr);

    EXPECT_TRUE (invoke (CommandIDs::measureLatency));
    // Checked only for being there: a new window may get the address of the old one, so comparing
    // it with first would prove nothing.
    EXPECT_NE (window->latencyTesterWindow, nullptr);
}

TEST_F (ViewCommandsTest, TheRigManagerWindowIsMadeOnceAndAfreshAfterClosing)
{
    EXPECT_TRUE (invoke (CommandIDs::rigManager));
    auto* rig = window->rigManagerWindow.get();
    ASSERT_NE (rig, nullptr);
    EXPECT_EQ (rig->getName(), "Rig Manager");

    // Hiding is not closing: the object stays with its owner, and the command has to show the same
    // window again.
    rig->setVisible (false);
    EXPECT_TRUE (invoke (CommandIDs::rigManager));
    EXPECT_EQ (window->rigManagerWindow.get(), rig) << "shown again while it exists";
    EXPECT_TRUE (rig->isVisible());

    rig->closeButtonPressed();   // nothing edited: no question
    // rig points to a destroyed window from here on, so the rest goes through the owner's pointer.
    EXPECT_EQ (window->rigManagerWindow, nullptr);

    EXPECT_TRUE (invoke (CommandIDs::rigManager));
    EXPECT_NE (window->rigManagerWindow, nullptr);
}

TEST_F (ViewCommandsTest, TheRigManagerWindowListsAnInputPluggedInWhileItIsOpen)
{
    auto& devices = Globals::getInstance().getMidiDevices();
    // Run once before the window opens, so that the virtual input is the one change the test makes
    // between this check and the next.
    window->checkMidiDevices (false);
    EXPECT_TRUE (invoke (CommandIDs::rigManager));
    // The cast is needed to reach getContent() and its device panel, which the rows are read from.
    auto* rig = dynamic_cast<RigManagerWindow*> (window->rigManagerWindow.get());
    ASSERT_NE (rig, nullptr);

    // Reads the rows afresh on each call, because a device check may change them. It uses rig, so
    // the window has to stay open as long as it is called.
    const auto rows = [rig]
    {
        juce::StringArray texts;
        auto& panel = rig->getContent().getDevicesPanel();

        for (int i = 0; i < panel.getNumRows(); ++i)
            texts.add (panel.getRow (i)->getMainText());

        return texts;
    };

    devices.addVirtualInput ("Hot Pads");
    window->checkMidiDevices (true);
    // StringArray::contains compares whole entries, so the complete row text has to match, the
    // part before the arrow included.
    EXPECT_TRUE (rows().contains ("(no name) --> Hot Pads")) << rows().joinIntoString (" | ");

    devices.removeVirtualDevice ("Hot Pads");
    window->checkMidiDevices (true);
    // Here the rows are joined and searched as one text, so the device name may not appear
    // anywhere, not even within a longer row.
    EXPECT_FALSE (rows().joinIntoString ("|").contains ("Hot Pads")) << rows().joinIntoString (" | ");
}

/** A learned control as the assignment list shows it. */
struct LearnedControl : MIDIControlListenerCallback
{
    explicit LearnedControl (juce::String controlName) : name (std::move (controlName)) {}
    // The value is ignored: the list needs only the name of a control.
    void midiControllerChanged (float) override {}
    juce::String getControlName() const override { return name; }
    juce::String name;
};

TEST_F (ViewCommandsTest, WithoutAGlobalRackspaceTheListHasGlobalAndWidgetRows)
{
    show().createNewRackSpace (true);
    ASSERT_TRUE (show().switchToRackSpace (0, -1, false));
    // The test's title depends on this, and it is why null is passed below as the second set of
    // assignments.
    ASSERT_EQ (show().getGlobalRackSpace(), nullptr);

    auto& listener = Globals::getInstance().getMidiControlListener();
    // Both controls are locals that get registered by address, so they have to be removed again
    // before the test ends.
    LearnedControl play ("Play"), knob ("Knob 1");
    listener.getGlobalCommandAssignments().add ("CC 20", &play);
    show().getRackSpace (0)->getMidiAssignments().add ("CC 21", &knob);
    listener.setActiveRackSpaceAssignments (&show().getRackSpace (0)->getMidiAssignments(), nullptr);

    const auto rows = ViewCommands::collectAssignmentRows (window->getServices());
    juce::StringArray kinds;

    for (const auto& row : rows)
        kinds.add (row.kind + ":" + row.controlName);

    // The order counts as well: global commands come before the widgets of the rackspace.
    EXPECT_EQ (kinds, juce::StringArray ({ "Global:Play", "Widget:Knob 1" }));

    // The list's columns share its width 1 : 2 : 3, the last less the scroll bar.
    MidiAssignmentViewer viewer (rows);
    // Of the 608 pixels, 600 are shared out as 100, 200 and 300, one, two and three sixths.
    viewer.setSize (608, 400);
    auto& header = viewer.getTable().getHeader();
    // The width is asked from the table and not written as a number, because it depends on the
    // look and feel in use.
    const auto scrollBar = viewer.getTable().getVerticalScrollBar().getWidth();
    EXPECT_EQ (header.getColumnWidth (1), 100);
    EXPECT_EQ (header.getColumnWidth (2), 200);
    EXPECT_EQ (header.getColumnWidth (3), 300 - scrollBar);
    EXPECT_EQ (viewer.getTable().getModel()->getNumRows(), 2);

    // The dialog opens over the main window and Escape closes it.
    test::ModalAnswers answers;
    // The key goes straight to the dialog's handler, so the test does not depend on keyboard
    // focus.
    answers.then ([] (juce::Component& modal) { modal.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
    EXPECT_TRUE (invoke (CommandIDs::showMidiAssignments));
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "MIDI Assignment List" }));

    // The listener is detached from the show's assignments first, then both controls are taken
    // out. Otherwise the lists would keep pointers to play and knob after these are gone.
    listener.setActiveRackSpaceAssignments (nullptr, nullptr);
    listener.getGlobalCommandAssignments().remove ("CC 20", &play);
    show().getRackSpace (0)->getMidiAssignments().remove ("CC 21", &knob);
}

TEST_F (ViewCommandsTest, TheAboutBoxLaysOutItsLabelsAndNamesTheBrand)
{
    auto& settings = AppSettings::getInstance();
    AboutBox plain (AppSettings::getInstance());
    plain.setSize (512, 260);
    // Worked out: 0.7578 x 512 is about 388, and 388 - 116 = 272. With a width of 232 the name is
    // centred on 388, the same centre the link is checked for below.
    EXPECT_EQ (plain.lblAppName.getBounds(), juce::Rectangle<int> (272, 32, 232, 40)) << "0.7578 W - 116";
    EXPECT_EQ (plain.lblAppVersion.getBounds(), juce::Rectangle<int> (312, 72, 150, 24));
    EXPECT_EQ (plain.link.getBounds().getCentreX(), 388) << "under the name";
    // 8 + 496 + 8 = 512, so the line leaves the same margin on both sides.
    EXPECT_EQ (plain.lblNotice.getBounds(), juce::Rectangle<int> (8, 218, 496, 24)) << "across the box";
    EXPECT_EQ (plain.lblAppName.getText(), "Vuxstage");
    // The bracket appears only with a brand name, as the branded box below shows.
    EXPECT_FALSE (plain.lblAppVersion.getText().contains ("("));
    EXPECT_NE (plain.logo, nullptr);

    // Set before the second box is built, since its text is checked straight after construction.
    settings.brandingLoaded = true;
    settings.brandName = "Brand";
    AboutBox branded (AppSettings::getInstance());
    EXPECT_TRUE (branded.lblAppVersion.getText().endsWith (" (Brand)"));
    // The settings are a singleton, so the brand is taken out again before the about command and
    // any later test.
    settings.brandingLoaded = false;
    settings.brandName.clear();

    test::ModalAnswers answers;
    answers.then ([] (juce::Component& modal) { modal.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
    EXPECT_TRUE (invoke (CommandIDs::about));
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "About" }));
}

/** Relative luminance of a colour, as the web's contrast rules define it. */
double luminance (juce::Colour c)
{
    // Turns a stored channel value into linear light: 0 to 255 becomes 0 to 1, then dark values
    // are divided and the others go through a power curve. 0 stays 0 and 255 stays 1.
    const auto channel = [] (juce::uint8 value)
    {
        const auto v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };

    // The three weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1, black on white gives 1.05 / 0.05 = 21, and the added 0.05 keeps the divisor above zero.
double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

juce::Colour averageColour (const juce::Image& image, juce::Rectangle<int> area)
{
    double r = 0, g = 0, b = 0;
    // Only the part of the area inside the image is read, so bounds that stick out do no harm to
    // the average.
    const auto clipped = area.getIntersection (image.getBounds());

    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            r += pixel.getRed(); g += pixel.getGreen(); b += pixel.getBlue();
        }

    // An area wholly outside the image has no pixels. The minimum of 1 avoids a division by zero,
    // and the result is then black.
    const auto n = juce::jmax (1, clipped.getWidth() * clipped.getHeight());
    return juce::Colour ((juce::uint8) (r / n), (juce::uint8) (g / n), (juce::uint8) (b / n));
}

TEST_F (ViewCommandsTest, EveryTextOfTheAboutBoxFitsAndStandsOutFromItsPicture)
{
    AboutBox box (AppSettings::getInstance());
    box.setSize (512, 260);
    // The picture has the size of the box, so the bounds of the labels can be used as picture
    // coordinates without conversion.
    juce::Image picture (juce::Image::RGB, 512, 260, true);
    {
        // The inner block ends the Graphics object before any pixel is read.
        juce::Graphics g (picture);
        // paint() draws only the box itself and not its child components. The colours measured
        // below are thus the background alone, without the text mixed in.
        box.paint (g);
    }

    // margins is the width a label's border takes from its bounds on the left and right together;
    // the text has to fit in what remains.
    struct Text { const char* what; juce::String text; juce::Font font; juce::Rectangle<int> bounds; juce::Colour colour; int margins; };
    const auto label = [] (const char* what, juce::Label& l)
    {
        return Text { what, l.getText(), l.getFont(), l.getBounds(), l.findColour (juce::Label::textColourId),
                      l.getBorderSize().getLeftAndRight() };
    };
    // The link is no Label, so its entry is written out by hand, with its font from AboutBox and
    // no margin.
    const Text texts[] {
        label ("name", box.lblAppName),
        label ("version", box.lblAppVersion),
        label ("licence line", box.lblNotice),
        { "link", box.link.getButtonText(), AboutBox::linkFont(), box.link.getBounds(),
          box.link.findColour (juce::HyperlinkButton::textColourId), 0 },
    };

    for (const auto& t : texts)
    {
        EXPECT_TRUE (picture.getBounds().contains (t.bounds)) << t.what;
        EXPECT_LE (t.font.getStringWidthFloat (t.text), (float) (t.bounds.getWidth() - t.margins)) << t.what << " is cut off";
        // 4.5 to 1 is the minimum the web's accessibility guidelines ask for normal text. The
        // background is taken as one average colour over the bounds of the text.
        EXPECT_GE (contrast (t.colour, averageColour (picture, t.bounds)), 4.5) << t.what << " does not stand out from the picture";
    }
}

} // namespace
} // namespace vux
