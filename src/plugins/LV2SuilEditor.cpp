/*
 * Starts a plug-in's X11 editor through suil in an embedded X window and keeps its controls in
 * step with the hosted plug-in's parameters. create finds the editor, the constructor builds the
 * window and pairs ports with parameters, and start hands these to suil, which needs the window's
 * id as the editor's parent. From then on a timer sends changed parameter values to the editor,
 * while suil's callbacks bring back its writes, touches and size requests. Both directions update
 * lastSent in the port's entry, so a value is not echoed to the editor that wrote it.
 */
#include "plugins/LV2SuilEditor.h"

#include <lv2/urid/urid.h>
#include <suil/suil.h>

#include <cmath>
#include <cstring>

namespace vux
{

/** The X window the editor draws in, inside this component's window. As the class library's
    own LV2 host does it: a window of ours on the desktop is the editor's parent and takes the
    size of the window the editor makes in it, and that window is embedded in the component. */
class LV2SuilEditor::View
{
public:
    struct Inner : public juce::XEmbedComponent
    {
        // The second flag lets the client window resize this component; that is how the editor's
        // own size reaches componentMovedOrResized.
        Inner() : XEmbedComponent (true, true)
        {
            setOpaque (true);
            addToDesktop (0);
        }
    };

    // Reads the native handle of inner's window, so inner must be declared before outer and must
    // be on the desktop by the end of its constructor. The last flag is false because here the
    // component sets the size of the embedded window.
    View() : outer ((unsigned long) (juce::pointer_sized_uint) inner.getPeer()->getNativeHandle(), true, false)
    {
        outer.setOpaque (true);
    }

    ~View()
    {
        outer.removeClient();
    }

    Inner inner;
    juce::XEmbedComponent outer;
};

void LV2SuilEditor::HostDeleter::operator() (SuilHostImpl* h) const noexcept
{
    suil_host_free (h);
}

void LV2SuilEditor::InstanceDeleter::operator() (SuilInstanceImpl* i) const noexcept
{
    suil_instance_free (i);
}

//==============================================================================
std::unique_ptr<LV2SuilEditor> LV2SuilEditor::create (juce::AudioPluginInstance& plugin, const juce::File& bundle, juce::String& whyNot)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    auto ui = LV2PluginUI::find (plugin.getPluginDescription().fileOrIdentifier, bundle, whyNot);

    if (ui == nullptr)
        return nullptr;

    std::unique_ptr<LV2SuilEditor> editor (new LV2SuilEditor (plugin, std::move (ui)));

    // On failure the half-started editor is destroyed here; its destructor copes with a null
    // instance or host.
    if (! editor->start (whyNot))
        return nullptr;

    return editor;
}

LV2SuilEditor::LV2SuilEditor (juce::AudioPluginInstance& pluginToShow, std::unique_ptr<LV2PluginUI> uiToShow)
    : juce::AudioProcessorEditor (pluginToShow),
      plugin (pluginToShow),
      ui (std::move (uiToShow)),
      view (std::make_unique<View>())
{
    setOpaque (true);
    addAndMakeVisible (view->outer);
    view->inner.addComponentListener (this);
    findParameters();
}

LV2SuilEditor::~LV2SuilEditor()
{
    // Timer and listener go first, so that neither a tick nor a resize reaches this object while
    // its parts are being freed.
    stopTimer();
    view->inner.removeComponentListener (this);

    // The editor's window leaves ours before the editor goes, as in the class library's host.
    view->inner.removeClient();
    // The instance goes before the host it was made with, and both go before the view that owns
    // the parent window.
    instance.reset();
    host.reset();
    view.reset();
}

void LV2SuilEditor::findParameters()
{
    for (auto* parameter : plugin.getParameters())
    {
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        const auto id = hosted != nullptr ? hosted->getParameterID() : juce::String();

        if (! id.startsWith ("sym:"))
            continue;

        // Drops the four characters of the prefix: "sym:gain" looks up the port "gain". A
        // parameter without a matching control input is left out, so it is neither sent nor
        // written.
        if (const auto* port = ui->findControlPort (id.substring (4)))
            ports.push_back ({ *port, parameter });
    }
}

bool LV2SuilEditor::start (juce::String& whyNot)
{
    // The lambdas capture nothing because suil takes plain C function pointers; the controller
    // they cast back is the `this` passed to suil_instance_new. The two nulls are the port
    // subscription callbacks, which are not offered.
    host.reset (suil_host_new (
        [] (SuilController c, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
        { static_cast<LV2SuilEditor*> (c)->writeFromEditor (port, size, protocol, buffer); },
        [] (SuilController c, const char* symbol) -> uint32_t
        {
            const auto* port = static_cast<LV2SuilEditor*> (c)->ui->findControlPort (juce::String::fromUTF8 (symbol));
            return port != nullptr ? port->index : LV2UI_INVALID_PORT_INDEX;
        },
        nullptr, nullptr));

    if (host == nullptr)
    {
        whyNot = "the LV2 UI host could not start";
        return false;
    }

    suil_host_set_touch_func (host.get(), [] (SuilController c, uint32_t port, bool grabbed)
                              { static_cast<LV2SuilEditor*> (c)->touchFromEditor (port, grabbed); });

    resizeData.handle = this;
    resizeData.ui_resize = [] (LV2UI_Feature_Handle h, int width, int height)
    { return static_cast<LV2SuilEditor*> (h)->resizeFromEditor (width, height); };

    // The feature's data pointer is the X window id itself, not the address of a variable that
    // holds it.
    const auto parent = (juce::pointer_sized_uint) view->inner.getHostWindowID();
    // The idle feature carries no data. The options array is one zeroed entry, which is its
    // terminator, so the editor gets an empty list.
    features = { LV2_Feature { LV2_URID__map, urids.getMapFeatureData() },
                 LV2_Feature { LV2_URID__unmap, urids.getUnmapFeatureData() },
                 LV2_Feature { LV2_UI__parent, reinterpret_cast<void*> (parent) },
                 LV2_Feature { LV2_UI__resize, &resizeData },
                 LV2_Feature { LV2_UI__idleInterface, nullptr },
                 LV2_Feature { LV2_OPTIONS__options, noOptions } };

    for (size_t i = 0; i < features.size(); ++i)
        featureList[i] = &features[i];

    // LV2 feature lists end with a null pointer, hence seven slots for six features.
    featureList.back() = nullptr;

    // The editor may call back while it is being made, so the callbacks, ports and window are
    // ready before this line. The instance member is still null during the call, and none of the
    // callbacks use it.
    instance.reset (suil_instance_new (host.get(), this, LV2_UI__X11UI,
                                       ui->pluginUri.toRawUTF8(), ui->uiUri.toRawUTF8(), ui->uiTypeUri.toRawUTF8(),
                                       ui->bundlePath.toRawUTF8(), ui->binaryPath.toRawUTF8(), featureList.data()));

    if (instance == nullptr)
    {
        whyNot = "its editor " + ui->uiUri + " did not start";
        return false;
    }

    // Null when the editor has no idle interface; idle then just sends values.
    idleInterface = static_cast<const LV2UI_Idle_Interface*> (suil_instance_extension_data (instance.get(), LV2_UI__idleInterface));

    // An editor that said nothing of its size gets the size of the window it made.
    if (getWidth() <= 10 || getHeight() <= 10)
        setSize (juce::jmax (view->inner.getWidth(), 100), juce::jmax (view->inner.getHeight(), 100));

    // lastSent starts at -1, outside the normalised range, so this pass sends the value of each
    // paired port the editor has not already written itself.
    sendChangedValues();
    startTimerHz (idleHz);
    return true;
}

unsigned long LV2SuilEditor::getParentWindow() const
{
    return view->inner.getHostWindowID();
}

//==============================================================================
void LV2SuilEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void LV2SuilEditor::resized()
{
    view->outer.setBounds (getLocalBounds());
}

void LV2SuilEditor::timerCallback()
{
    idle();
}

void LV2SuilEditor::idle()
{
    if (instance == nullptr)
        return;

    sendChangedValues();

    // An editor that asks to be closed is left as it is: its window closes it.
    if (idleInterface != nullptr && idleInterface->idle != nullptr && ! editorAskedToClose)
        editorAskedToClose = idleInterface->idle (suil_instance_get_handle (instance.get())) != 0;
}

void LV2SuilEditor::sendChangedValues()
{
    for (auto& p : ports)
    {
        const auto value = p.parameter->getValue();

        if (value == p.lastSent)
            continue;

        // Noted before the event goes out: an editor that writes back from within the call updates
        // lastSent through writeFromEditor, and storing the older value afterwards would undo
        // that.
        p.lastSent = value;
        const auto portValue = portValueOf (p, value);
        suil_instance_port_event (instance.get(), p.port.index, sizeof (float), 0, &portValue);
    }
}

void LV2SuilEditor::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // The window the editor made in ours changed its size: the editor follows.
    if (wasResized && &c == &view->inner && c.getWidth() > 10 && c.getHeight() > 10)
        setSize (c.getWidth(), c.getHeight());
}

int LV2SuilEditor::resizeFromEditor (int width, int height)
{
    // In LV2's resize interface zero means success, so 1 tells the editor that its size was
    // refused.
    if (width <= 0 || height <= 0)
        return 1;

    setSize (width, height);
    return 0;
}

//==============================================================================
LV2SuilEditor::PortParameter* LV2SuilEditor::findPort (uint32_t portIndex)
{
    for (auto& p : ports)
        if (p.port.index == portIndex)
            return &p;

    return nullptr;
}

void LV2SuilEditor::writeFromEditor (uint32_t portIndex, uint32_t size, uint32_t protocol, const void* buffer)
{
    // Only control values (protocol 0, one float) reach the plug-in: see the class comment.
    auto* p = findPort (portIndex);

    if (p == nullptr || protocol != 0 || size != sizeof (float) || buffer == nullptr)
        return;

    float portValue = 0.0f;
    // Copied rather than cast, since a void pointer promises no alignment for a float.
    std::memcpy (&portValue, buffer, sizeof (float));

    // A NaN would come through the clamp in normalisedValueOf unchanged and reach the parameter.
    if (! std::isfinite (portValue))
        return;

    p->parameter->setValueNotifyingHost (normalisedValueOf (*p, portValue));
    // The editor shows this value already: what the parameter made of it is not sent back.
    p->lastSent = p->parameter->getValue();
}

void LV2SuilEditor::touchFromEditor (uint32_t portIndex, bool grabbed)
{
    // Touches on ports without a paired parameter are dropped. For the others they bracket the
    // editor's writes as one gesture for the host.
    if (auto* p = findPort (portIndex))
    {
        if (grabbed)
            p->parameter->beginChangeGesture();
        else
            p->parameter->endChangeGesture();
    }
}

// The reverse of normalisedValueOf. The scale is linear: with a range of -20 to 20, a normalised
// 0.75 gives -20 + 0.75 * 40 = 10.
float LV2SuilEditor::portValueOf (const PortParameter& p, float normalised)
{
    // The class library shows the enable port as its bypass parameter: on (1) is bypassed.
    if (p.port.isEnable)
        return normalised >= 0.5f ? p.port.minimum : p.port.maximum;

    return p.port.minimum + normalised * (p.port.maximum - p.port.minimum);
}

float LV2SuilEditor::normalisedValueOf (const PortParameter& p, float portValue)
{
    // With an enable range of 0 to 1 the middle is 0.5: a port value of 1 gives 0 (not bypassed),
    // while 0 or exactly 0.5 gives 1 (bypassed).
    if (p.port.isEnable)
        return portValue > (p.port.minimum + p.port.maximum) * 0.5f ? 0.0f : 1.0f;

    // An empty range would divide by zero below, and a reversed one would turn the scale round.
    if (p.port.maximum <= p.port.minimum)
        return 0.0f;

    // With a range of -20 to 20, 10 becomes 30 / 40 = 0.75, and a write of 30 is clamped from 1.25
    // to 1.
    return juce::jlimit (0.0f, 1.0f, (portValue - p.port.minimum) / (p.port.maximum - p.port.minimum));
}

} // namespace vux
