/*
 * Lists widget styles from the style registry and describes the dragged one to the drop target.
 * The class is its own list model: refresh fills `shown`, and the row count, the painting and the
 * drag description all index into that vector. It holds pointers to the registry's styles, so
 * refresh has to run again when the registered styles change. A right click anywhere in the list
 * opens a menu that toggles the flag sent along with each drag.
 */
#include "ui/panel/WidgetListBox.h"

#include "app/Globals.h"
#include "widgets/VuxRackLookAndFeel.h"
#include "widgets/WidgetStyleRegistry.h"

namespace vux
{

// The base gets a null model because the ListBoxModel part of this object isn't constructed yet;
// setModel supplies it in the body.
WidgetListBox::WidgetListBox() : juce::ListBox ("WidgetListBox", nullptr)
{
    setModel (this);

    auto* lookAndFeel = Globals::getLookAndFeel();
    // Rows match the preview size, or 32 pixels without a look and feel, and are at least 1 pixel
    // high.
    const auto rowHeight = juce::jmax (1, lookAndFeel != nullptr ? lookAndFeel->stylePreviewSize : 32);
    setRowHeight (rowHeight);
    getViewport()->setSingleStepSizes (20, rowHeight);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    refresh();
}

WidgetListBox::~WidgetListBox()
{
    // The ListBoxModel base is destroyed before the ListBox base, so the list must let go of it
    // first.
    setModel (nullptr);
}

void WidgetListBox::setCategoryFilter (const juce::String& category)
{
    // Only stores the text; the rows change at the next refresh.
    categoryFilter = category;
}

void WidgetListBox::refresh()
{
    auto& registry = WidgetStyleRegistry::getInstance();
    shown = categoryFilter.isEmpty() ? registry.getAllStyles() : registry.getStyles (categoryFilter);
    updateContent();
    // Another category may have just as many rows, so the repaint makes sure that the new styles
    // are drawn.
    repaint();
}

int WidgetListBox::getNumRows()
{
    return (int) shown.size();
}

void WidgetListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (0x604682b4));

    // A list box may ask to paint a row past the end of the data, so the index is checked before
    // it is used.
    if (! juce::isPositiveAndBelow (row, (int) shown.size()))
        return;

    const auto& style = *shown[(size_t) row];

    // The picture fits a square as wide as the row is high. With 32 pixel rows the name starts at
    // 40 and ends 2 pixels before the right edge.
    if (style.image.isValid())
        g.drawImageWithin (style.image, 2, 0, height, height, juce::RectanglePlacement::centred);

    g.setColour (juce::Colours::whitesmoke);
    g.setFont (14.0f);
    g.drawText (style.name, height + 8, 0, width - height - 10, height, juce::Justification::centredLeft);
}

void WidgetListBox::paintOverChildren (juce::Graphics& g)
{
    juce::ListBox::paintOverChildren (g);

    if (! shown.empty())
        return;

    g.setColour (juce::Colours::whitesmoke);
    g.setFont (14.0f);
    g.drawText ("empty", getLocalBounds().withHeight (getRowHeight()), juce::Justification::centred);
}

juce::var WidgetListBox::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // Only the first selected row is dragged. An empty result tells the list box not to start a
    // drag.
    if (rows.isEmpty() || ! juce::isPositiveAndBelow (rows[0], (int) shown.size()))
        return {};

    const auto& style = *shown[(size_t) rows[0]];
    auto* description = new juce::DynamicObject();
    description->setProperty ("category", style.category);
    description->setProperty ("name", style.name);
    description->setProperty ("style", style.style);
    description->setProperty ("type", style.type);
    // Sent for every style, whatever its type, so the drop target has to decide whether it
    // applies.
    description->setProperty ("nineAtOnce", dropNineAtOnce);
    return juce::var (description);
}

void WidgetListBox::listBoxItemClicked (int, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showOptionsMenu();
}

// Also reached when the list has no rows, so the menu stays available then.
void WidgetListBox::backgroundClicked (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showOptionsMenu();
}

void WidgetListBox::showOptionsMenu()
{
    juce::PopupMenu menu;
    // The menu returns at once and its choice arrives later, when the list may already be deleted;
    // the weak pointer covers that case.
    const juce::Component::SafePointer<WidgetListBox> self (this);
    menu.addItem ("Drop nine drawbars at once", true, dropNineAtOnce, [self]
    {
        if (self != nullptr)
            self->dropNineAtOnce = ! self->dropNineAtOnce;
    });
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition());
}

} // namespace vux
