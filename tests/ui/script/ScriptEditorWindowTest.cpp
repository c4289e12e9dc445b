// The script editor window on a real rackspace of the show: its view, Compile and what it
// shows, the tabs, the live tab's text and the show file, its place, auto-declare on the
// rackspace's own blocks and widgets, and script files.
#include "document/ShowFixture.h"
#include "script/ScriptRuntimeTestSupport.h"

#include "app/NotificationNames.h"
#include "support/MessageLoop.h"
#include "ui/script/CodeEditorTab.h"
#include "ui/script/ScriptEditorWindow.h"
#include "ui/script/ScriptFiles.h"
#include "ui/script/ScriptView.h"
#include "ui/script/VXCodeEditorComponent.h"

namespace vux
{
namespace
{
using Position = juce::CodeDocument::Position;

struct ScriptEditor : test::ShowFixture
{
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        rackSpace().name = "Piano";
    }

    void TearDown() override
    {
        ScriptFiles::setChooser (nullptr);
        ScriptView::templateMenuChooser = nullptr;

        if (auto* box = juce::ModalComponentManager::getInstance()->getModalComponent (0))
            box->exitModalState (0);
    }

    RackSpace& rackSpace() { return *manager.getRackSpace (0); }
    ScriptEditorWindow& window() { return ScriptEditorWindow::showFor (rackSpace()); }
    ScriptView& view() { return window().getScriptView(); }
    VXCodeEditorComponent& liveEditor() { return view().getTab (0)->getEditor(); }
    juce::CodeDocument& liveDocument() { return view().getTab (0)->getDocument(); }

    /** Presses one of the view's buttons, as a click does once delivered. */
    void press (const juce::String& name) { view().buttonClicked (&view().getButton (name)); }

    void typeInto (VXCodeEditorComponent& editor, const juce::String& text)
    {
        for (auto c : text)
            editor.keyPressed (c == '\n' ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress (c, 0, c));
    }

    /** Compiles the live tab's text as the user would. */
    void compile (const juce::String& text)
    {
        liveEditor().loadContent (text);
        view().buttonClicked (&view().getCompileButton());
    }

    juce::String topModalTitle()
    {
        if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0)))
            return box->getName();

        return {};
    }

    test::CapturingLogSink log;
};

TEST_F (ScriptEditor, TheViewIsLaidOutForItsRackspace)
{
    window().setVisible (true);
    EXPECT_EQ (window().getName(), "Script Editor:  Piano");

    // The window fits the view's own size, give or take the frame a window manager draws.
    EXPECT_NEAR (view().getWidth(), 600, 4);
    EXPECT_NEAR (view().getHeight(), 400, 30);
    view().setSize (600, 400);
    EXPECT_EQ (view().getTabs().getTabNames()[0], "Piano Script (Live)");
    EXPECT_EQ (view().getCompileButton().getBounds(), juce::Rectangle<int> (506, 330, 80, 56));
    EXPECT_EQ (view().getResultBox().getBounds(), juce::Rectangle<int> (8, 326, 490, 64));
    EXPECT_EQ (view().getResultBox().getName(), "edtLog");
    EXPECT_TRUE (view().getResultBox().isReadOnly());

    // Renaming the rackspace retitles the window and the live tab.
    rackSpace().name = "Organ";
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_RACK_SPACE_CHANGED);
    EXPECT_TRUE (test::dispatchUntil ([this] { return window().getName() == "Script Editor:  Organ"; }));
    EXPECT_EQ (view().getTabs().getTabNames()[0], "Organ Script (Live)");
}

TEST_F (ScriptEditor, CompileShowsTheOutcomeAndMarksTheErrorLine)
{
    compile ("var x : integer\nInitialization\n  x = 1\nEnd\n");
    auto& result = view().getResultBox();
    EXPECT_TRUE (result.getText().contains ("Compilation successful")) << result.getText();
    EXPECT_EQ (result.findColour (juce::TextEditor::textColourId).getARGB(), 0xff006400u);
    EXPECT_TRUE (result.getFont().isBold());
    EXPECT_TRUE (rackSpace().isRunning());
    EXPECT_EQ (liveEditor().getHighlightedLine(), -1);

    compile ("var x : integer\nInitialization\n  x = = 1\nEnd\n");
    EXPECT_TRUE (result.getText().startsWith ("Syntax Error: Line 3")) << result.getText();
    EXPECT_EQ (result.findColour (juce::TextEditor::textColourId).getARGB(), 0xff8b0000u);
    EXPECT_EQ (liveEditor().getHighlightedLine(), 2);
    EXPECT_EQ (liveEditor().getCaretPos().getLineNumber(), 2);
    EXPECT_FALSE (rackSpace().isRunning());

    // Any key removes the band.
    liveEditor().keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (liveEditor().getHighlightedLine(), -1);

    // A template placeholder left in the script is named as such.
    compile ("Initialization\n  <statements>\nEnd\n");
    EXPECT_TRUE (result.getText().startsWith ("Syntax Error: Line 2, Col 2: Code template <statements> not replaced. \n"
                                              "Press TAB within the editor")) << result.getText();
    EXPECT_EQ (liveEditor().getCaretPos().getLineNumber(), 1);
    EXPECT_EQ (liveEditor().getCaretPos().getIndexInLine(), 2);
}

TEST_F (ScriptEditor, AnErrorPutsTheCaretOnTheTokenItNames)
{
    // The caret lands where the named token starts, whatever comes before it on the line:
    // tabs, characters of several bytes, line breaks of a file written elsewhere.
    const struct { const char* script; int line; const char* from; } cases[] = {
        { "var x : integer\nInitialization\n  x = = 1\nEnd\n", 2, "= 1" },
        { "var x : integer\nInitialization\n  y = 1\nEnd\n", 2, "y = 1" },
        { "var x : integer\nInitialization\n  x = Foo(1)\nEnd\n", 2, "Foo(1)" },
        { "var x : integer\nvar x : integer\n", 1, "x : integer" },
        { "Initialization\n\tx = 1\nEnd\n", 1, "x = 1" },
        { "var s : string\r\nInitialization\r\n  s = \"\xc3\xa9\xc3\xa9\" y\r\nEnd\r\n", 2, "y" },
        { "var s : string\nInitialization\n  s = \"\xf0\x9f\x8e\xb9\" + zz\nEnd\n", 2, "zz" },
    };

    for (const auto& c : cases)
    {
        compile (juce::String::fromUTF8 (c.script));
        const auto caret = liveEditor().getCaretPos();
        const auto rest = caret.getLineText().substring (caret.getIndexInLine()).trimEnd();
        EXPECT_EQ (caret.getLineNumber(), c.line) << c.script << "\n" << view().getResultBox().getText();
        EXPECT_EQ (rest, juce::String::fromUTF8 (c.from)) << c.script << "\n" << view().getResultBox().getText();
        EXPECT_EQ (liveEditor().getHighlightedLine(), c.line) << c.script;
    }

    // An error at the very end of the text: the end of the last line.
    compile ("Initialization\n  If true Then\nEnd");
    EXPECT_TRUE (view().getResultBox().getText().startsWith ("Syntax Error: Line ")) << view().getResultBox().getText();
    EXPECT_EQ (liveEditor().getCaretPos().getLineNumber(), 2);
    EXPECT_EQ (liveEditor().getCaretPos().getIndexInLine(), 3);

    // A stray "<" that starts no placeholder: the compiler's message, and the caret stays.
    compile ("var x : integer\nInitialization\n  x = < 2\nEnd\n");
    EXPECT_TRUE (view().getResultBox().getText().contains ("'<'")) << view().getResultBox().getText();
    EXPECT_FALSE (view().getResultBox().getText().contains ("Code template"));
    EXPECT_EQ (liveEditor().getCaretPos().getPosition(), 0);
}

TEST_F (ScriptEditor, CompilingAScratchTabCompilesNothing)
{
    compile ("var x : integer\n");
    const auto stored = rackSpace().scriptText;

    press ("btnAddTab");
    ASSERT_EQ (view().getTabs().getCurrentTabIndex(), 1);
    EXPECT_EQ (view().getTabs().getTabNames()[1], "New Script");
    view().getCurrentTab()->getDocument().replaceAllContent ("var y : integer\n");
    view().buttonClicked (&view().getCompileButton());

    EXPECT_EQ (view().getResultBox().getText(), "\n");
    EXPECT_EQ (view().getResultBox().findColour (juce::TextEditor::textColourId).getARGB(), 0xff000000u);
    EXPECT_EQ (rackSpace().scriptText, stored);
}

TEST_F (ScriptEditor, AnInitializationThatLoopsEndsWithTheBudgetError)
{
    compile ("Initialization\n  While true Do\n  End\nEnd\n");
    EXPECT_TRUE (test::dispatchUntil ([this] { return log.getLines().joinIntoString ("\n").isNotEmpty(); }));
    EXPECT_TRUE (log.getLines().joinIntoString ("\n").containsIgnoreCase ("instruction")) << log.getLines().joinIntoString ("\n");

    // The editor stays usable: another compile goes through.
    compile ("var x : integer\n");
    EXPECT_TRUE (view().getResultBox().getText().contains ("Compilation successful")) << view().getResultBox().getText();
}

TEST_F (ScriptEditor, TheLiveTabsTextIsWhatTheShowSaves)
{
    compile ("var x : integer\n");
    const auto compiledImage = rackSpace().getCompiledImageText();
    rackSpace().setChangedFlag (false);

    liveEditor().moveCaretToEnd (false);
    typeInto (liveEditor(), "var y : integer");

    EXPECT_EQ (rackSpace().scriptText, "var x : integer\nvar y : integer");
    EXPECT_TRUE (rackSpace().hasChangedSinceSaved());
    EXPECT_EQ (rackSpace().getCompiledImageText(), compiledImage);

    // A deletion is kept as well.
    liveEditor().keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (rackSpace().scriptText, "var x : integer\nvar y : intege");
}

TEST_F (ScriptEditor, TabsAreAddedCopiedAndRemoved)
{
    press ("btnAddTab");
    press ("btnAddTab");
    ASSERT_EQ (view().getTabs().getNumTabs(), 3);

    // Removing the last scratch tab makes the new last one current.
    press ("btnRemoveTab");
    EXPECT_EQ (view().getTabs().getNumTabs(), 2);
    EXPECT_EQ (view().getTabs().getCurrentTabIndex(), 1);

    // Copy to the live tab: one undoable step.
    liveEditor().loadContent ("old");
    view().getCurrentTab()->getDocument().replaceAllContent ("new");
    press ("btnCopyToRackspace");
    EXPECT_EQ (view().getTabs().getCurrentTabIndex(), 0);
    EXPECT_EQ (liveDocument().getAllContent(), "new");
    liveEditor().undo();
    EXPECT_EQ (liveDocument().getAllContent(), "old");

    // The live tab cannot go.
    press ("btnRemoveTab");
    EXPECT_EQ (view().getTabs().getNumTabs(), 2);
    EXPECT_TRUE (test::dispatchUntil ([this] { return topModalTitle() == "Cannot remove tab"; }, 5000));
}

TEST_F (ScriptEditor, TheTemplateButtonInsertsTheChosenTemplate)
{
    ScriptView::templateMenuChooser = [] (juce::PopupMenu&, juce::Component&) { return 0x50000 + 1; };
    liveEditor().loadContent ({});
    press ("btnInsertTemplate");
    EXPECT_TRUE (liveDocument().getAllContent().startsWith ("While <boolean expression> Do"));
    EXPECT_EQ (liveDocument().getTextBetween (liveEditor().getSelectionStart(), liveEditor().getSelectionEnd()), "<boolean expression>");
}

TEST_F (ScriptEditor, ThePlaceIsKeptInTheRackspace)
{
    window().setTopLeftPosition (123, 145);
    EXPECT_TRUE (rackSpace().scriptWindowPos.isNotEmpty());
    const auto stored = rackSpace().scriptWindowPos;

    // The place goes into the show file and comes back with it.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("placed", ".vux");
    ASSERT_TRUE (manager.saveDocument (file).wasOk());
    ASSERT_TRUE (manager.loadDocument (file).wasOk());
    file.deleteFile();

    ASSERT_NE (manager.getRackSpace (0), nullptr);
    EXPECT_EQ (manager.getRackSpace (0)->scriptWindowPos, stored);
    auto& reopened = ScriptEditorWindow::showFor (*manager.getRackSpace (0));
    EXPECT_EQ (reopened.getWindowStateAsString(), stored);
}

TEST_F (ScriptEditor, AutoDeclareWritesTheRackspacesScriptEnabledBlocksAndWidgets)
{
    liveEditor().loadContent ("x = 1");
    liveEditor().performPopupMenuAction (VXCodeEditorComponent::autoDeclareItemId);
    EXPECT_TRUE (liveDocument().getAllContent().contains ("Nothing to declare")) << liveDocument().getAllContent();

    auto& r = rackSpace();
    ASSERT_TRUE (r.setNodeHandleName (r.getMidiInNodeId(), "kb").wasOk());
    r.setNodeScriptEnabled (r.getMidiInNodeId(), true);
    test::addWidget (r).setWidgetHandle ("Vol");

    liveEditor().performPopupMenuAction (VXCodeEditorComponent::autoDeclareItemId);
    const auto once = liveDocument().getAllContent();
    EXPECT_TRUE (once.startsWith ("//$<AutoDeclare>\n// DO NOT EDIT THIS SECTION MANUALLY\nVar\n   kb : MidiInBlock\n   Vol : Widget\n//$</AutoDeclare>\n"))
        << once;
    EXPECT_FALSE (once.contains ("Nothing to declare"));
    EXPECT_TRUE (once.endsWith ("x = 1"));

    liveEditor().performPopupMenuAction (VXCodeEditorComponent::autoDeclareItemId);
    EXPECT_EQ (liveDocument().getAllContent(), once);
}

//==============================================================================
struct ScriptFilesTest : ScriptEditor
{
    /** The chooser answers with this file and remembers where it started. */
    void answerWith (const juce::File& file)
    {
        ScriptFiles::setChooser ([this, file] (bool saving, const juce::String& title, const juce::File& start)
        {
            asked.add ((saving ? "save|" : "open|") + title + "|" + start.getFullPathName());
            return file;
        });
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("scripts", "");
    juce::StringArray asked;
};

TEST_F (ScriptFilesTest, SaveWritesCrLfUtf8WithoutAMarkThroughTheProposedName)
{
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("saved.vxscript");
    answerWith (target);
    liveEditor().loadContent (juce::String::fromUTF8 ("a\nb \xc3\xa9\r\nc"));

    saveScriptFile (&view());

    ASSERT_EQ (asked.size(), 1);
    const auto proposedFolder = ScriptFiles::getDefaultScriptFolder();
    EXPECT_EQ (asked[0], "save|Save script to file|" + proposedFolder.getChildFile ("Piano Script").getFullPathName());
    EXPECT_TRUE (proposedFolder.isDirectory());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), juce::String::fromUTF8 ("a\r\nb \xc3\xa9\r\nc"));
    EXPECT_EQ (bytes.getSize(), 10u);
    EXPECT_NE ((unsigned char) bytes[0], 0xef);
    EXPECT_EQ (ScriptFiles::getRecentFiles().getNumFiles(), 0);
    EXPECT_EQ (view().getTabs().getTabNames()[0], "Piano Script (Live)");
    folder.deleteRecursively();
}

TEST_F (ScriptFilesTest, AFailedSaveIsReported)
{
    // A file where the folder should be: nothing can be written there.
    ASSERT_TRUE (folder.createDirectory());
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));
    answerWith (blocker.getChildFile ("x.vxscript"));

    saveScriptFile (&view());
    EXPECT_TRUE (test::dispatchUntil ([this] { return topModalTitle() == "Error"; }, 5000));
    EXPECT_EQ (blocker.loadFileAsString(), "in the way");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    folder.deleteRecursively();
}

TEST_F (ScriptFilesTest, OpenLoadsTheFileAndPutsItFirstInTheRecentList)
{
    ASSERT_TRUE (folder.createDirectory());
    const auto first = folder.getChildFile ("first.vxscript");
    const auto second = folder.getChildFile ("second.vxscript");
    ASSERT_TRUE (first.replaceWithText ("var a : integer\r\n"));
    ASSERT_TRUE (second.replaceWithText ("var b : integer\r\n"));

    answerWith (first);
    loadScriptFile (&view(), {});
    answerWith (second);
    press ("btnAddTab");
    loadScriptFile (&view(), {});

    const auto recent = ScriptFiles::getRecentFiles();
    ASSERT_EQ (recent.getNumFiles(), 2);
    EXPECT_EQ (recent.getFile (0), second);
    EXPECT_EQ (recent.getFile (1), first);
    EXPECT_EQ (asked[1], "open|Select a script to load|" + first.getFullPathName());
    EXPECT_EQ (liveDocument().getAllContent(), "var a : integer\r\n");
    EXPECT_EQ (view().getCurrentTab()->getDocument().getAllContent(), "var b : integer\r\n");
    EXPECT_EQ (view().getTabs().getTabNames()[1], "second");
    EXPECT_EQ (view().getTabs().getTabNames()[0], "Piano Script (Live)");

    // A given file that is missing, or a folder, leaves the text as it was.
    loadScriptFile (&view(), folder.getChildFile ("gone.vxscript"));
    loadScriptFile (&view(), folder);
    EXPECT_EQ (view().getCurrentTab()->getDocument().getAllContent(), "var b : integer\r\n");

    // Neither a content that is not a script view nor none at all does anything.
    juce::Component other;
    loadScriptFile (&other, first);
    saveScriptFile (nullptr);
    folder.deleteRecursively();
}

} // namespace
} // namespace vux
