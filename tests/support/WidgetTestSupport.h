#pragma once

#include "document/RackSpace.h"
#include "document/RackSpacePanel.h"
#include "widgets/VuxRackWidget.h"
#include "widgets/WidgetFactory.h"

namespace vux::test
{

/** A widget of the kind and style, put on the rackspace's front panel. */
inline VuxRackWidget& addWidget (RackSpace& rackSpace, int type = VuxRackWidget::knobType, int style = 0)
{
    return rackSpace.getPanel().addWidget (createWidget (&rackSpace, type, style, false));
}

/** A widget read from a WIDGET element's text, put on the rackspace's front panel. */
inline VuxRackWidget& addWidgetFromXml (RackSpace& rackSpace, const juce::String& xml)
{
    const auto element = juce::parseXML (xml);
    jassert (element != nullptr);
    return rackSpace.getPanel().addWidget (VuxRackWidget::restoreFromXml (&rackSpace, *element, &rackSpace.getMidiAssignments(),
                                                                          &rackSpace.getMidiCodeSets()));
}

} // namespace vux::test
