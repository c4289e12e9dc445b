#include "ui/panel/RackUnit.h"

#include "app/Globals.h"
#include "engine/RackSpace.h"
#include "widgets/VuxRackLookAndFeel.h"
#include "widgets/VuxRackWidget.h"

namespace vux
{

namespace
{
int validSize (int size) noexcept  { return size >= 10 && size <= 13 ? size : 11; }
int validStyle (int style) noexcept { return juce::isPositiveAndNotGreaterThan (style, 11) ? style : 0; }
} // namespace

RackUnit::RackUnit (int unitSize, int unitStyle)
    : size (validSize (unitSize)), style (validStyle (unitStyle))
{
    setSize (width, (size - 9) * unitHeight);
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

VuxRackWidget& RackUnit::addWidget (std::unique_ptr<VuxRackWidget> widget)
{
    jassert (widget != nullptr);
    auto& w = *widgets.add (widget.release());
    const auto place = w.getRelativeGeometry();
    addAndMakeVisible (w);

    if (place.getWidth() > 0.0f && place.getHeight() > 0.0f)
    {
        const auto pixelWidth = place.getWidth() * (float) getWidth();
        const auto pixelHeight = place.getHeight() * (float) getHeight();
        w.setBounds (juce::roundToInt (place.getX() * (float) getWidth() - pixelWidth / 2.0f),
                     juce::roundToInt (place.getY() * (float) getHeight() - pixelHeight / 2.0f),
                     juce::roundToInt (pixelWidth), juce::roundToInt (pixelHeight));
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

void RackUnit::paint (juce::Graphics& g)
{
    if (auto* lookAndFeel = dynamic_cast<VuxRackLookAndFeel*> (&getLookAndFeel()))
        lookAndFeel->drawRackUnit (g, *this);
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

    for (auto* widgetElement : element.getChildWithTagNameIterator ("WIDGET"))
        if (auto widget = VuxRackWidget::restoreFromXml (&rackSpace, *widgetElement, &rackSpace.getMidiAssignments(),
                                                         &rackSpace.getMidiCodeSets()))
            unit->addWidget (std::move (widget));

    return unit;
}

} // namespace vux
