#pragma once

#include "app/Globals.h"
#include "application/StandardUserInterfaceFactory.h"
#include "ui/common/ActivityIndicatorComponent.h"

namespace vux::test
{

/** The program's own MIDI-out light, made as start-up makes the lights. Null when it could
    not be made. */
inline ActivityIndicatorComponent* makeMidiOutLight()
{
    auto& globals = Globals::getInstance();
    globals.setUserInterfaceFactory (std::make_unique<StandardUserInterfaceFactory>());
    globals.createActivityLights();
    return dynamic_cast<ActivityIndicatorComponent*> (globals.getMidiOutIndicator());
}

} // namespace vux::test
