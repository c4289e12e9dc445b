#pragma once

#include "document/RackSpace.h"
#include "document/RackSpacePanel.h"
#include "widgets/VuxRackWidget.h"
#include "widgets/WidgetFactory.h"

namespace vux::test
{

/** A widget of the kind and style for the rackspace, built as its front panel builds its own:
    with the panel's services. Not yet on the panel. */
inline std::unique_ptr<VuxRackWidget> makeWidget (RackSpace& rackSpace, int type, int style = 0, bool editMode = false)
{
    return createWidget (&rackSpace, type, style, editMode, rackSpace.getPanel().getWidgetServices());
}

/** A widget of no rackspace, with the program's services. */
inline std::unique_ptr<VuxRackWidget> makeLooseWidget (int type, int style = 0, bool editMode = false)
{
    return createWidget (nullptr, type, style, editMode, WidgetServices::ofProgram());
}

/** The widget a palette entry makes for the rackspace, with its panel's services. */
inline std::unique_ptr<VuxRackWidget> makeWidgetFromStyle (RackSpace* rackSpace, const WidgetStyleInfo* entry, bool editMode)
{
    return createWidgetFromStyle (rackSpace, entry, editMode,
                                  rackSpace != nullptr ? rackSpace->getPanel().getWidgetServices() : WidgetServices::ofProgram());
}

/** A widget read from a WIDGET element for the rackspace, with its panel's services; not yet
    on the panel. */
inline std::unique_ptr<VuxRackWidget> readWidget (RackSpace& rackSpace, const juce::XmlElement& element)
{
    return VuxRackWidget::restoreFromXml (&rackSpace, element, &rackSpace.getMidiAssignments(), &rackSpace.getMidiCodeSets(),
                                          rackSpace.getPanel().getWidgetServices());
}

/** A widget of the kind and style, put on the rackspace's front panel. */
inline VuxRackWidget& addWidget (RackSpace& rackSpace, int type = VuxRackWidget::knobType, int style = 0)
{
    return rackSpace.getPanel().addWidget (makeWidget (rackSpace, type, style));
}

/** A widget read from a WIDGET element's text, put on the rackspace's front panel. */
inline VuxRackWidget& addWidgetFromXml (RackSpace& rackSpace, const juce::String& xml)
{
    const auto element = juce::parseXML (xml);
    jassert (element != nullptr);
    return rackSpace.getPanel().addWidget (readWidget (rackSpace, *element));
}

} // namespace vux::test
