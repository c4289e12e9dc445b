// Exporting every rackspace of the show into a folder (file names made from rackspace names
// by SafeFileName), and a name that collides asking before it overwrites.
#include "document/RackSpace.h"
#include "ui/commands/DocumentCommands.h"
#include "support/MainWindowFixture.h"
#include "support/MessageLoop.h"
#include "support/ModalAnswers.h"

namespace vux
{
namespace
{
class RackspaceExport : public test::MainWindowFixture
{
protected:
    RackSpace& addRackSpace (const juce::String& name)
    {
        auto* rackSpace = show().getRackSpace (show().createNewRackSpace (true));
        rackSpace->name = name;
        return *rackSpace;
    }

    juce::TemporaryFile folder;
};

TEST_F (RackspaceExport, ACollidingNameAsksAndADeclinedOverwriteIsReported)
{
    ASSERT_TRUE (folder.getFile().createDirectory());
    addRackSpace ("My Pad");
    addRackSpace ("My-Pad");
    addRackSpace (juce::String::fromUTF8 ("\xc3\x85" "bo"));

    test::ModalAnswers answers;
    answers.then ([] (juce::Component& modal) { test::ModalAnswers::clickButton (modal, "Cancel"); });
    answers.then ([] (juce::Component& modal) { test::ModalAnswers::clickButton (modal, "OK"); });

    DocumentCommands::exportAllRackSpaces (show(), folder.getFile());
    ASSERT_TRUE (test::dispatchUntil ([&] { return answers.allAnswered(); }, 10000))
        << answers.getTitlesSeen().joinIntoString (" | ");

    EXPECT_EQ (answers.getTitlesSeen()[1], "Rackspace not saved");

    const auto pad = folder.getFile().getChildFile ("My_Pad.rackspace");
    ASSERT_TRUE (pad.existsAsFile());
    EXPECT_TRUE (folder.getFile().getChildFile ("_bo.rackspace").existsAsFile());
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 2);

    // The declined overwrite left the first rackspace's file as it was.
    const auto xml = juce::parseXML (pad);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->toString().contains ("My Pad"));
    EXPECT_FALSE (xml->toString().contains ("My-Pad"));
}

} // namespace
} // namespace vux
