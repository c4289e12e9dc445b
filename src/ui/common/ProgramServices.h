#pragma once

namespace vux
{

class AppSettings;
class Globals;
class MidiDevices;
class OSCServer;
class OSCUtils;
class RackSpaceManager;
class SetlistManager;

/** The program's long-lived services as the user interface is handed them. The application
    makes one and gives it to the main window; every window and view passes it on to the
    windows and views it builds, so none of them looks a service up for itself.

    It only refers to the services, which live until the process ends: keep a copy rather
    than a reference to the one you were given. Message thread.
*/
struct ProgramServices
{
    Globals& globals;
    AppSettings& settings;
    RackSpaceManager& show;        ///< the show document with its rackspaces
    SetlistManager& setlists;
    OSCServer& osc;
    OSCUtils& oscReplies;          ///< what the program tells the OSC remote of its changes
    MidiDevices& midiDevices;
};

} // namespace vux
