/*
 * Presents the list of known plug-ins and the failed entries as one table, and turns menu picks,
 * key presses and dropped files into changes to that list. The table never reads the list
 * directly: refresh() copies both parts into types and failed, and the row, cell and colour
 * methods work from those copies. A row below types.size() is therefore also an index into the
 * list, which holds only while the copies match it. Edits go to the shared list first, then
 * refresh() brings the copies up to date, called directly or through the list's change message.
 * Scans are only started here; the plug-in manager runs them.
 */
#include "plugins/PluginManagerComponent.h"

#include "app/AppSettings.h"
#include "app/UserDialogs.h"

namespace vux
{

namespace
{
// Base colours for the row states; getRowColour() gives them a low alpha, so they tint the
// background and leave the text readable.
const juce::Colour failedColour (255, 0, 0), normalColour (0, 128, 0), delayedColour (128, 128, 0), disabledColour (188, 143, 143);
}

//==============================================================================
class PluginManagerComponent::TableModel final : public juce::TableListBoxModel
{
public:
    explicit TableModel (PluginManagerComponent& o) : owner (o) {}

    int getNumRows() override { return owner.getNumRows(); }

    void paintRowBackground (juce::Graphics& g, int row, int, int, bool selected) override
    {
        // Selection replaces the state tint completely, so a selected row does not show whether it
        // is disabled or delayed.
        g.fillAll (selected ? owner.getLookAndFeel().findColour (juce::TextEditor::highlightColourId) : owner.getRowColour (row));
    }

    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool) override
    {
        const auto text = owner.getCellText (row, columnId);

        if (text.isEmpty())
            return;

        g.setColour (columnId == nameColumn ? juce::Colours::white : juce::Colour (211, 211, 211));
        // The font follows the row height: at the 20 pixels set in the constructor the text is 14
        // pixels high.
        g.setFont (juce::Font ((float) height * 0.7f, juce::Font::plain));
        // The text starts 4 pixels in and leaves 2 free on the right (4 + width - 6). It stays on
        // one line and may be squeezed to 90 % of its width before it is shortened.
        g.drawFittedText (text, 4, 0, width - 6, height, juce::Justification::centredLeft, 1, 0.9f);
    }

    void cellClicked (int, int, const juce::MouseEvent& e) override
    {
        // The menu acts on the whole selection, not on the clicked cell, so without a selection
        // there is nothing to offer.
        if (! e.mods.isPopupMenu() || owner.table.getNumSelectedRows() == 0)
            return;

        juce::PopupMenu loading;
        loading.addItem (normalLoadingItem, "Normal loading");
        loading.addItem (delayedLoadingItem, "Delayed loading");

        juce::PopupMenu menu;
        menu.addItem (enableItem, "Enable");
        menu.addItem (disableItem, "Disable");
        menu.addSubMenu ("Loading type", loading);
        menu.addSeparator();
        // One folder can be opened at a time, so this item is greyed out for a multiple selection;
        // applyRowMenuItem() tests the same condition again.
        menu.addItem (openFolderItem, "Open containing folder", owner.table.getNumSelectedRows() == 1);
        // show() blocks until the menu closes and gives 0 when it is dismissed, which
        // applyRowMenuItem() ignores because it lies outside the item range.
        owner.applyRowMenuItem (menu.show());
    }

    void sortOrderChanged (int columnId, bool forwards) override
    {
        using Sort = KnownPluginList::SortMethod;

        // Sorting reorders the shared list itself, not just the view, and the table's copies take
        // the new order at the next refresh(). Failed entries are not sorted here and stay below
        // the plug-ins.
        switch (columnId)
        {
            case nameColumn:         owner.list.sort (Sort::sortAlphabetically, forwards); break;
            case formatColumn:       owner.list.sort (Sort::sortByFormat, forwards); break;
            case categoryColumn:     owner.list.sort (Sort::sortByCategory, forwards); break;
            case manufacturerColumn: owner.list.sort (Sort::sortByManufacturer, forwards); break;
            default:                 break;
        }
    }

    // The permission test is inside removeSelectedRows(), so the key needs no check of its own.
    void deleteKeyPressed (int) override { owner.removeSelectedRows(); }

private:
    PluginManagerComponent& owner;
};

//==============================================================================
PluginManagerComponent::PluginManagerComponent (PluginManager& job, juce::AudioPluginFormatManager& formats, const AppSettings& settingsToUse)
    : scanJob (job),
      formatManager (formats),
      list (job.getKnownPluginList()),
      settings (settingsToUse),
      propertiesToUse (settingsToUse.userSettings),
      tableModel (std::make_unique<TableModel> (*this))
{
    table.setModel (tableModel.get());
    auto& header = table.getHeader();
    constexpr auto sortable = juce::TableHeaderComponent::defaultFlags;
    // Clearing the resizable bit keeps Format at its 80 pixels while the column can still be
    // sorted and moved.
    constexpr auto fixed = sortable & ~juce::TableHeaderComponent::resizable;
    // No sortable flag here: the columns built from this set have no case in sortOrderChanged(). A
    // column that becomes sortable needs one there too.
    constexpr auto plain = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;
    // sortedForwards marks Name as the initial sort column, which the reSortTable() call at the
    // end of the constructor relies on.
    header.addColumn ("Name", nameColumn, 200, 100, 700, sortable | juce::TableHeaderComponent::sortedForwards);
    header.addColumn ("Format", formatColumn, 80, 80, 80, fixed);
    header.addColumn ("Category", categoryColumn, 80, 80, 150, sortable);
    header.addColumn ("Manufacturer", manufacturerColumn, 200, 100, 300, sortable);
    header.addColumn ("Description", descriptionColumn, 200, 100, 500, plain | juce::TableHeaderComponent::resizable);
    header.addColumn ("Enabled", enabledColumn, 60, 60, 60, plain);
    header.addColumn ("Load Type", loadTypeColumn, 60, 60, 60, plain);
    // The columns' widths add up to more than the table shows at the window's first size: they
    // share the width it has, so that none is cut at its right edge.
    header.setStretchToFitActive (true);
    table.setHeaderHeight (22);
    table.setRowHeight (20);
    table.setMultipleSelectionEnabled (true);
    addAndMakeVisible (table);

    for (auto* button : { &manageButton, &scanButton, &closeButton })
    {
        // Reacting to the press instead of the release makes the menus open as soon as the mouse
        // goes down.
        button->setTriggeredOnMouseDown (true);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // This must come after the loop above, since addAndMakeVisible() would show the two buttons
    // again. The delete key still reaches removeSelectedRows(), which has its own test for the
    // same setting.
    if (! settings.allowPluginManagement)
    {
        manageButton.setVisible (false);
        scanButton.setVisible (false);
    }

    setSize (800, 800);
    list.addChangeListener (this);
    refresh();
    // Makes the header announce its sort column again, so that sortOrderChanged() puts the list
    // into name order without a click.
    header.reSortTable();
}

PluginManagerComponent::~PluginManagerComponent()
{
    // The list is only referenced here and can outlive this component, so it must not keep a
    // pointer to a destroyed listener.
    list.removeChangeListener (this);
    // tableModel is declared after table and is therefore destroyed before it; without this the
    // table would hold a dangling model pointer during its own destruction.
    table.setModel (nullptr);
}

void PluginManagerComponent::refresh()
{
    // Both copies are taken together, before the table is told, because the row count and the
    // split between plug-ins and failures depend on the pair. updateContent() handles a changed
    // row count, and repaint() covers changes that leave the count the same, such as a flag.
    types = list.getTypes();
    failed = list.getBlacklistedFiles();
    table.updateContent();
    table.repaint();
}

void PluginManagerComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

int PluginManagerComponent::getNumRows() const
{
    return types.size() + failed.size();
}

juce::String PluginManagerComponent::getCellText (int row, int columnId) const
{
    // Rows past the plug-ins map to failed entries by subtracting the plug-in count: with 10
    // plug-ins, row 12 is failed[2]. This test must come before the range check below, which would
    // otherwise return empty text for them.
    if (row >= types.size())
    {
        if (columnId == nameColumn)
            return failed[row - types.size()];

        return columnId == descriptionColumn ? juce::String ("Deactivated after failing to initialise correctly") : juce::String();
    }

    if (! juce::isPositiveAndBelow (row, types.size()))
        return {};

    const auto& type = types.getReference (row);

    switch (columnId)
    {
        case nameColumn:         return type.name;
        case formatColumn:       return type.pluginFormatName;
        case categoryColumn:     return type.category.isEmpty() ? juce::String ("-") : type.category;
        case manufacturerColumn: return type.manufacturerName;
        case enabledColumn:      return type.isEnabled ? "Enabled" : "Disabled";
        case loadTypeColumn:     return type.useDelayedLoading ? "Delayed" : "Normal";
        case descriptionColumn:
        {
            juce::StringArray parts;

            // The descriptive name is shown only when it adds something to the Name column. "Foo"
            // described as "Foo" with version 1.2 gives "1.2"; described as "Foo Reverb" it gives
            // "Foo Reverb - 1.2". Removing empty parts avoids a stray separator when there is no
            // version.
            if (type.descriptiveName != type.name)
                parts.add (type.descriptiveName);

            parts.add (type.version);
            parts.removeEmptyStrings();
            return parts.joinIntoString (" - ");
        }
        default:                 return {};
    }
}

juce::Colour PluginManagerComponent::getRowColour (int row) const
{
    // Even and odd rows differ only in opacity, about 15 % (38 of 255) and 20 % (51 of 255), which
    // gives stripes in any state colour.
    const auto alpha = (juce::uint8) (row % 2 == 0 ? 38 : 51);

    if (row >= types.size())
        return failedColour.withAlpha (alpha);

    // The row must not be negative: unlike getCellText(), this indexes the array without a check
    // at the lower end.
    const auto& type = types.getReference (row);
    // Disabled takes precedence: a disabled plug-in set to delayed loading shows the disabled
    // colour.
    return (! type.isEnabled ? disabledColour : (type.useDelayedLoading ? delayedColour : normalColour)).withAlpha (alpha);
}

void PluginManagerComponent::removeSelectedRows()
{
    if (! settings.allowPluginManagement)
        return;

    // The boundary and the failed names are fixed before the first removal, so the loop keeps
    // interpreting row numbers as the table showed them when the rows were selected.
    const auto numTypes = types.size();
    const auto failedCopy = failed;

    // Going downwards keeps the remaining indices valid, because removing an entry shifts only
    // those after it. Failed rows have the highest numbers and so are handled first; they are
    // removed by name, plug-ins by index.
    for (int row = getNumRows(); --row >= 0;)
    {
        if (! table.isRowSelected (row))
            continue;

        if (row < numTypes)
            list.removeType (row);
        else
            list.removeFromBlacklist (failedCopy[row - numTypes]);
    }

    // The selection is held as row numbers, which now belong to other entries; leaving it would
    // let a second press of delete remove those.
    table.deselectAllRows();
    refresh();
}

void PluginManagerComponent::applyRowMenuItem (int itemId)
{
    if (itemId == openFolderItem)
    {
        if (table.getNumSelectedRows() == 1)
            revealRow (table.getSelectedRow (0));

        return;
    }

    // Accepts just the four consecutive ids from enableItem to delayedLoadingItem, so their order
    // in the enum matters.
    if (itemId < enableItem || itemId > delayedLoadingItem)
        return;

    // Starts at the last plug-in, so selected failed rows are skipped; they have no flags to set.
    for (int row = types.size(); --row >= 0;)
    {
        if (! table.isRowSelected (row))
            continue;

        const auto& type = types.getReference (row);
        // Each item changes one flag and passes the other on as it was. Choosing delayed loading
        // for a disabled plug-in, for example, sets enabled to false and delayed to true.
        const auto enabled = itemId == enableItem ? true : (itemId == disableItem ? false : type.isEnabled);
        const auto delayed = itemId == normalLoadingItem ? false : (itemId == delayedLoadingItem ? true : type.useDelayedLoading);
        list.setTypeFlags (row, enabled, delayed);
    }

    refresh();
}

void PluginManagerComponent::revealRow (int row) const
{
    const auto isFailed = row >= types.size();
    // A failed entry is only a string, so its format has to be told from the "AudioUnit:" prefix,
    // whereas a known plug-in carries a format name.
    const auto text = isFailed ? failed[row - types.size()] : types[row].fileOrIdentifier;
    const auto isAudioUnit = isFailed ? text.startsWith ("AudioUnit:") : types[row].pluginFormatName == "AudioUnit";

    if (isAudioUnit)
        return showWarning ("Can't do this for AU file formats. Please look at the standard AU folder");

    // Some formats use identifiers that are not paths. An absolute path is required before
    // building a File, and anything else becomes the empty File, which leads to the warning.
    const juce::File file (juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File());

    if (file != juce::File() && file.exists())
        file.revealToUser();
    else
        showWarning ("This entry does not not seem to be a valid file: " + text);
}

void PluginManagerComponent::showWarning (const juce::String& message) const
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error", message);
}

//==============================================================================
juce::PopupMenu PluginManagerComponent::createManageMenu() const
{
    // With no selection the row is -1, which fails the range test below; so does a failed row. In
    // both cases firstFile stays empty and the folder item is disabled.
    const auto first = table.getNumSelectedRows() > 0 ? table.getSelectedRow (0) : -1;
    const auto firstFile = juce::isPositiveAndBelow (first, types.size()) && juce::File::isAbsolutePath (types[first].fileOrIdentifier)
                               ? juce::File (types[first].fileOrIdentifier) : juce::File();

    juce::PopupMenu menu;
    menu.addItem (1, "Clear list");
    menu.addItem (2, "Remove selected plug-in from list", table.getNumSelectedRows() > 0);
    menu.addItem (3, "Show folder containing selected plug-in", firstFile != juce::File() && firstFile.exists());
    menu.addItem (4, "Remove any plug-ins whose files no longer exist");
    menu.addSeparator();
    menu.addItem (5, "Set VST folders for scanning...");
    menu.addItem (6, "Set VST3 folders for scanning...");
    return menu;
}

void PluginManagerComponent::handleManageMenuResult (int result)
{
    switch (result)
    {
        case 1:
            // Known plug-ins and failed entries are cleared by separate calls; clear() alone is
            // not relied on to empty the failed ones.
            list.clearBlacklistedFiles();
            list.clear();
            break;

        case 2:
            removeSelectedRows();
            break;

        case 3:
            // The menu is asynchronous, so the selection is read again here instead of trusting
            // the state in which the menu was built.
            if (table.getNumSelectedRows() > 0)
                if (const auto row = table.getSelectedRow (0); juce::isPositiveAndBelow (row, types.size()))
                    juce::File (types[row].fileOrIdentifier).getParentDirectory().startAsProcess();
            break;

        case 4:
            // Walks the copy from the end, so that removing index i from the list leaves the lower
            // indices matching. Failed entries are not examined.
            for (int i = types.size(); --i >= 0;)
            {
                const auto& type = types.getReference (i);
                auto* format = [&]() -> juce::AudioPluginFormat*
                {
                    for (auto* f : formatManager.getFormats())
                        if (f->getName() == type.pluginFormatName)
                            return f;

                    return nullptr;
                }();

                // A plug-in whose format is not registered with the format manager cannot be
                // checked and is removed as well.
                if (format == nullptr || ! format->doesPluginStillExist (type))
                    list.removeType (i);
            }
            break;

        case 5: showFolderDialog ("VST"); break;
        case 6: showFolderDialog ("VST3"); break;
        default: break;
    }

    refresh();
}

juce::PopupMenu PluginManagerComponent::createScanMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Scan for new or updated plugins");
    menu.addItem (2, "Rescan failed plugins");
    menu.addItem (3, "Rescan all plugins");
    return menu;
}

void PluginManagerComponent::handleScanMenuResult (int result)
{
    // A dismissed menu gives 0 and must not start a scan.
    if (result < 1 || result > 3)
        return;

    // The choices build on each other: 1 keeps both lists, 2 forgets the failures so that they are
    // tried again, and 3 also forgets the known plug-ins.
    if (result >= 2)
        list.clearBlacklistedFiles();

    if (result == 3)
        list.clear();

    scanJob.setNotifyWhenFinished (false);
    scanJob.startScanning (nullptr);
}

//==============================================================================
bool PluginManagerComponent::isQuestionableFolder (const juce::File& folder)
{
    // A file-system root is its own parent.
    if (folder.getParentDirectory() == folder)
        return true;

    // Letter case is ignored on both sides. Where case does matter, the worst result is one
    // question too many.
    const auto path = folder.getFullPathName().toLowerCase();
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    for (const auto& special : { juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory),
                                 home,
                                 juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                 juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                                 juce::File::getSpecialLocation (juce::File::tempDirectory),
                                 juce::File::getSpecialLocation (juce::File::userMusicDirectory),
                                 juce::File::getSpecialLocation (juce::File::userMoviesDirectory),
                                 juce::File::getSpecialLocation (juce::File::userPicturesDirectory) })
    {
        // The added slash makes the prefix test match whole folder names. With a home of
        // "/home/user", the folder "/home" matches, "/home/us" does not, and "/home/user/plugins"
        // is accepted because it lies inside and does not contain the home folder.
        const auto specialPath = special.getFullPathName().toLowerCase();

        // The folder is the special one or holds it.
        if (specialPath == path || specialPath.startsWith (path.trimCharactersAtEnd ("/") + "/"))
            return true;
    }

    return false;
}

juce::StringArray PluginManagerComponent::confirmFoldersToScan (const juce::StringArray& folders)
{
    auto kept = folders;

    // Backwards, so that remove (i) does not make the loop skip an entry; the questions therefore
    // come in reverse order of the list.
    for (int i = kept.size(); --i >= 0;)
    {
        if (! isQuestionableFolder (juce::File (kept[i])))
            continue;

        const auto message = juce::String ("If seem to have chosen to scan folders that contain non-plugin files. Scanning these folders "
                                           "may take a very long time, and can cause crashes.")
                           + "\r\n\r\n" + "Are you absolutely sure you want to scan the folder \"" + kept[i] + "\"?";

        if (! askOkCancel (message, "Are you sure?", "Yes", "No", true))
            kept.remove (i);
    }

    return kept;
}

void PluginManagerComponent::showFolderDialog (const juce::String& formatName)
{
    juce::AudioPluginFormat* format = nullptr;

    // Without a break, the last format whose name matches, in any letter case, is used.
    for (auto* f : formatManager.getFormats())
        if (f->getName().equalsIgnoreCase (formatName))
            format = f;

    if (format == nullptr)
        return;

    const auto key = PluginManager::getScanPathKey (*format);
    // Starts from the saved path for this format, or from the default when none is saved or there
    // is no properties file. In the latter case the dialog still works but its result is not
    // stored.
    juce::FileSearchPath path (propertiesToUse != nullptr ? propertiesToUse->getValue (key, PluginManager::getDefaultSearchPath (*format).toString())
                                                          : PluginManager::getDefaultSearchPath (*format).toString());
    // The dialog does not own a custom component. Declaring folders first makes it outlive the
    // dialog that shows it.
    juce::FileSearchPathListComponent folders;
    folders.setPath (path);
    folders.setSize (500, 300);

    juce::AlertWindow dialog ("Select folders to scan...", {}, juce::MessageBoxIconType::NoIcon);
    dialog.addCustomComponent (&folders);
    dialog.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Cancel and Escape give 0 and leave the saved path untouched.
    if (dialog.runModalLoop() == 0)
        return;

    juce::StringArray chosen;

    for (int i = 0; i < folders.getPath().getNumPaths(); ++i)
        chosen.add (folders.getPath()[i].getFullPathName());

    // Through the search path's own text form: it quotes a folder whose name holds ";".
    juce::FileSearchPath kept;

    // Folders the user refuses are dropped here. If none is left, an empty path is stored, and the
    // default is not used again because the key now exists.
    for (const auto& folder : confirmFoldersToScan (chosen))
        kept.add (juce::File (folder));

    if (propertiesToUse != nullptr)
        propertiesToUse->setValue (key, kept.toString());
}

//==============================================================================
void PluginManagerComponent::resized()
{
    auto area = getLocalBounds().reduced (8);
    auto bottom = area.removeFromBottom (24);
    // The three buttons share the width that suits the manage button, to keep the row even.
    const auto width = manageButton.getBestWidthForHeight (24);
    manageButton.setBounds (bottom.removeFromLeft (width));
    bottom.removeFromLeft (4);
    scanButton.setBounds (bottom.removeFromLeft (width));
    closeButton.setBounds (bottom.removeFromRight (width));
    // Slices are cut from the area in turn, so the order decides the layout. At 800 by 800 the
    // margins leave 784, and the button row and this gap leave the table 754 pixels high.
    area.removeFromBottom (6);
    table.setBounds (area);
}

void PluginManagerComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // The call needs somewhere to put the descriptions it finds; they are deleted on return, and
    // the table changes only through the list.
    juce::OwnedArray<PluginDescription> found;
    list.scanAndAddDragAndDroppedFiles (formatManager, files, found);
}

void PluginManagerComponent::buttonClicked (juce::Button* button)
{
    if (button == &manageButton)
    {
        // The menu returns at once and calls back later, when the component may already be gone;
        // the safe pointer is then null and the result is dropped.
        createManageMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (button),
                                          [safe = SafePointer<PluginManagerComponent> (this)] (int result)
                                          {
                                              if (safe != nullptr)
                                                  safe->handleManageMenuResult (result);
                                          });
    }
    else if (button == &scanButton)
    {
        createScanMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (button),
                                        [safe = SafePointer<PluginManagerComponent> (this)] (int result)
                                        {
                                            if (safe != nullptr)
                                                safe->handleScanMenuResult (result);
                                        });
    }
    else if (button == &closeButton)
    {
        // Closing is left to the enclosing window's own handler; outside a DocumentWindow the
        // button does nothing.
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->closeButtonPressed();
    }
}

} // namespace vux
