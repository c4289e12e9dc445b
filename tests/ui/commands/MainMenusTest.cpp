// The File menu's instance entries: the header of a named instance, and the lists of
// instances to open or delete, read from the settings folder; and the layout of every menu.
#include "app/AppSettings.h"
#include "chordpro/VXChordProWindow.h"
#include "support/MainWindowFixture.h"

namespace vux
{
namespace
{
// Fetches the main window's menus by index and checks their items against what the settings, the
// instance name and the setlist mode call for. FileMenu supplies the window and the lookups by
// item text, and MenuLayout builds on it to turn a whole menu into one string. The tests change
// shared application state first and fetch the menu afterwards, since a fetched menu is a value
// that doesn't follow later changes. Submenu pointers point into such a menu, so it must outlive
// them.
class FileMenu : public test::MainWindowFixture
{
protected:
    // Asks the window again on each call, so a test that changes a setting has to call this
    // afterwards to see the effect.
    juce::PopupMenu fileMenu() { return window->getMenuForIndex (0, "File"); }

    // Returns the first item's submenu with that text, or null when no item matches or the match
    // has no submenu. The menu passed in still owns the result.
    static const juce::PopupMenu* findSubMenu (const juce::PopupMenu& menu, const juce::String& name)
    {
        // The iterator starts before the first item, so next() has to succeed before getItem() is
        // valid. It doesn't descend into submenus.
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            if (items.getItem().text == name)
                return items.getItem().subMenu.get();

        return nullptr;
    }

    // Lists the top level only; separators come out as empty strings.
    static juce::StringArray itemTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            texts.add (items.getItem().text);

        return texts;
    }

    // The folder of the user settings file, where the tests also put their instance files.
    static juce::File settingsFolder() { return AppSettings::getInstance().userSettings->getFile().getParentDirectory(); }
};

TEST_F (FileMenu, ANamedInstanceIsNamedAtTheTopAndOffersNoOtherInstances)
{
    AppSettings::getInstance().userSettings->setValue ("enableMultiInstance", true);
    Globals::getInstance().setInstanceName ("live");

    // Kept in a variable because the iterator and the submenu lookup both refer to the menu's own
    // items.
    const auto menu = fileMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Instance: live");
    EXPECT_TRUE (items.getItem().isSectionHeader);
    EXPECT_EQ (findSubMenu (menu, "Open Existing Instance"), nullptr);

    // The header has to vanish from a newly fetched menu; the one held above still contains it.
    // This also takes the name back out of the shared Globals.
    Globals::getInstance().setInstanceName ({});
    EXPECT_FALSE (itemTexts (fileMenu()).contains ("Instance: live"));
}

TEST_F (FileMenu, AHundredAndFiftyInstancesListNinetyNineEach)
{
    auto& settings = *AppSettings::getInstance().userSettings;
    settings.setValue ("enableMultiInstance", true);
    ASSERT_TRUE (settings.saveIfNeeded());

    // An instance's name stands where the settings file's extension would be: for a settings file
    // "x.settings" the loop writes "x.band0" to "x.band149".
    const auto prefix = settings.getFile().getFileNameWithoutExtension() + ".";

    // 150 files are well past the 99 entries expected below, so the limit is really reached.
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE (settingsFolder().getChildFile (prefix + "band" + juce::String (i)).replaceWithText ("<PROPERTIES/>"));

    // Not instances: a name with a character no instance may have.
    ASSERT_TRUE (settingsFolder().getChildFile (prefix + "a;b").replaceWithText ("<PROPERTIES/>"));

    const auto menu = fileMenu();

    for (const auto* name : { "Open Existing Instance", "Delete Existing Instance" })
    {
        // Points into the menu above, which stays alive for the whole loop.
        const auto* sub = findSubMenu (menu, name);
        ASSERT_NE (sub, nullptr) << name;
        const auto texts = itemTexts (*sub);
        EXPECT_EQ (texts.size(), 99) << name;
        EXPECT_FALSE (texts.contains ("a;b")) << name;
    }
}

TEST_F (FileMenu, InstancesAreOfferedOnlyWhenSeveralInstancesAreEnabled)
{
    AppSettings::getInstance().userSettings->setValue ("enableMultiInstance", false);
    // The temporary menu lives until the comparison is done, which is enough because the pointer
    // is only compared with null.
    EXPECT_EQ (findSubMenu (fileMenu(), "Open Existing Instance"), nullptr);
}

//==============================================================================
/** Every menu as a list of tokens: a command's ID, "-" for a separator, a submenu's name
    with its items in brackets, so a whole menu compares against one line. */
class MenuLayout : public FileMenu
{
protected:
    // Calls itself for submenus, so nested menus become nested brackets. A disabled submenu
    // without items, such as "Open Recent", reads "Open Recent(off)[]".
    static juce::String describe (const juce::PopupMenu& menu)
    {
        juce::StringArray tokens;

        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        {
            const auto& item = items.getItem();

            // The order of the checks decides the token: separators go first because they have no
            // text to show, then submenus, then items tied to a command manager. What is left is a
            // plain item and shows its text.
            if (item.isSeparator)
                tokens.add ("-");
            else if (item.subMenu != nullptr)
                tokens.add (item.text + (item.isEnabled ? "" : "(off)") + "[" + describe (*item.subMenu) + "]");
            else if (item.commandManager != nullptr)
                tokens.add ("0x" + juce::String::toHexString (item.itemID));
            else
                tokens.add (item.text);
        }

        return tokens.joinIntoString (" ");
    }

    // Looks the menu up by index alone, leaving the name empty.
    juce::String menu (int index) { return describe (window->getMenuForIndex (index, {})); }
};

// The order also fixes the indices the other tests use, from 0 for File to 4 for Help.
TEST_F (MenuLayout, FiveMenusInOrder)
{
    EXPECT_EQ (window->getMenuBarNames(), juce::StringArray ({ "File", "Edit", "Options", "Window", "Help" }));
}

TEST_F (MenuLayout, EachMenuListsItsCommandsInOrderInBothModes)
{
    // These three settings change the File menu: without them, instance submenus or recent files
    // left in the settings could add items to the expected line.
    AppSettings::getInstance().userSettings->setValue ("enableMultiInstance", false);
    AppSettings::getInstance().userSettings->setValue ("recentVuxRackFiles", juce::String());
    AppSettings::getInstance().userSettings->setValue ("recentScriptFiles", juce::String());

    // The application object registers the quit command beside the main window's.
    juce::ApplicationCommandInfo quit (juce::StandardApplicationCommandIDs::quit);
    quit.setInfo ("Quit", {}, "Application", 0);
    // A command item is added to a JUCE menu only if its command is registered, so without this
    // the File menu would lack its final 0x1001.
    commands.registerCommand (quit);

    // The class library shows a submenu without items disabled.

    struct Case { bool setlistMode; int index; const char* items; };
    // Edit and Options are checked in both modes; Edit differs between them, while Options is
    // expected to be the same. The string pieces are joined by the compiler, so the space at the
    // end of a piece is part of the expected text.
    const Case cases[] {
        { false, 0, "0x30007 0x30000 Open Recent(off)[] 0x30001 0x30002 0x30003 - 0x30004 0x30005 0x30006 "
                    "- 0x30031 0x30032 0x30033 0x30034 - 0x3002d 0x3002e 0x30030 "
                    "- 0x3000c Open Recent Script File...(off)[] 0x3000b - 0x1001" },
        { false, 1, "0x3003a 0x30047 0x3003b 0x3003c 0x3003d - 0x3003e 0x3003f 0x30040 0x30041 "
                    "- 0x3004e 0x3004f - 0x30042 0x30048 "
                    "Reset program change assignments[0x30043 0x30044 0x30045 0x30046] - 0x3000f - 0x3000a" },
        { true, 1,  "0x30018 0x30019 0x3001a 0x3001b - 0x3001c 0x3001d 0x3001e 0x3001f 0x30020 0x30021 0x3002f 0x3003d "
                    "- 0x30022 0x30023 0x30024 0x30035 0x30036 - 0x3004e 0x3004f - 0x30026 0x30027 "
                    "Reset program change assignments[0x30028 0x30029 0x3002a 0x3002b] -" },
        { false, 2, "0x30011 0x30010 0x30012 0x30013 0x30016 0x30017 0x30014 0x30015 0x30037" },
        { true, 2,  "0x30011 0x30010 0x30012 0x30013 0x30016 0x30017 0x30014 0x30015 0x30037" },
        { false, 3, "0x3004b 0x3004c 0x30025 0x30049 0x3004a 0x3004d - 0x3000e 0x30051 0x30050 0x3002c 0x30052 0x30053 "
                    "- 0x30008 0x30009" },
        { false, 4, "0x30038" },
    };

    for (const auto& c : cases)
    {
        // Has to come before menu(), which reads the items for the mode set at that moment.
        Globals::getInstance().setSetlistMode (c.setlistMode);
        EXPECT_EQ (menu (c.index), c.items) << "menu " << c.index << (c.setlistMode ? " in setlist mode" : "");
    }

    // The mode lives in the shared Globals, so it is put back after the last setlist case.
    Globals::getInstance().setSetlistMode (false);
}

TEST_F (MenuLayout, FindSongJoinsTheRackspaceEditMenuWhileTheLyricsShow)
{
    Globals::getInstance().setSetlistMode (false);
    // The window's visibility is the only thing that changes between the two checks below.
    Globals::getInstance().getChordProWindow()->setVisible (true);

    // Compared with the layout in the test above, "- 0x30020" now stands between 0x30041 and the
    // separator before 0x3004e. The rest of the menu is left unchecked here.
    EXPECT_TRUE (menu (1).startsWith ("0x3003a 0x30047 0x3003b 0x3003c 0x3003d - 0x3003e 0x3003f 0x30040 0x30041 - 0x30020 - 0x3004e"));

    Globals::getInstance().getChordProWindow()->setVisible (false);
    EXPECT_FALSE (menu (1).contains ("0x30020"));
}

TEST_F (MenuLayout, RecentFilesThatAreGoneAreLeftOutAndTheOthersKeepTheirPlaces)
{
    // createTempFile only picks an unused name; the directory itself is made on the next line.
    const auto folder = juce::File::createTempFile ("recent");
    ASSERT_TRUE (folder.createDirectory());
    const auto kept = folder.getChildFile ("kept.vux");
    const auto alsoKept = folder.getChildFile ("also.vux");
    ASSERT_TRUE (kept.replaceWithText ("x") && alsoKept.replaceWithText ("x"));

    // addFile puts the newest file first, so the list reads kept (0), gone (1), also (2). The file
    // "gone.vux" is never created.
    juce::RecentlyOpenedFilesList recent;
    recent.addFile (alsoKept);
    recent.addFile (folder.getChildFile ("gone.vux"));
    recent.addFile (kept);
    AppSettings::getInstance().userSettings->setValue ("recentVuxRackFiles", recent.toString());

    const auto fileMenu = window->getMenuForIndex (0, {});
    const auto* sub = findSubMenu (fileMenu, "Open Recent");
    ASSERT_NE (sub, nullptr);

    juce::StringArray listed;

    // Joins ID and path, so one comparison covers both, along with the order.
    for (juce::PopupMenu::MenuItemIterator items (*sub); items.next();)
        listed.add (juce::String (items.getItem().itemID) + " " + items.getItem().text);

    // An item's ID is 100 plus its place in the stored list. The missing file would have had 101,
    // so the next one keeps 102 and doesn't move up.
    const juce::StringArray expected { "100 " + kept.getFullPathName(), "102 " + alsoKept.getFullPathName() };
    EXPECT_EQ (listed, expected);
    folder.deleteRecursively();
}

} // namespace
} // namespace vux
