#pragma once

#include "plugins/PluginManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class AppSettings;

/** The "Available Plugins" table over the known-plug-in list: one row per description, then
    one per failed entry. The user enables or disables plug-ins, chooses normal or delayed
    loading, removes entries, reveals plug-in files, sets the VST and VST3 folders and
    starts scans (run by the plug-in manager's scan job, which also runs without any
    window). Message thread.
*/
class PluginManagerComponent : public juce::Component,
                               public juce::FileDragAndDropTarget,
                               private juce::ChangeListener,
                               private juce::Button::Listener
{
public:
    enum ColumnId { nameColumn = 1, formatColumn, categoryColumn, manufacturerColumn, descriptionColumn, enabledColumn, loadTypeColumn };

    /** Ids of the row menu. */
    enum RowMenuItem { enableItem = 1001, disableItem, normalLoadingItem, delayedLoadingItem, openFolderItem };

    /** The search paths are kept in the user settings; without "allowPluginManagement" the
        list can be looked at but not changed. */
    PluginManagerComponent (PluginManager& scanJob, juce::AudioPluginFormatManager& formats, const AppSettings& settings);
    ~PluginManagerComponent() override;

    juce::TableListBox& getTable() noexcept { return table; }
    int getNumRows() const;

    /** The text of a cell as the table draws it. */
    juce::String getCellText (int row, int columnId) const;

    /** The colour of a row's background (not selected). */
    juce::Colour getRowColour (int row) const;

    /** Removes the selected rows, last first; nothing when the branding forbids it. */
    void removeSelectedRows();

    /** Applies a row menu item to the selected rows. */
    void applyRowMenuItem (int itemId);

    juce::PopupMenu createManageMenu() const;
    void handleManageMenuResult (int result);
    juce::PopupMenu createScanMenu() const;
    void handleScanMenuResult (int result);

    /** Drops the folders that the user, asked, does not want to scan (roots and folders that
        hold the user's own folders); the rest in their order. */
    static juce::StringArray confirmFoldersToScan (const juce::StringArray& folders);

    /** True for a file-system root or a folder that is or holds one of the user's folders. */
    static bool isQuestionableFolder (const juce::File& folder);

    bool isScanning() const noexcept { return scanJob.isScanning(); }

    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void filesDropped (const juce::StringArray& files, int, int) override;

private:
    class TableModel;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button* button) override;
    void showFolderDialog (const juce::String& formatName);
    void showWarning (const juce::String& message) const;
    void revealRow (int row) const;
    void refresh();

    PluginManager& scanJob;
    juce::AudioPluginFormatManager& formatManager;
    KnownPluginList& list;
    const AppSettings& settings;
    juce::PropertiesFile* const propertiesToUse;
    juce::TableListBox table;
    juce::TextButton manageButton { "Manage..." }, scanButton { "Scan..." }, closeButton { "Close" };
    std::unique_ptr<TableModel> tableModel;
    juce::Array<PluginDescription> types;
    juce::StringArray failed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginManagerComponent)
};

} // namespace vux
