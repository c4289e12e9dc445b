// What a script reaches of the windows through the main window: notifications over the main
// panel, the rackspace title, and its own rackspace's script editor.
#include "support/MainWindowFixture.h"

#include "document/RackSpace.h"
#include "ui/script/ScriptEditorWindow.h"
#include "script/library/ScriptShowServices.h"
#include "script/runtime/ScriptCallbackScheduler.h"
#include "ui/script/ScriptEditorWindow.h"

namespace vux
{
namespace
{
struct MainWindowScripts : test::MainWindowFixture
{
    /** Compiles the script into the current rackspace, lets its initialisation run on the
        script thread, then delivers what it posted to the message thread. */
    void run (const juce::String& script)
    {
        auto& rackSpace = *show().getCurrentRackSpace (true);
        rackSpace.scriptText = script;
        ASSERT_EQ (rackSpace.CompileAndRun().status, ScriptCompileResult::compiledAndStarted);

        juce::WaitableEvent done;
        ScriptCallbackScheduler::getInstance()->scheduleClosure ([] (void* e) { static_cast<juce::WaitableEvent*> (e)->signal(); }, &done);
        ASSERT_TRUE (done.wait (10000));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
};

TEST_F (MainWindowScripts, NotificationsQueueInOrderAndTheTitleReplacesTheName)
{
    run ("Initialization\n"
         "  Notify(\"first\")\n  Notify(\"first\")\n  Notify(\"second\")\n"
         "  SetWindowTitle(\"Encore\")\n"
         "End");

    // The first shows at once; a repeat of the same text is queued again, not merged.
    ASSERT_FALSE (panel().getMessagesShown().isEmpty());
    EXPECT_EQ (panel().getMessagesShown()[0], "first");
    EXPECT_EQ (panel().getMessageQueue(), juce::StringArray ({ "first", "second" }));
    EXPECT_EQ (panel().getRackspaceNameLabel().getText(), "Encore");
}

TEST_F (MainWindowScripts, OpenAndCloseReachTheCallingRackspacesEditor)
{
    auto& rackSpace = *show().getCurrentRackSpace (true);

    run ("Initialization OpenScriptWindow() End");
    auto* editor = ScriptEditorWindow::findFor (rackSpace.uid);
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isVisible());

    run ("Initialization CloseScriptWindow() End");
    EXPECT_FALSE (editor->isVisible());
}

TEST_F (MainWindowScripts, WithoutTheMainWindowTheCallsAreDropped)
{
    window.reset();
    EXPECT_EQ (ScriptWindowServices::getCurrent(), nullptr);
    run ("Initialization Notify(\"nobody\") SetWindowTitle(\"x\") OpenScriptWindow() End");
    EXPECT_EQ (ScriptEditorWindow::findFor (show().getCurrentRackSpace (true)->uid), nullptr);
}

} // namespace
} // namespace vux
