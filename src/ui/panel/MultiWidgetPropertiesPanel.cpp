/*
 * Offers the buttons that line up or space out several selected widgets. Whoever shows the page
 * passes in a view and a selection; a click then hands its alignment to `align`, which drops the
 * widgets no longer selected, moves the rest and tells the rackspace that it changed.
 */
#include "ui/panel/MultiWidgetPropertiesPanel.h"

#include "document/RackSpace.h"
#include "ui/panel/RackView.h"
#include "ui/panel/WidgetAlignment.h"

namespace vux
{

MultiWidgetPropertiesPanel::MultiWidgetPropertiesPanel()
{
    lblProperties.setFont (juce::Font (15.0f, juce::Font::plain));
    lblProperties.setJustificationType (juce::Justification::centred);
    lblProperties.setColour (juce::Label::backgroundColourId, juce::Colour (0x39ffffff));
    addAndMakeVisible (lblProperties);

    struct Entry { juce::TextButton* button; const char* text; WidgetAlignment alignment; };

    const Entry buttons[] = {
        { &btnAlignTop, "Align top edges", WidgetAlignment::top },
        { &btnAlignBottom, "Align bottom edges", WidgetAlignment::bottom },
        { &btnAlignLeft, "Align left edges", WidgetAlignment::left },
        { &btnAlignRight, "Align right edges", WidgetAlignment::right },
        { &btnSamesize, "Make the same size", WidgetAlignment::sameSize },
        { &btnDistributeHorizontal, "Distribute horizontally", WidgetAlignment::distributeHorizontally },
        { &btnDistributeVertical, "Distribute vertically", WidgetAlignment::distributeVertically },
    };

    for (const auto& entry : buttons)
    {
        entry.button->setButtonText (entry.text);
        entry.button->setTooltip (juce::String (entry.text) + ", after the first selected widget");
        // The alignment is captured by value, because the table and the loop variable are gone by
        // the time a click arrives.
        entry.button->onClick = [this, alignment = entry.alignment] { align (alignment); };
        // Added without being made visible, so a button appears only once the selection calls for
        // it.
        addChildComponent (entry.button);
    }

    setSize (600, 400);
}

MultiWidgetPropertiesPanel::~MultiWidgetPropertiesPanel() = default;

void MultiWidgetPropertiesPanel::setSelection (RackView* view, const juce::Array<VuxRackWidget*>& widgets)
{
    rackView = view;
    selection = widgets;
}

void MultiWidgetPropertiesPanel::align (WidgetAlignment alignment)
{
    auto* view = getRackView();

    if (view == nullptr)
        return;

    // Only widgets still selected on the panel: the selection may have changed under the page.
    juce::Array<VuxRackWidget*> widgets;

    // Stored pointers are only compared here, so an entry that has left the view's selection is
    // dropped without being dereferenced. The order is kept, since the first widget is the
    // reference.
    for (auto* widget : selection)
        if (view->getSelectedWidgets().contains (widget))
            widgets.add (widget);

    alignWidgets (widgets, alignment);
    view->getRackSpace().changed();
}

void MultiWidgetPropertiesPanel::resized()
{
    lblProperties.setBounds (0, 0, getWidth(), 24);
    int y = 36;

    // Hidden buttons keep their slot: the tops run 36, 64, 92 and so on to 204, whichever buttons
    // are shown.
    for (auto* button : { &btnAlignTop, &btnAlignBottom, &btnAlignLeft, &btnAlignRight, &btnSamesize,
                          &btnDistributeHorizontal, &btnDistributeVertical })
    {
        button->setBounds (16, y, 180, 24);
        y += 28;
    }
}

} // namespace vux
