/*
 * Shows the rackspace tree with a title strip, an add button, a "more" menu and a loading progress
 * bar, and carries out the rackspace and variation operations that menu offers. The operations
 * take the program services instead of a component, so they don't need a navigator on screen.
 * Menus and questions run the message loop, during which the show can change. Code that continues
 * after one therefore keeps a rackspace's uid, not its pointer, and looks the rackspace up again
 * or compares uids. Changes are announced through the action broadcaster. Reverting and saving
 * exchange a single RACKSPACE element, found by name, with the show's saved file.
 */
#include "ui/browser/RacksAndVariations.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "app/UserDialogs.h"
#include "document/RackSpaceManager.h"
#include "document/Preset.h"
#include "document/RackSpace.h"
#include "setlist/SetlistManager.h"
#include "ui/browser/BrowserControls.h"
#include "ui/browser/PresetProperties.h"
#include "ui/browser/RackSpacesTreeView.h"
#include "ui/browser/RackspaceProperties.h"
#include "ui/common/CommandIDs.h"
#include "ui/panel/RackView.h"
#include "widgets/SimpleProgressBar.h"
#include "widgets/VuxRackLookAndFeel.h"

namespace vux
{

namespace
{
// May return null, which the callers take to mean that there is nothing to act on.
RackSpace* currentRackSpace (const ProgramServices& services)
{
    return services.show.getCurrentRackSpace (false);
}

// Action messages are delivered asynchronously, so listeners react after the calling function has
// moved on, not inside this call.
void broadcast (const ProgramServices& services, const char* message)
{
    services.globals.getActionBroadcaster().sendActionMessage (message);
}

// Missing user settings count as off, the same as a missing key.
bool dynamicLoadingOn (const ProgramServices& services)
{
    auto* settings = services.settings.userSettings;
    return settings != nullptr && settings->getBoolValue ("dynamicLoading", false);
}

// Blocks until the user dismisses the box; the message loop runs meanwhile.
void showWarning (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
}

/** " This rackspace is used in song 'x' and 2 more song(s)!" style tail of a removal question. */
juce::String usedInSongsText (const SetlistManager& setlists, const juce::String& what, int rackSpaceIndex, int variationIndex)
{
    // Both are filled in by the query below. A variation index of -1 asks about the rackspace as a
    // whole.
    int count = 0;
    juce::String firstSong;

    if (! setlists.isRackspaceUsedInSongs (rackSpaceIndex, variationIndex, count, firstSong))
        return {};

    auto text = "\nThis " + what + " is used in song '" + firstSong + "'";

    // The named song is already one of the count, so the tail gives the rest: with count 3 the
    // text ends in "and 2 more song(s)!", and with count 1 it stops after the song's name.
    if (count > 1)
        text << " and " << (count - 1) << " more song(s)!";

    return text;
}

// Null both for a missing rackspace and for a panel of another type, so callers need a single
// check.
RackView* frontPanelOf (RackSpace* rackSpace)
{
    return rackSpace != nullptr ? dynamic_cast<RackView*> (&rackSpace->getPanel()) : nullptr;
}

/** The show's own saved file, or none when it was never saved or has gone. */
juce::File savedShowFile (const RackSpaceManager& show)
{
    const auto file = show.getFile();
    return file.getFullPathName().isNotEmpty() && file.existsAsFile() ? file : juce::File();
}

const char* const restoreErrorText = "Rackspace could not be restored from your vux file. Make sure your vux file is "
                                     "still available and was not moved or renamed.";
const char* const saveErrorText = "Rackspace could not be saved to your vux file. Make sure your vux file is still "
                                  "available and was not moved or renamed.";
} // namespace

//==============================================================================
RacksAndVariations::RacksAndVariations (const ProgramServices& programServices)
    : services (programServices)
{
    lblRackSpaces.setText ("Rackspaces", juce::dontSendNotification);
    lblRackSpaces.setFont (juce::Font (15.0f, juce::Font::bold));
    lblRackSpaces.setJustificationType (juce::Justification::centredLeft);
    lblRackSpaces.setEditable (false, false, false);
    lblRackSpaces.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (lblRackSpaces);

    pnlRackSpaces = std::make_unique<RackSpacesTreeView> (services, false);
    pnlRackSpaces->setName ("pnlRackSpaces");
    addAndMakeVisible (*pnlRackSpaces);

    if (auto* lookAndFeel = Globals::getLookAndFeel())
        backgroundImage = lookAndFeel->getPanelBackgroundImage();

    const juce::Colour steelBlue (0x7f4682b4);
    btnAddRackSpace.setTooltip ("New rackspace");
    BrowserIcons::setImages (btnAddRackSpace, BrowserIcons::make (BrowserIcons::Icon::addCircle), steelBlue);
    btnAddRackSpace.addListener (this);
    addAndMakeVisible (btnAddRackSpace);

    btnMore.setTooltip ("More...");
    BrowserIcons::setImages (btnMore, BrowserIcons::make (BrowserIcons::Icon::moreCircle), steelBlue);
    btnMore.addListener (this);
    addAndMakeVisible (btnMore);

    // Must exist before updateDynamicLoadingUI and setSize below: both lead to resized, which
    // dereferences the bar and the tree.
    progressBar = std::make_unique<SimpleProgressBar> (juce::Colour (0xff006400), juce::Colour (0xff8b0000),
                                                       juce::Colour (0xfff5f5f5));
    progressBar->setText ("|-O-|");
    progressBar->setProgress (1.0);
    progressBar->setTooltip ("Predictive loading status");
    // Added without being made visible; updateDynamicLoadingUI decides whether it shows.
    addChildComponent (*progressBar);

    updateDynamicLoadingUI (true);
    setSize (300, 400);
    services.globals.getActionBroadcaster().addActionListener (this);
}

RacksAndVariations::~RacksAndVariations()
{
    // The broadcaster keeps a plain pointer to its listener, so the registration has to end with
    // the object.
    services.globals.getActionBroadcaster().removeActionListener (this);

    // Predictive loading must never call back into a navigator that is gone.
    if (ownsProgressCallback)
        services.show.dynamicLoadingProgressCallback = nullptr;
}

void RacksAndVariations::actionListenerCallback (const juce::String&)
{
    // The tree follows the show on its own; nothing the navigator shows depends on it.
}

//==============================================================================
void RacksAndVariations::updateDynamicLoadingUI (bool installCallback)
{
    // The bar starts out visible whenever the setting is on; afterwards each progress report shows
    // or hides it according to its busy flag.
    progressBar->setVisible (dynamicLoadingOn (services));

    if (installCallback)
    {
        // The show holds this callback and can call it at a later time, so it captures a pointer
        // that turns null when the component is deleted, not a bare this.
        juce::Component::SafePointer<RacksAndVariations> safe (this);
        services.show.dynamicLoadingProgressCallback = [safe] (bool busy, double progress)
        {
            if (safe != nullptr)
                safe->showLoadingProgress (busy, progress);
        };
        // Tells the destructor to clear the show's callback. There is only one slot, so installing
        // here replaces whatever callback was set before.
        ownsProgressCallback = true;
    }
    else
    {
        // Only the duty to clear the callback ends here; the slot itself is not touched. The bar
        // returns to its idle look, full and with the idle text.
        ownsProgressCallback = false;
        progressBar->setText ("|-O-|");
        progressBar->setProgress (1.0);
    }

    // The bar's visibility may have changed, and the tree's height depends on it.
    resized();
}

void RacksAndVariations::showLoadingProgress (bool busy, double progress)
{
    // A new layout is needed only when visibility flips, because the tree gives up or regains the
    // bar's height at that moment.
    if (progressBar->isVisible() != busy)
    {
        progressBar->setVisible (busy);
        resized();
    }

    // Anything below 1.0 reads as work in progress. The bar's value is clamped, so a report of 1.2
    // is drawn as 1.0 and one of -0.1 as 0.0.
    progressBar->setText (progress < 1.0 ? "Predicting..." : "|-O-|");
    progressBar->setProgress (juce::jlimit (0.0, 1.0, progress));
}

//==============================================================================
void RacksAndVariations::paint (juce::Graphics& g)
{
    // The base coat shows when there is no background image, and through transparent parts of one.
    g.fillAll (juce::Colours::white);

    if (backgroundImage.isValid())
    {
        g.setTiledImageFill (backgroundImage, 0, 0, 1.0f);
        g.fillRect (getLocalBounds());
    }

    // A mostly transparent white strip (alpha 57 of 255) lightens the background behind the title;
    // its 28 pixels match the label's height in resized.
    g.setColour (juce::Colour (0x39ffffff));
    g.fillRect (0, 0, getWidth(), 28);
}

void RacksAndVariations::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The 74 pixels taken off are the left margin of 16 plus 58 for the buttons. At a width of 300
    // the label ends at 242, the add button spans 246 to 270 and the "more" button 272 to 296.
    lblRackSpaces.setBounds (16, 0, w - 74, 28);
    const auto y = lblRackSpaces.getY();
    btnAddRackSpace.setBounds (w - 54, y + 2, 24, 24);
    btnMore.setBounds (w - 28, y + 2, 24, 24);

    // The tree begins 32 pixels down, below the title strip. At a height of 400 it gets 368, less
    // the progress bar's height while that bar is visible.
    auto treeHeight = h - 32;

    if (progressBar->isVisible())
        treeHeight -= progressBarHeight;

    pnlRackSpaces->setBounds (0, 32, w - 1, treeHeight);
    // Placed directly under the tree. While hidden, its bounds start at the component's bottom
    // edge, so it takes no room.
    progressBar->setBounds (0, 32 + treeHeight, w - 1, progressBarHeight);
}

void RacksAndVariations::buttonClicked (juce::Button* button)
{
    if (button == &btnAddRackSpace)
    {
        // The dialog is opened for whichever rackspace is current after the creation, so it relies
        // on the new one having become current.
        services.show.createNewRackSpace (false);
        showRackspaceProperties (services, services.show.getCurrentRackSpace (false), this);
    }
    else if (button == &btnMore)
    {
        showMoreMenu (&btnMore);
    }
}

//==============================================================================
juce::PopupMenu RacksAndVariations::createMenu (const ProgramServices& services, bool hasCurrentRackSpace)
{
    auto* commands = services.globals.getCommandManager();
    juce::PopupMenu menu;

    // With a command manager, the item's enabled state and its execution come from the registered
    // command. Without one the entry is still listed, but disabled, so the menu keeps its layout.
    const auto addCommand = [&menu, commands] (juce::CommandID id, const juce::String& text)
    {
        if (commands != nullptr)
            menu.addCommandItem (commands, id, text);
        else
            menu.addItem ((int) id, text, false);
    };

    menu.addSectionHeader ("Rackspaces");
    addCommand (CommandIDs::newRackspace, "New rackspace");
    addCommand (CommandIDs::duplicateRackspace, "Duplicate current rackspace");
    addCommand (CommandIDs::deleteRackspace, "Remove current rackspace");
    addCommand (CommandIDs::showRackspaceProperties, "Show rackspace properties...");
    // These entries are not commands: their ids come back as the menu's result and are acted on in
    // handleMenuResult. The ids must differ from 0, which means dismissed, and from the command
    // ids in the same menu.
    menu.addItem (revertItem, "Revert rackspace to last saved version", hasCurrentRackSpace);
    menu.addItem (saveItem, "Save (update) rackspace to vux file", hasCurrentRackSpace);
    addCommand (CommandIDs::quickJump, "Quick jump to a rackspace/variation...");
    menu.addSeparator();
    menu.addSectionHeader ("Variations");
    addCommand (CommandIDs::newVariation, "New variation");
    addCommand (CommandIDs::deleteVariation, "Remove current variation");
    addCommand (CommandIDs::showVariationProperties, "Show variation properties...");
    addCommand (CommandIDs::resetSongPartsToVariation, "Reset song parts to variation");
    menu.addSeparator();
    menu.addSectionHeader ("Widgets");

    // Unlike revert and save, these stay enabled without a current rackspace; handleMenuResult
    // then finds no panel and does nothing.
    juce::PopupMenu widgets;
    widgets.addItem (enableRecallItem, "Enable recall on load/activate for all widgets");
    widgets.addItem (updateRecallItem, "Update existing recall values only");
    widgets.addItem (disableRecallItem, "Disable recall on load/activate for all widgets");
    menu.addSubMenu ("Widget operations...", widgets, true);
    return menu;
}

void RacksAndVariations::handleMenuResult (const ProgramServices& services, int result, const juce::String& rackSpaceUid)
{
    // A dismissed menu (0) and the command entries, which the command manager runs itself, both
    // end in the default case.
    switch (result)
    {
        case revertItem:
        case saveItem:
        {
            // The menu ran the message loop: a rackspace removed or left meanwhile (OSC, a
            // script) is not replaced by the one that became current.
            auto* current = currentRackSpace (services);

            if (current == nullptr || current->uid != rackSpaceUid)
                break;

            if (result == revertItem)
                revertCurrentRackspace (services);
            else
                saveCurrentRackspaceToFile (services);

            break;
        }

        case updateRecallItem:
        case enableRecallItem:
        case disableRecallItem:
        {
            // The rackspace that was current when the menu opened, if it still exists.
            auto* view = frontPanelOf (rackSpaceUid.isNotEmpty() ? services.show.getRackSpaceByUid (rackSpaceUid) : nullptr);

            // Covers three cases: no rackspace was current when the menu opened (empty uid), it
            // has been removed since, or its panel is not a RackView.
            if (view == nullptr)
                break;

            // Updating stores values and leaves the recall switches alone; the other two entries
            // share one call, which gets true for enable and false for disable.
            if (result == updateRecallItem)
                view->storeLoadValues();
            else
                view->setUpdateOnLoadForAllWidgets (result == enableRecallItem);

            break;
        }

        default: break;
    }
}

void RacksAndVariations::showMoreMenu (juce::Button* button)
{
    auto* current = currentRackSpace (services);
    // Taken before the menu opens, so that the choice applies to the rackspace the user was
    // looking at. Empty when there is none.
    const auto uid = current != nullptr ? current->uid : juce::String();
    auto menu = createMenu (services, current != nullptr);

    auto options = juce::PopupMenu::Options();
    // Without a button the menu opens at the mouse position.
    options = button != nullptr ? options.withTargetComponent (button) : options.withMousePosition();

    // showMenu blocks while the message loop runs, and the navigator can be deleted in that time,
    // so its button is repainted only if the component still exists.
    const juce::Component::SafePointer<RacksAndVariations> safe (this);
    const auto result = menu.showMenu (options);

    if (safe != nullptr)
        btnMore.repaint();

    handleMenuResult (services, result, uid);
}

//==============================================================================
void RacksAndVariations::removeCurrentRackspace (const ProgramServices& services)
{
    auto& show = services.show;
    auto* rackSpace = currentRackSpace (services);

    if (rackSpace == nullptr)
        return;

    // Copied because the pointer may dangle once the question below has run.
    const auto uid = rackSpace->uid;
    const auto message = "Are you sure you want to remove '" + rackSpace->getName() + "' ?"
                         + usedInSongsText (services.setlists, "rackspace", show.getActiveIndex(), -1);

    if (! askOkCancel (message, "Remove rackspace?", "Yes", "No", false))
        return;

    // The question ran the message loop: the rackspace may have gone or another become current.
    rackSpace = show.getRackSpaceByUid (uid);

    if (rackSpace == nullptr)
        return;

    // Applies only with dynamic loading on: a rackspace whose plugins are being loaded or unloaded
    // is kept, and the user is told which of the two is going on. The state is read after the
    // question, so it is up to date.
    if (const auto state = rackSpace->getLoadingState();
        dynamicLoadingOn (services) && (state == RackSpace::unloadingPlugins || state == RackSpace::loadingPlugins))
    {
        showWarning ("Warning", juce::String ("Rackspace cannot be removed while its plugins are being ")
                                    + (state == RackSpace::unloadingPlugins ? "unloaded." : "loaded.") + "\n");
        return;
    }

    // The index is looked up at this point because rows may have been reordered while the question
    // was open.
    show.removeRackSpace (show.indexOfRackSpace (rackSpace));
}

void RacksAndVariations::removeCurrentVariation (const ProgramServices& services)
{
    auto& show = services.show;
    auto* rackSpace = currentRackSpace (services);

    if (rackSpace == nullptr)
        return;

    const auto uid = rackSpace->uid;
    const auto variationIndex = rackSpace->getCurrentVariation();
    // May be null when the index matches no variation; the question then shows an empty name.
    const auto* variation = rackSpace->getVariations()[variationIndex];
    const auto message = "Are you sure you want to remove '" + (variation != nullptr ? variation->name : juce::String()) + "' ?"
                         + usedInSongsText (services.setlists, "variation", show.getActiveIndex(), variationIndex);

    if (! askOkCancel (message, "Remove variation?", "Yes", "No", false))
        return;

    // The pointer from before the question may no longer be valid, so the rackspace is fetched
    // again by its uid.
    rackSpace = show.getRackSpaceByUid (uid);

    if (rackSpace == nullptr)
        return;

    // deleteVariation returns false when it refuses, which is reported as the rule that one
    // variation must remain. Listeners are told only after a real deletion.
    if (rackSpace->deleteVariation (rackSpace->getCurrentVariation()))
        broadcast (services, MSG_RACK_SPACE_CHANGED);
    else
        showInfoBox ("Cannot remove all variation", "You must have at least one default variation.", false);
}

//==============================================================================
void RacksAndVariations::showRackspaceProperties (const ProgramServices& services, RackSpace* rackSpace, juce::Component* centreOn)
{
    if (rackSpace == nullptr)
        return;

    // The dialog gets the rackspace's index in the show, not the pointer.
    RackspaceProperties properties (services.show, services.show.indexOfRackSpace (rackSpace));

    if (runDialog (properties, "Rackspace Properties", centreOn) == 0)
        broadcast (services, MSG_RACK_SPACE_CHANGED);
}

void RacksAndVariations::showVariationProperties (const ProgramServices& services, juce::Component* centreOn,
                                                  int rackSpaceIndex, int variationIndex)
{
    // A negative index stands for no rackspace, so callers can pass on a failed lookup unchecked.
    if (rackSpaceIndex < 0)
        return;

    PresetProperties properties (services, rackSpaceIndex, variationIndex);
    runDialog (properties, "Variation Properties", centreOn);
}

//==============================================================================
void RacksAndVariations::revertCurrentRackspace (const ProgramServices& services)
{
    auto& show = services.show;
    auto* rackSpace = currentRackSpace (services);

    if (rackSpace == nullptr)
        return;

    const auto uid = rackSpace->uid;

    if (! askOkCancel ("Are you sure you want to restore this rackspace to last saved version?", "Are you sure?",
                       "OK", "Cancel", false))
        return;

    // The question ran the message loop: the rackspace the user agreed to restore may have
    // been removed meanwhile, and the one that took its place is not restored instead.
    rackSpace = show.getRackSpaceByUid (uid);

    if (rackSpace == nullptr)
        return;

    // The show's own file: the first recent file may belong to another show altogether.
    const auto file = savedShowFile (show);
    std::unique_ptr<juce::XmlElement> root;

    if (file != juce::File())
        root = juce::XmlDocument::parse (file);

    // No saved file, one that doesn't parse and one with a different root element all end here,
    // before anything in the show has been changed.
    if (root == nullptr || ! root->hasTagName ("VUXRACK"))
    {
        showWarning ("Error while restoring rackspace", restoreErrorText);
        return;
    }

    // Copied before the loop, which renames the rackspace and still needs the old name to match
    // elements.
    const auto name = rackSpace->getName();
    // Loading mode encloses the whole restore. There is no early return before it is switched off,
    // and any exit added in between must switch it off too.
    show.setLoading (true);

    for (auto* element : root->getChildWithTagNameIterator ("RACKSPACE"))
    {
        if (element->getStringAttribute ("name") != name)
            continue;

        // Looked up by name for each matching element instead of reusing the earlier pointer,
        // because the pause below can run the message loop between elements.
        if (auto* target = show.getRackSpace (show.findRackSpaceIndexByName (name)))
        {
            // Its own name must not make the stored name look taken.
            target->name = show.makeUniqueRackSpaceName ({});
            int requiredInputs = 0, requiredOutputs = 0;
            target->restoreFromXml (*element, requiredInputs, requiredOutputs, true, false, false);
        }

        // Reached only after a matching element, since others are skipped above. By default the
        // pause runs the message loop, so windows can repaint.
        RackSpacesTreeView::pauseFor (50);
    }

    // The restore has replaced the contents of a rackspace, so the current one is activated again
    // while loading mode is still on. Only then is the change announced, which makes the tree
    // rebuild its rows.
    if (auto* active = currentRackSpace (services))
        active->activate();

    show.setLoading (false);
    broadcast (services, MSG_RACK_SPACE_CHANGED);
}

void RacksAndVariations::saveCurrentRackspaceToFile (const ProgramServices& services)
{
    auto& show = services.show;

    if (currentRackSpace (services) == nullptr)
        return;

    const auto file = savedShowFile (show);

    if (file == juce::File())
    {
        showWarning ("Vux not saved yet",
                     "This vux has not been saved yet. This function updates the rackspace within an existing vux file.");
        return;
    }

    // The whole file is read back and one element exchanged, so the other rackspaces keep what was
    // last saved, not their present state in the show.
    auto root = juce::XmlDocument::parse (file);
    auto* rackSpace = currentRackSpace (services);
    juce::XmlElement* match = nullptr;

    if (root != nullptr && rackSpace != nullptr)
        for (auto* element : root->getChildWithTagNameIterator ("RACKSPACE"))
            if (element->getStringAttribute ("name") == rackSpace->getName()
                && show.findRackSpaceIndexByName (rackSpace->getName()) >= 0)
            {
                // The first element with the name is taken, and the search ends there.
                match = element;
                break;
            }

    // A file that no longer parses, or holds no element of this name, is left untouched.
    if (match == nullptr)
    {
        showWarning ("Error while saving rackspace", saveErrorText);
        return;
    }

    auto replacement = show.getRackSpace (show.findRackSpaceIndexByName (rackSpace->getName()))->createXml (false);
    // The document takes ownership of the new element and deletes the old one, so match must not
    // be used after this call.
    root->replaceChildElement (match, replacement.release());

    juce::XmlElement::TextFormat format;
    format.dtd = {};
    format.customEncoding = "UTF-8";
    // The new contents go to a temporary file first and replace the show's file only once
    // completely written.
    juce::TemporaryFile temporary (file);

    // The order matters: if writing fails, the replacement is not attempted and the show's file
    // keeps its old contents. Either failure gives the same warning.
    if (! root->writeTo (temporary.getFile(), format) || ! temporary.overwriteTargetFileWithTemporary())
        showWarning ("Error while saving rackspace", saveErrorText);
}

} // namespace vux
