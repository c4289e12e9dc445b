// The program's small prompts as the user meets them: a prompt with tick boxes prints each
// box's text once, beside the box.
#include "app/UserDialogs.h"
#include "support/ModalAnswers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace vux
{
namespace
{
TEST (UserDialogs, APromptWithOptionsPrintsEachOptionsTextOnce)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    juce::StringArray namedComponents;
    test::ModalAnswers answers;
    answers.then ([&] (juce::Component& modal)
    {
        auto* box = dynamic_cast<juce::AlertWindow*> (&modal);
        ASSERT_NE (box, nullptr);

        // The box prints the name of each of its custom components above it.
        for (int i = 0; i < box->getNumCustomComponents(); ++i)
            namedComponents.add (box->getCustomComponent (i)->getName());
        test::ModalAnswers::clickButton (modal, "OK");
    });

    juce::String name = "Block";
    bool osc = false, script = true;
    askForTextWithOptions ("OSC/VXScript Handle name", "Please enter a new name", name, 0, {},
                           &osc, "Enable OSC", &script, "Use in VXScript");

    EXPECT_EQ (namedComponents.joinIntoString ("|"), "|") << "each tick box's text is printed by the box itself only";
}

} // namespace
} // namespace vux
