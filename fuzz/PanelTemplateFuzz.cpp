// Panel template files (".vxpanel", root RACKUNIT) loaded into a new panel of a front panel, as
// the add-panel bar loads the file the user chose. Whatever the file holds, a load either
// fails with its error and leaves the panel as it was, or gives a panel that is written back.

#include "FuzzSupport.h"

#include "engine/RackSpace.h"
#include "ui/panel/RackUnit.h"
#include "ui/panel/RackView.h"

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
        return new vux::RackSpace ("Fuzz");
    }();

    return *rackSpace;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& rackSpace = fuzzRackSpace();
    auto& view = dynamic_cast<vux::RackView&> (rackSpace.getPanel());
    auto& unit = view.addRackUnit (10, 0);
    const auto file = vux::fuzz::writeInput (data, size, "input.vxpanel");

    if (unit.loadTemplate (rackSpace, file).wasOk())
        unit.createXml();
    else if (! unit.getWidgets().isEmpty() || unit.getUnitSize() != 10)
        __builtin_trap();   // a failed load changed the panel

    view.removeRackUnit (&unit);
    vux::fuzz::deliverPostedMessagesNowAndThen();
    return 0;
}
