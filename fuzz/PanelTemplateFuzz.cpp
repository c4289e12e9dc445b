// Panel data from outside: panel template files (".vxpanel", root RACKUNIT) loaded into a new
// panel of a front panel, as the add-panel bar loads the file the user chose, and the same
// bytes pasted from the clipboard (root VUXSTAGEDATA). Whatever they hold, a load or paste
// either fails with its error and leaves the front panel as it was, or gives panels and
// widgets that are written back.

#include "FuzzSupport.h"
#include "app/Globals.h"
#include "osc/OSCServer.h"

#include "document/RackSpace.h"
#include "ui/panel/RackUnit.h"
#include "ui/panel/RackView.h"
#include "ui/panel/RackViewClipboard.h"
#include "widgets/VuxRackWidget.h"

#include <cstddef>
#include <cstdint>

namespace
{
vux::RackSpace& fuzzRackSpace()
{
    static vux::RackSpace* const rackSpace = []
    {
        // Lives until the process ends, as the class library does.
        vux::fuzz::initialiseProcess();
        return new vux::RackSpace ("Fuzz", vux::Globals::getInstance(), vux::OSCServer::getInstance());
    }();

    return *rackSpace;
}

void loadAsTemplate (vux::RackSpace& rackSpace, vux::RackView& view, const uint8_t* data, size_t size)
{
    auto& unit = view.addRackUnit (10, 0);
    const auto file = vux::fuzz::writeInput (data, size, "input.vxpanel");

    if (unit.loadTemplate (rackSpace, file).wasOk())
        unit.createXml (true);
    else if (! unit.getWidgets().isEmpty() || unit.getUnitSize() != 10)
        __builtin_trap();   // a failed load changed the panel

    view.removeRackUnit (&unit);
}

void pasteAsClipboard (vux::RackView& view, const uint8_t* data, size_t size)
{
    view.setEditMode (true);
    const auto before = view.createXml()->toString();
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));

    if (vux::pasteClipboardText (view, text).failed() && view.createXml()->toString() != before)
        __builtin_trap();   // a failed paste changed the front panel

    // Handles stay unique however many copies came in.
    juce::StringArray handles;

    for (auto* widget : view.getWidgets())
        if (widget->getWidgetHandle().isNotEmpty() && ! handles.addIfNotAlreadyThere (widget->getWidgetHandle().toLowerCase()))
            __builtin_trap();

    vux::createClipboardText (view);
    view.removeAllRackUnits();
    view.addRackUnit (11, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& rackSpace = fuzzRackSpace();
    auto& view = dynamic_cast<vux::RackView&> (rackSpace.getPanel());

    loadAsTemplate (rackSpace, view, data, size);
    pasteAsClipboard (view, data, size);

    vux::fuzz::deliverPostedMessagesNowAndThen();
    return 0;
}
