#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

class RackSpace;
class VuxRackWidget;

/** One panel of a rackspace's front panel: it owns its widgets and places them from their
    saved fractions of its size.

    Stand-in until panel editing is built: a plain panel of a fixed width whose height
    follows its size (sizes 10 to 13 are one to four units high).
*/
class RackUnit : public juce::Component
{
public:
    RackUnit (int size, int style);
    ~RackUnit() override;

    static constexpr int width = 1200;
    static constexpr int unitHeight = 180;

    int getUnitSize() const noexcept                { return size; }
    int getUnitStyle() const noexcept               { return style; }

    /** Set while a palette entry is dragged over the panel. */
    bool isDragOver = false;

    /** The panel belongs to the global rackspace. */
    bool isGlobal = false;

    /** The look-and-feel draws the panel: frame, texture and outline. */
    void paint (juce::Graphics& g) override;

    /** Takes a widget: one with a saved place goes there, a new one to the panel's top left
        inside the margins, which then becomes its saved place. */
    VuxRackWidget& addWidget (std::unique_ptr<VuxRackWidget> widget);

    /** Deletes the widget when it is one of this panel's. */
    bool deleteWidget (VuxRackWidget* widget);

    /** The widgets in child order. */
    juce::Array<VuxRackWidget*> getWidgets() const;

    /** The `RACKUNIT` element with the widgets. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** The panel a `RACKUNIT` element describes, with its widgets. */
    static std::unique_ptr<RackUnit> createFromXml (RackSpace& rackSpace, const juce::XmlElement& element);

private:
    const int size, style;
    juce::OwnedArray<VuxRackWidget> widgets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackUnit)
};

} // namespace vux
