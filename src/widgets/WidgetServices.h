#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <juce_osc/juce_osc.h>

namespace vux
{

class OSCBundleWriter;
class VuxRackWidget;

/** What a front-panel widget asks of the rest of the program while it lives: where its
    edit-mode notifications go out, whether a show is being loaded, the setlists that keep
    references to it, the rig's MIDI outputs and OSC.

    The factory hands a widget the services of whoever builds it; ofProgram() are the
    program's own, which find the show and the setlists at each call, so that a widget built
    before them still finds them later. Message thread, except where a call says otherwise.
*/
class WidgetServices
{
public:
    virtual ~WidgetServices() = default;

    /** Carries the notifications a widget being edited sends and listens to. */
    virtual juce::ActionBroadcaster& getAnnouncements() = 0;

    virtual bool isLoadingShow() const = 0;

    /** The file format version of the show being loaded; meaningful while isLoadingShow(). */
    virtual float getLoadingShowVersion() const = 0;

    /** The widget is going away: whatever keeps a reference to it lets go of it. */
    virtual void widgetRemoved (VuxRackWidget&) = 0;

    /** The output the current rig pairs with a MIDI input, else the fallback. */
    virtual juce::String getRigOutputFor (const juce::String& inputDevice, const juce::String& fallback) const = 0;

    /** Sends a message now to the MIDI output of that name, if it is open, and flashes the
        MIDI out light. Any thread. */
    virtual void sendToMidiOutput (const juce::String& outputName, const juce::MidiMessage&) = 0;

    /** True while the user has OSC turned on in the settings (as last applied). */
    virtual bool isOSCEnabled() const = 0;

    /** Sends to the OSC remote client, when OSC is on. Any thread but the audio thread. */
    virtual void sendToOSCClient (const juce::OSCMessage&) = 0;
    virtual void sendToOSCClient (const OSCBundleWriter&) = 0;

    /** Sends to another host and port (a widget's directed target), under the same rules as
        the remote client's messages. Any thread but the audio thread. */
    virtual void sendToOSCTarget (const juce::OSCMessage&, const juce::String& host, int port) = 0;

    static WidgetServices& ofProgram();
};

} // namespace vux
