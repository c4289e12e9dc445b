#include "application/ApplicationStartup.h"

#include "app/AppSettings.h"
#include "app/EmbeddedAssets.h"
#include "app/Globals.h"
#include "app/MasterVolumeCurve.h"
#include "app/UserInterfaceFactory.h"
#include "application/ProgramStartup.h"
#include "application/VXSplashScreen.h"
#include "control/OSCUtils.h"
#include "control/RackSpaceOSCCommands.h"
#include "control/ShowCommandServices.h"
#include "document/RackSpaceManager.h"
#include "document/BackgroundRackspace.h"
#include "osc/OSCServer.h"
#include "script/runtime/ScriptCallbackScheduler.h"
#include "setlist/SetlistManager.h"
#include "widgets/DefaultLookAndFeel.h"
#include "widgets/VuxRackKnob.h"

namespace vux
{

ApplicationStartup::ApplicationStartup (AppSettings& settingsToRead, std::function<void()> afterSplash)
    : settings (settingsToRead), afterSplashShown (std::move (afterSplash))
{
}

ApplicationStartup::~ApplicationStartup()
{
    // A start that ended before the knob was made; the picture goes with it.
    if (knobPictureDecoder.joinable())
        knobPictureDecoder.join();
}

void ApplicationStartup::runStartupSequence (Globals& services)
{
    ProgramStartup (services, settings, *this).run();
}

StartupSplash& ApplicationStartup::showSplashScreen (bool showProgressBar)
{
    // A splash still up at shutdown is deleted then, with whatever else the class library
    // deletes at shutdown, in the reverse order of their making. The desktop, which holds the
    // splash's window, is made first here, so that it is still there when the splash goes:
    // made by the splash's own showing, it would go first and leave the window behind.
    juce::Desktop::getInstance();

    auto* splash = new VXSplashScreen (showProgressBar); // deletes itself when asked to
    splash->showNow (500);

    if (afterSplashShown != nullptr)
        afterSplashShown();

    decodeKnobPictureAhead();
    return *splash;
}

void ApplicationStartup::createMidiMonitorWindow (Globals& services)
{
    const auto* factory = services.getUserInterfaceFactory();

    if (factory == nullptr)
        return;

    midiMonitorWindow = factory->createMidiMonitorWindow (services, settings);
    services.addCommandKeys (*midiMonitorWindow);
}

namespace
{
constexpr int masterVolumeKnobStyle = 0;
} // namespace

void ApplicationStartup::decodeKnobPictureAhead()
{
    // The strip is the largest picture the main window draws at first (several megabytes once
    // decoded). The thread touches nothing but its own picture, so that it may end whenever
    // it ends, even after the class library has shut down; the message thread puts it into
    // the image cache, which keeps it for some seconds after its last use.
    const auto* entry = EmbeddedAssets::find (DefaultLookAndFeel::getFilmStripPictureName (masterVolumeKnobStyle));

    if (entry == nullptr || knobPictureDecoder.joinable())
        return;

    knobPicture = {};
    knobPictureDecoder = std::thread ([this, entry] { knobPicture = juce::ImageFileFormat::loadFrom (entry->begin, entry->getSize()); });
    knobPictureData = entry->begin;
}

void ApplicationStartup::waitForKnobPicture()
{
    if (! knobPictureDecoder.joinable())
        return;

    knobPictureDecoder.join();

    // Under the key the cache itself gives a built-in picture: where its bytes are.
    juce::ImageCache::addImageToCache (knobPicture, (juce::int64) (juce::pointer_sized_int) knobPictureData);

    knobPicture = {};
}

void ApplicationStartup::createMasterVolumeKnob (std::function<void (float)> onPositionChange)
{
    // No thread of start-up outlives it.
    waitForKnobPicture();

    // A knob of no rackspace, bound to nothing: its value hook is the master volume.
    masterVolumeKnob = std::make_unique<VuxRackKnob> (nullptr, masterVolumeKnobStyle);
    masterVolumeKnob->setTooltip ("Trim global output levels.\nDouble click to reset to 0dB");
    masterVolumeKnob->setValue (true, MasterVolumeCurve::unityPosition());
    masterVolumeKnob->getSlider().setDoubleClickReturnValue (true, 100.0 * MasterVolumeCurve::unityPosition());
    masterVolumeKnob->onValueChange = std::move (onPositionChange);
}

void ApplicationStartup::showMasterVolume (float position)
{
    if (masterVolumeKnob != nullptr)
        masterVolumeKnob->setValue (true, position);
}

void ApplicationStartup::createScriptScheduler()
{
    if (ScriptCallbackScheduler::getInstance() == nullptr)
        scriptScheduler = std::make_unique<ScriptCallbackScheduler>();
}

void ApplicationStartup::createShow()
{
    // Every rackspace the show builds serves the OSC commands, the background one included.
    RackSpaceOSCCommands::install ({ Globals::getInstance(), AppSettings::getInstance(), OSCServer::getInstance(), &OSCUtils::getInstance,
                                     &RackSpaceManager::getInstance, &SetlistManager::getInstance });

    // The MIDI clock is followed once the main window has finished start-up.
    auto& show = RackSpaceManager::createInstance();
    show.recreateBackgroundRackspace();
    show.setMetronomeActive (settings.userSettings->getBoolValue ("metronomeActive", false));
    SetlistManager::createInstance();

    // A show with a branding file brings its own rackspaces; otherwise one is there at once,
    // so that the program can be played right away.
    if (! settings.brandingLoaded)
        show.createNewRackSpace (false);

    show.setChangedFlag (false);
}

} // namespace vux
