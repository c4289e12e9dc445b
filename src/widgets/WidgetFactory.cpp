/*
 * Builds a front-panel widget from a type and style number and hands its ownership to the caller,
 * already connected to its services. createWidgetFromStyle unpacks a palette entry and goes
 * through createWidget, which leaves the choice of class to createKind. A null for an unknown type
 * travels back up through both, so callers must check the result.
 */
#include "widgets/WidgetFactory.h"

#include "widgets/VXPanelWidget.h"
#include "widgets/VuxRackButton.h"
#include "widgets/VuxRackKnob.h"
#include "widgets/VuxRackLabel.h"
#include "widgets/VuxRackMeter.h"
#include "widgets/VuxRackSlider.h"
#include "widgets/WidgetStyleInfo.h"

namespace vux
{

namespace
{
std::unique_ptr<VuxRackWidget> createKind (RackSpace* rackSpace, int type, int style)
{
    switch (type)
    {
        case VuxRackWidget::knobType:   return std::make_unique<VuxRackKnob> (rackSpace, style);
        case VuxRackWidget::meterType:  return std::make_unique<VuxRackMeter> (rackSpace, style);
        case VuxRackWidget::sliderType: return std::make_unique<VuxRackSlider> (rackSpace, style);
        case VuxRackWidget::buttonType: return std::make_unique<VuxRackButton> (rackSpace, style);
        case VuxRackWidget::labelType:  return std::make_unique<VuxRackLabel> (rackSpace, style);
        case VuxRackWidget::panelType:  return std::make_unique<VXPanelWidget> (rackSpace, style);
        default:                        return nullptr;
    }
}
} // namespace

std::unique_ptr<VuxRackWidget> createWidget (RackSpace* rackSpace, int type, int style, bool editMode,
                                             WidgetServices& services)
{
    auto widget = createKind (rackSpace, type, style);

    if (widget == nullptr)
        return nullptr;

    // The services go in before edit mode is turned on, so the widget has them by the time
    // setEditMode runs.
    widget->setServices (services);

    if (editMode)
    {
        widget->setEditMode (true);
        // The broadcaster holds a plain pointer and does not own the widget, which must be taken
        // off its list before it is destroyed.
        services.getAnnouncements().addActionListener (widget.get());
    }

    return widget;
}

std::unique_ptr<VuxRackWidget> createWidgetFromStyle (RackSpace* rackSpace, const WidgetStyleInfo* styleInfo, bool editMode,
                                                      WidgetServices& services)
{
    if (styleInfo == nullptr)
        return nullptr;

    auto widget = createWidget (rackSpace, styleInfo->type, styleInfo->style, editMode, services);

    // createWidget touches the edit mode only to turn it on; this call passes false on explicitly
    // as well.
    if (widget != nullptr)
        widget->setEditMode (editMode);

    return widget;
}

} // namespace vux
