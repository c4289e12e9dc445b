// The File menu's instance entries: the header of a named instance, and the lists of
// instances to open or delete, read from the settings folder.
#include "app/AppSettings.h"
#include "support/MainWindowFixture.h"

namespace vux
{
namespace
{
class FileMenu : public test::MainWindowFixture
{
protected:
    // Asks the window again on each call, so a test changes the settings or the instance name
    // first and calls this afterwards.
    juce::PopupMenu fileMenu() { return window->getMenuForIndex (0, "File"); }

    // Looks at the top level of the menu only. The result belongs to the menu, which must outlive
    // it; null when no item has this name or the item has no submenu.
    static const juce::PopupMenu* findSubMenu (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            if (items.getItem().text == name)
                return items.getItem().subMenu.get();

        return nullptr;
    }

    static juce::StringArray itemTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            texts.add (items.getItem().text);

        return texts;
    }

    static juce::File settingsFolder() { return AppSettings::getInstance().userSettings->getFile().getParentDirectory(); }
};

TEST_F (FileMenu, ANamedInstanceIsNamedAtTheTopAndOffersNoOtherInstances)
{
    // Several instances are enabled here, so that the missing submenu below comes from the
    // instance's name and not from the setting.
    AppSettings::getInstance().userSettings->setValue ("enableMultiInstance", true);
    Globals::getInstance().setInstanceName ("live");

    const auto menu = fileMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Instance: live");
    EXPECT_TRUE (items.getItem().isSectionHeader);
    EXPECT_EQ (findSubMenu (menu, "Open Existing Instance"), nullptr);

    // The name lives in the program-wide Globals: clearing it shows that the header goes, and
    // keeps the name from later tests.
    Globals::getInstance().setInstanceName ({});
    EXPECT_FALSE (itemTexts (fileMenu()).contains ("Instance: live"));
}

TEST_F (FileMenu, AHundredAndFiftyInstancesListNinetyNineEach)
{
    auto& settings = *AppSettings::getInstance().userSettings;
    settings.setValue ("enableMultiInstance", true);
    // Puts the settings file on disk before the instance files are written beside it.
    ASSERT_TRUE (settings.saveIfNeeded());

    // An instance's file is the settings file's name without its extension, a dot and the
    // instance's name: for a settings file "x.settings", the loop writes "x.band0" to "x.band149".
    const auto prefix = settings.getFile().getFileNameWithoutExtension() + ".";

    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE (settingsFolder().getChildFile (prefix + "band" + juce::String (i)).replaceWithText ("<PROPERTIES/>"));

    // Not instances: a name with a character no instance may have.
    ASSERT_TRUE (settingsFolder().getChildFile (prefix + "a;b").replaceWithText ("<PROPERTIES/>"));

    const auto menu = fileMenu();

    for (const auto* name : { "Open Existing Instance", "Delete Existing Instance" })
    {
        const auto* sub = findSubMenu (menu, name);
        ASSERT_NE (sub, nullptr) << name;
        const auto texts = itemTexts (*sub);
        // 150 valid files are there, so 99 entries show that each list is cut off; which ones stay
        // is not checked.
        EXPECT_EQ (texts.size(), 99) << name;
        EXPECT_FALSE (texts.contains ("a;b")) << name;
    }
}

TEST_F (FileMenu, InstancesAreOfferedOnlyWhenSeveralInstancesAreEnabled)
{
    AppSettings::getInstance().userSettings->setValue ("enableMultiInstance", false);
    EXPECT_EQ (findSubMenu (fileMenu(), "Open Existing Instance"), nullptr);
}

} // namespace
} // namespace vux
