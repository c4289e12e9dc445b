/*
 * Connects script calls to front panel widgets, either directly through a widget reference or
 * through an ExternalWidget that is first bound by rackspace and widget name. Arguments come off
 * the engine's stack in reverse order of declaration, and results are pushed back. Getters give
 * 0.0 or an empty string when there is no widget. Of the setters, only SetWidgetValue treats a
 * missing widget as an error, and only SetExternalWidgetValue defers its work to the message
 * thread.
 */
#include "script/library/WidgetFunctions.h"

#include "script/library/MessageThreadCall.h"
#include "script/library/ScriptArguments.h"
#include "script/library/ScriptShowServices.h"
#include "script/runtime/ExternalWidget.h"
#include "script/runtime/ScriptBoundWidget.h"
#include "script/runtime/VXSRTString.h"

#include <cmath>

namespace vux
{

namespace
{
    using namespace ScriptArguments;

    /** A Widget argument; null for a widget the rackspace lacks (null, or all bits set). */
    ScriptBoundWidget* popWidget (RuntimeEngine& engine)
    {
        auto* widget = engine.popReference();
        // The cast isn't checked at run time, so the reference on the stack must really be a
        // ScriptBoundWidget. Callers have to handle null.
        return isMissingReference (widget) ? nullptr : static_cast<ScriptBoundWidget*> (widget);
    }

    ExternalWidget& popExternalWidget (RuntimeEngine& engine) { return popObject<ExternalWidget> (engine); }

    void bindExternalWidget (RuntimeEngine& engine)
    {
        auto rackspaceName = getText (engine.popString());
        const auto widgetName = getText (engine.popString());
        auto& external = popExternalWidget (engine);

        // A blank name, even one made only of spaces, means the script's own rackspace. Trimming
        // serves this test alone; any other name reaches Bind exactly as the script wrote it.
        if (rackspaceName.trim().isEmpty())
            rackspaceName = ScriptShowServices::getOwnRackSpaceName (engine);

        pushBoolean (engine, external.Bind (rackspaceName, widgetName));
    }

    void getExternalWidgetValue (RuntimeEngine& engine)
    {
        auto* widget = popExternalWidget (engine).getWidget();
        // An object with no widget reads as 0.0, which a script can't tell from a widget standing
        // at 0.
        engine.pushDouble (widget != nullptr ? (double) widget->getValueForScript() : 0.0);
    }

    void setExternalWidgetValue (RuntimeEngine& engine)
    {
        const auto value = (float) engine.popDouble();
        // Held weakly because the deferred call may outlive the script's object.
        juce::WeakReference<ExternalWidget> external (&popExternalWidget (engine));

        // Tested after both pops, so a NaN is dropped with the stack already cleared of the
        // arguments. Other values aren't limited to 0..1 here.
        if (std::isnan (value))
            return;

        // The binding is read when the call runs, so a bind made meanwhile redirects it; by
        // then the script (and its object) or the widget may be gone.
        callOnMessageThread ([external, value]
        {
            if (auto* object = external.get())
                if (auto* widget = object->getWidget())
                    widget->moveFromScript (value);
        });
    }

    void getWidgetValue (RuntimeEngine& engine)
    {
        auto* widget = popWidget (engine);
        engine.pushDouble (widget != nullptr ? (double) widget->getValueForScript() : 0.0);
    }

    void getWidgetScriptName (RuntimeEngine& engine)
    {
        auto* widget = popWidget (engine);
        engine.PushString (widget != nullptr ? widget->getHandleForScript() : juce::String());
    }

    void setWidgetValue (RuntimeEngine& engine)
    {
        // Limited as a double before narrowing to float: 1.7 becomes 1.0 and -0.2 becomes 0.0. The
        // value is the last parameter, so it is popped ahead of the widget.
        const auto value = (float) juce::jlimit (0.0, 1.0, engine.popDouble());
        auto* widget = popWidget (engine);

        // The dereference below relies on fail not returning.
        if (widget == nullptr)
            fail ("Attempt to access missing widget");

        widget->setValueFromScript (value);
    }

    void setWidgetLabel (RuntimeEngine& engine)
    {
        const auto text = getText (engine.popString());

        // A missing widget is skipped silently, in contrast to SetWidgetValue; the text has
        // already been popped by then.
        if (auto* widget = popWidget (engine))
            widget->setCaptionFromScript (text);
    }

    void getWidgetLabel (RuntimeEngine& engine)
    {
        auto* widget = popWidget (engine);
        engine.PushString (widget != nullptr ? widget->getCaptionForScript() : juce::String());
    }
} // namespace

const SystemFunctionTable& WidgetFunctions::getTable()
{
    // Created on the first call and shared by later ones. The declared parameter order fixes the
    // order of the pops: BindExternalWidget declares ew, widgetName, rackspaceName, so its
    // function pops the rackspace name first and the object last.
    static const SystemFunctionTable table {
        { "BindExternalWidget", "function BindExternalWidget(ew : ExternalWidget, widgetName : String, rackspaceName : String) returns Boolean system",
          "(<ew : ExternalWidget>, <widgetName : String>, <rackspaceName : String>)",
          "Access a widget in another rackspace - boolean return value indicates whether widget was found - experimental", bindExternalWidget, "Widgets" },
        { "GetExternalWidgetValue", "function GetExternalWidgetValue(ew : ExternalWidget) returns Double system",
          "(<ew : ExternalWidget>)", "Get the current value of an external widget - experimental", getExternalWidgetValue, "Widgets" },
        { "SetExternalWidgetValue", "function SetExternalWidgetValue(ew : ExternalWidget, newValue : Double ) system",
          "(<ew : ExternalWidget>, <newValue : Double>)", "Set the current value of an external widget - experimental", setExternalWidgetValue, "Widgets" },
        { "GetWidgetValue", "function GetWidgetValue(p : Widget) Autotype returns Double system",
          "(<p : Widget>)", "Gets the current value (position) of the widget. The value will be between 0.0 and 1.0", getWidgetValue, "Widgets" },
        { "GetWidgetScriptName", "function GetWidgetScriptName(p : Widget) returns String system",
          "(<p : Widget>)", "Gets the scripting name of this widget. Useful when widget is passed as a parameter somewhere", getWidgetScriptName, "Widgets" },
        { "SetWidgetValue", "function SetWidgetValue(p : Widget, value : double) Autotype system",
          "(<p : Widget>, <value : double>)", "Set the current value of any widget", setWidgetValue, "Widgets" },
        { "SetWidgetLabel", "function SetWidgetLabel(w : Widget, text : String) autotype system",
          "(<w : Widget>, <text : String>)", "Set the label of a widget", setWidgetLabel, "Widgets" },
        { "GetWidgetLabel", "function GetWidgetLabel(w : Widget) returns String system",
          "(<w : Widget>)", "Get the label of a widget", getWidgetLabel, "Widgets" },
    };

    return table;
}

} // namespace vux
