// Front-panel elements from show files, panel templates and the clipboard: a RACKVIEW read into
// a rackspace's front panel, or a single WIDGET read and written back. Whatever the text, the
// readers keep only what is valid and leave no widget behind when the panel is emptied.

#include "FuzzSupport.h"
#include "app/Globals.h"
#include "osc/OSCServer.h"

#include "app/GuardedXmlReader.h"
#include "document/RackSpace.h"
#include "document/RackSpacePanel.h"
#include "widgets/VuxRackWidget.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
vux::RackSpace& fuzzRackSpace()
{
    static vux::RackSpace* const rackSpace = []
    {
        // Lives until the process ends, as the class library does: tearing it down under
        // a live rackspace at exit would only test the exit.
        vux::fuzz::initialiseProcess();
        return new vux::RackSpace ("Fuzz", vux::Globals::getInstance(), vux::OSCServer::getInstance());
    }();

    return *rackSpace;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& rackSpace = fuzzRackSpace();
    const auto* text = reinterpret_cast<const char*> (data);

    // As a show file's panel reaches them: through the guarded reader.
    const auto element = vux::GuardedXmlReader::parseText (juce::String::fromUTF8 (text, static_cast<int> (size)));

    if (element == nullptr)
        return 0;

    if (element->hasTagName ("RACKVIEW"))
    {
        rackSpace.getPanel().restoreFromXml (*element);
        rackSpace.getPanel().createXml();
    }
    else if (auto widget = vux::VuxRackWidget::restoreFromXml (&rackSpace, *element, &rackSpace.getMidiAssignments(),
                                                                 &rackSpace.getMidiCodeSets(), rackSpace.getPanel().getWidgetServices()))
    {
        widget->createXml (false);
        widget->createXml (true);
        rackSpace.getPanel().addWidget (std::move (widget));
    }

    rackSpace.getPanel().removeAll();

    // What the widgets posted (display updates, notifications) is delivered now and then.
    static int runs = 0;

    if (++runs % 64 == 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    return 0;
}
