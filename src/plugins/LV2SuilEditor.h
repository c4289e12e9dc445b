#pragma once

#include "plugins/LV2PluginUI.h"
#include "plugins/LV2UridMap.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <lv2/options/options.h>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <array>

struct SuilHostImpl;
struct SuilInstanceImpl;

namespace vux
{

/** A hosted LV2 plug-in's own X11 editor, started through the LV2 project's UI host (suil)
    in a window of ours.

    The class library announces a plug-in to its editor by its address without the part after
    "#", and an editor that checks whom it belongs to (x42's "...fil4#stereo") refuses to
    start. Here the editor is told the whole address. It is given an X window to live in,
    URI numbers, resizing, and the plug-in's control inputs by port: their values go to the
    editor as they change (read from the class library's parameters, named "sym:" and the
    port's symbol), and what the editor writes to a control input becomes a change of that
    parameter, as if the user had moved it in the generic editor. Messages on other ports
    (atom and event ports: displays that the plug-in feeds) do not pass, and control
    outputs are not sent: the class library keeps both to itself.

    The editor is idled on a timer while this component exists, that is while its window is
    open. Message thread.
*/
class LV2SuilEditor : public juce::AudioProcessorEditor,
                      private juce::Timer,
                      private juce::ComponentListener
{
public:
    /** The plug-in's own X11 editor, or null with the reason in `whyNot`. `bundle` is the
        plug-in's bundle folder (a missing file makes it search every installed bundle). */
    static std::unique_ptr<LV2SuilEditor> create (juce::AudioPluginInstance& plugin, const juce::File& bundle,
                                                  juce::String& whyNot);

    ~LV2SuilEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The X window the plug-in's editor was given as its parent. */
    unsigned long getParentWindow() const;

    /** Gives the editor the values that changed since the last call, then lets it draw and
        handle its events; the timer calls it. */
    void idle();

    static constexpr int idleHz = 30;

private:
    /** A control input of the plug-in with the parameter that stands for it. */
    struct PortParameter
    {
        LV2PluginUI::ControlPort port;
        juce::AudioProcessorParameter* parameter = nullptr;
        float lastSent = -1.0f; // the parameter's normalised value the editor last saw
    };

    class View;
    struct HostDeleter { void operator() (SuilHostImpl*) const noexcept; };
    struct InstanceDeleter { void operator() (SuilInstanceImpl*) const noexcept; };

    LV2SuilEditor (juce::AudioPluginInstance& plugin, std::unique_ptr<LV2PluginUI> ui);

    bool start (juce::String& whyNot);
    void findParameters();
    void sendChangedValues();

    void timerCallback() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    void writeFromEditor (uint32_t portIndex, uint32_t size, uint32_t protocol, const void* buffer);
    void touchFromEditor (uint32_t portIndex, bool grabbed);
    int resizeFromEditor (int width, int height);
    PortParameter* findPort (uint32_t portIndex);

    static float portValueOf (const PortParameter&, float normalised);
    static float normalisedValueOf (const PortParameter&, float portValue);

    juce::AudioPluginInstance& plugin;
    std::unique_ptr<LV2PluginUI> ui;
    std::vector<PortParameter> ports;
    LV2UridMap urids;
    LV2UI_Resize resizeData {};
    LV2_Options_Option noOptions[1] {};
    std::array<LV2_Feature, 6> features {};           // the editor keeps pointers to them
    std::array<const LV2_Feature*, 7> featureList {};
    std::unique_ptr<View> view;
    std::unique_ptr<SuilHostImpl, HostDeleter> host;
    std::unique_ptr<SuilInstanceImpl, InstanceDeleter> instance;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    bool editorAskedToClose = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LV2SuilEditor)
};

} // namespace vux
