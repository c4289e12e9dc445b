/*
 * Shows a bar with one button whose menu adds a panel to the RackView that is the bar's parent. A
 * click goes through buttonClicked to performChoice, which adds an empty panel itself or passes on
 * to addFromTemplate. The parent is looked up anew at each step, so under any other parent nothing
 * happens.
 */
#include "ui/panel/AddRackUnitPanel.h"

#include "app/FileChoosers.h"
#include "app/Globals.h"
#include "ui/panel/RackUnit.h"
#include "ui/panel/RackView.h"

namespace vux
{

AddRackUnitPanel::AddRackUnitPanel()
{
    btnAddRackUnit.setButtonText ("New panel");
    btnAddRackUnit.setTooltip ("Add a new panel on which we can insert widgets");
    btnAddRackUnit.addListener (this);
    addAndMakeVisible (btnAddRackUnit);
    setSize (600, 400);
}

AddRackUnitPanel::~AddRackUnitPanel()
{
    btnAddRackUnit.removeListener (this);
}

void AddRackUnitPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x20f0ffff));
    g.fillRect (60, 4, getWidth() - 118, 30);
}

void AddRackUnitPanel::resized()
{
    // At a width of 600 the button runs from 300 - 75 = 225 to 375; vertically it leaves 3 pixels
    // of the painted strip free on both sides.
    btnAddRackUnit.setBounds (getWidth() / 2 - 75, 7, 150, 24);
}

void AddRackUnitPanel::buttonClicked (juce::Button*)
{
    if (dynamic_cast<RackView*> (getParentComponent()) == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (new1UItem, "New 1U panel");
    menu.addItem (new2UItem, "New 2U panel");
    menu.addItem (new3UItem, "New 3U panel");
    menu.addItem (new4UItem, "New 4U panel");
    menu.addSeparator();
    menu.addItem (fromTemplateItem, "New from template");

    // showMenu runs a modal loop in which the bar can be deleted; the safe pointer is then null
    // and the choice is dropped.
    const juce::Component::SafePointer<AddRackUnitPanel> self (this);
    const auto choice = menu.showMenu (juce::PopupMenu::Options().withMousePosition());

    if (self != nullptr)
        performChoice (choice);
}

juce::Result AddRackUnitPanel::performChoice (int itemId)
{
    auto* view = dynamic_cast<RackView*> (getParentComponent());

    if (view == nullptr || itemId <= 0)
        return juce::Result::ok();

    // The item id itself, 10 for 1U up to 13 for 4U, is passed to addRackUnit as the size.
    if (itemId <= new4UItem)
    {
        view->addRackUnit (itemId, 0);
        return juce::Result::ok();
    }

    return itemId == fromTemplateItem ? addFromTemplate (*view) : juce::Result::ok();
}

juce::Result AddRackUnitPanel::addFromTemplate (RackView& view)
{
    // The template is loaded into an existing unit, so a 1U panel is added before the file is
    // chosen and has to be removed again on failure or cancelling.
    auto& unit = view.addRackUnit (new1UItem, 0);
    const auto file = chooseTemplateFile();
    const auto result = file == juce::File() ? juce::Result::fail ("No panel template was chosen.")
                                             : unit.loadTemplate (view.getRackSpace(), file);

    if (result.failed())
    {
        view.removeRackUnit (&unit);

        // Cancelling also returns a failure, but shows no message box.
        if (file != juce::File())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Panel template",
                                                    result.getErrorMessage());
        return result;
    }

    unit.repaint();
    unit.setEditMode (true);

    // Lays out the front view around the panel, which may have grown with its template.
    view.updateContentLayout();
    return result;
}

juce::File AddRackUnitPanel::chooseTemplateFile()
{
    return FileChoosers::chooseFileToOpen ("Choose a panel template", FileChoosers::getDocumentsFolder(),
                                           juce::String ("*") + RackUnit::templateExtension);
}

} // namespace vux
