// The quick rackspace selector, run modally and answered by keys and buttons as a user would.
#include "document/Preset.h"
#include "support/ProgramServicesForTests.h"
#include "document/RackSpace.h"
#include "support/MainWindowFixture.h"
#include "support/QuickSelectorAnswers.h"
#include "ui/browser/QuickRackspaceSelector.h"
#include "ui/browser/RackSpacesTreeView.h"

namespace vux
{
namespace
{
// These cases run the real modal selector over three rackspaces with two variations each, and
// compare its result with both output indices. choose() queues an answer and then opens the
// selector, which blocks until the answer closes it from inside the modal loop. press() builds
// such an answer from filter text and keys. Indices count from 0, and -1 in both outputs means
// nothing was chosen.
class QuickRackspaceSelectorTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();

        for (auto name : { "Piano", "Organ", "Strings" })
        {
            auto* rackSpace = show().getRackSpace (show().createNewRackSpace (true));
            rackSpace->name = name;
            // A new rackspace already has one variation, so "Soft" becomes index 1.
            rackSpace->addVariation ("Soft");
        }
    }

    /** Runs the selector with the answer; the result and both outputs. */
    static std::tuple<bool, int, int> choose (test::ModalAnswers::Answer answer)
    {
        test::ModalAnswers answers;
        // Queued before the call below, which does not return until something closes the selector.
        answers.then (std::move (answer));
        // 7 is neither a valid index here nor the -1 of a cancelled choice, so a selector that
        // leaves an output unwritten is caught.
        int rackspace = 7, variation = 7;
        const auto chosen = QuickRackspaceSelector::selectRackspace (test::programServices(), rackspace, variation);
        EXPECT_TRUE (answers.allAnswered());
        return { chosen, rackspace, variation };
    }

    static test::ModalAnswers::Answer press (std::vector<juce::KeyPress> keys, const juce::String& filter = {})
    {
        // Keys and filter are copied because the answer runs after press() has returned.
        return [keys, filter] (juce::Component& modal)
        {
            auto& selector = dynamic_cast<QuickRackspaceSelector&> (modal);
            // The filter goes in first, so the keys act on the narrowed list.
            test::typeIntoFilter (selector, filter);

            for (const auto& key : keys)
                selector.teFilter.keyPressed (key);
        };
    }
};

const juce::KeyPress returnKey (juce::KeyPress::returnKey), escapeKey (juce::KeyPress::escapeKey),
                     upKey (juce::KeyPress::upKey), downKey (juce::KeyPress::downKey);

TEST_F (QuickRackspaceSelectorTest, ReturnAtOnceGivesTheFirstVariationOfTheFirstRackspace)
{
    EXPECT_EQ (choose (press ({ returnKey })), std::make_tuple (true, 0, 0));
}

TEST_F (QuickRackspaceSelectorTest, EscapeAndCancelGiveNothing)
{
    EXPECT_EQ (choose (press ({ escapeKey })), std::make_tuple (false, -1, -1));
    EXPECT_EQ (choose (test::chooseInQuickSelector ({}, 1, "Cancel")), std::make_tuple (false, -1, -1));
    // The third way out is the window's own close button, which must clear both outputs just as
    // Escape and Cancel do.
    EXPECT_EQ (choose ([] (juce::Component& modal)
                       {
                           if (auto* window = modal.findParentComponentOfClass<juce::DialogWindow>())
                               window->closeButtonPressed();
                       }),
               std::make_tuple (false, -1, -1));
}

TEST_F (QuickRackspaceSelectorTest, TheFilterNarrowsTheListIgnoringCase)
{
    // Strings is the one row left, yet the result is 2: the index counts in the show, not in the
    // filtered list.
    EXPECT_EQ (choose (press ({ returnKey }, "STR")), std::make_tuple (true, 2, 0));
    EXPECT_EQ (choose (test::chooseInQuickSelector ("zzz")), std::make_tuple (false, -1, -1)) << "nothing listed";
}

TEST_F (QuickRackspaceSelectorTest, UpFromAFirstVariationGoesToTheLastOfTheRackspaceAbove)
{
    // Both start as the opposite of what is expected, so an answer that never ran cannot pass.
    bool firstOpen = false, secondOpen = true;
    EXPECT_EQ (choose ([&] (juce::Component& modal)
                       {
                           auto& selector = dynamic_cast<QuickRackspaceSelector&> (modal);
                           // From (0, 0) the keys lead to (0, 1), then (1, 0), and Up returns to
                           // (0, 1).
                           press ({ downKey, downKey, upKey }) (modal);
                           auto* root = selector.getTree().getRootItem();
                           // Read while the selector is still open, since its tree goes away with
                           // it.
                           firstOpen = root->getSubItem (0)->isOpen();
                           secondOpen = root->getSubItem (1)->isOpen();
                           selector.btnOk.triggerClick();
                       }),
               std::make_tuple (true, 0, 1));
    EXPECT_TRUE (firstOpen);
    EXPECT_FALSE (secondOpen);

    // On the first rackspace's first variation, Up changes nothing; Shift-Up is the editor's.
    EXPECT_EQ (choose (press ({ upKey, juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0), returnKey })),
               std::make_tuple (true, 0, 0));
}

} // namespace
} // namespace vux
