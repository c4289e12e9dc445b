#include "ui/panel/RackUnit.h"

#include "app/Globals.h"
#include "app/GuardedXmlReader.h"
#include "engine/RackSpace.h"
#include "ui/panel/RackView.h"
#include "widgets/VuxRackLookAndFeel.h"
#include "widgets/VuxRackWidget.h"

#include <cmath>

namespace vux
{

namespace
{
int validSize (int size) noexcept  { return size >= 10 && size <= 13 ? size : 11; }
int validStyle (int style) noexcept { return juce::isPositiveAndNotGreaterThan (style, 11) ? style : 0; }

/** A saved fraction that can be placed: finite and within a few panel sizes. */
bool isPlaceable (float fraction) noexcept
{
    return std::isfinite (fraction) && std::abs (fraction) <= 4.0f;
}
} // namespace

RackUnit::RackUnit (int unitSize, int unitStyle)
    : size (validSize (unitSize)), style (validStyle (unitStyle))
{
    setSize (width, heightForSize (size));
}

RackUnit::~RackUnit()
{
    // Widgets go before the panel, while they can still leave it.
    for (auto* widget : widgets)
    {
        widget->releaseMIDIControl();
        widget->releaseOSCAddresses();
    }

    widgets.clear();
}

int RackUnit::heightForSize (int unitSize) noexcept
{
    return (validSize (unitSize) - 9) * unitHeight;
}

WidgetEditingSurface* RackUnit::getEditingSurface() const
{
    return dynamic_cast<RackView*> (getParentComponent());
}

VuxRackWidget& RackUnit::addWidget (std::unique_ptr<VuxRackWidget> widget)
{
    jassert (widget != nullptr);
    auto& w = *widgets.add (widget.release());
    const auto place = w.getRelativeGeometry();
    addAndMakeVisible (w);

    if (place.getWidth() > 0.0f && place.getHeight() > 0.0f)
    {
        placeWidget (w);
    }
    else
    {
        auto* lookAndFeel = Globals::getLookAndFeel();
        w.setTopLeftPosition (lookAndFeel != nullptr ? lookAndFeel->panelMarginX : 0,
                              lookAndFeel != nullptr ? lookAndFeel->panelMarginY : 0);
        w.recordRelativeGeometry();
    }

    return w;
}

void RackUnit::placeWidget (VuxRackWidget& w)
{
    auto place = w.getRelativeGeometry();

    // A damaged or hostile element can carry any number; such a widget keeps its size and
    // lands inside the panel.
    if (! (isPlaceable (place.getX()) && isPlaceable (place.getY()) && isPlaceable (place.getWidth())
           && isPlaceable (place.getHeight()) && place.getWidth() > 0.0f && place.getHeight() > 0.0f))
        return;

    const auto pixelWidth = place.getWidth() * (float) getWidth();
    const auto pixelHeight = place.getHeight() * (float) getHeight();

    // Laying the widget out records its geometry again when it is selected; the saved
    // fractions stay what they were, so no rounding creeps in over many layouts.
    w.setBounds (juce::roundToInt (place.getX() * (float) getWidth() - pixelWidth / 2.0f),
                 juce::roundToInt (place.getY() * (float) getHeight() - pixelHeight / 2.0f),
                 juce::roundToInt (pixelWidth), juce::roundToInt (pixelHeight));
    w.setRelativeGeometry (place);
}

void RackUnit::resized()
{
    RackView::resetGridSize();

    for (auto* widget : widgets)
        placeWidget (*widget);
}

void RackUnit::paint (juce::Graphics& g)
{
    if (auto* lookAndFeel = dynamic_cast<VuxRackLookAndFeel*> (&getLookAndFeel()))
        lookAndFeel->drawRackUnit (g, *this);
}

void RackUnit::mouseDown (const juce::MouseEvent&)
{
    if (auto* view = dynamic_cast<RackView*> (getParentComponent()); view != nullptr && view->isInEditMode())
        view->selectRackUnit (this);
}

bool RackUnit::deleteWidget (VuxRackWidget* widget)
{
    if (! widgets.contains (widget))
        return false;

    // The kind's own parts go first when it is deleted: no MIDI input may be inside it then.
    widget->releaseMIDIControl();
    widget->releaseOSCAddresses();
    widgets.removeObject (widget);
    return true;
}

juce::Array<VuxRackWidget*> RackUnit::getWidgets() const
{
    juce::Array<VuxRackWidget*> result;

    for (auto* child : getChildren())
        if (auto* widget = dynamic_cast<VuxRackWidget*> (child))
            result.add (widget);

    return result;
}

void RackUnit::setEditMode (bool shouldEdit)
{
    for (auto* widget : widgets)
        widget->setEditMode (shouldEdit);
}

std::unique_ptr<juce::XmlElement> RackUnit::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("RACKUNIT");
    element->setAttribute ("size", size);
    element->setAttribute ("style", style);

    for (auto* widget : getWidgets())
        element->addChildElement (widget->createXml (false).release());

    return element;
}

std::unique_ptr<RackUnit> RackUnit::createFromXml (RackSpace& rackSpace, const juce::XmlElement& element)
{
    auto unit = std::make_unique<RackUnit> (element.getIntAttribute ("size"), element.getIntAttribute ("style"));
    unit->readWidgets (rackSpace, element);
    return unit;
}

void RackUnit::readWidgets (RackSpace& rackSpace, const juce::XmlElement& element)
{
    for (auto* widgetElement : element.getChildWithTagNameIterator ("WIDGET"))
        if (auto widget = VuxRackWidget::restoreFromXml (&rackSpace, *widgetElement, &rackSpace.getMidiAssignments(),
                                                         &rackSpace.getMidiCodeSets()))
            addWidget (std::move (widget));
}

juce::Result RackUnit::loadTemplate (RackSpace& rackSpace, const juce::File& file)
{
    juce::String problem;
    const auto element = GuardedXmlReader::parseFile (file, &problem);

    if (element == nullptr)
        return juce::Result::fail ("The panel template could not be read: " + problem);

    if (! element->hasTagName ("RACKUNIT"))
        return juce::Result::fail ("This file is not a panel template: " + file.getFileName());

    const auto editing = widgets.isEmpty() ? false : widgets.getFirst()->isInEditMode();

    for (auto* widget : widgets)
    {
        widget->releaseMIDIControl();
        widget->releaseOSCAddresses();
    }

    widgets.clear();
    size = validSize (element->getIntAttribute ("size", size));
    style = validStyle (element->getIntAttribute ("style", style));
    setSize (getWidth(), heightForSize (size));
    readWidgets (rackSpace, *element);
    setEditMode (editing);
    repaint();
    return juce::Result::ok();
}

} // namespace vux
