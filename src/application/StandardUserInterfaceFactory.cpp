/*
 * Supplies the concrete widgets behind the abstract types that callers ask for, as a new object
 * owned by the caller on each call.
 */
#include "application/StandardUserInterfaceFactory.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "ui/common/ActivityIndicatorComponent.h"
#include "ui/blocks/StandardBlockEditorFactory.h"
#include "ui/tools/MIDIMonitorWindow.h"

namespace vux
{

StandardUserInterfaceFactory::StandardUserInterfaceFactory()
{
    // Done while constructing, so the editors are registered before initialise() hands the factory
    // to Globals and runs InitializeInternally().
    StandardBlockEditorFactory::install();
}

std::unique_ptr<ActivityLight> StandardUserInterfaceFactory::createActivityLight (juce::Colour onColour, juce::Colour offColour,
                                                                                  juce::Colour outlineColour) const
{
    return std::make_unique<ActivityIndicatorComponent> (onColour, offColour, outlineColour);
}

std::unique_ptr<juce::DocumentWindow> StandardUserInterfaceFactory::createMidiMonitorWindow (Globals& services, AppSettings& settings) const
{
    return std::make_unique<MIDIMonitorWindow> (services, settings);
}

} // namespace vux
