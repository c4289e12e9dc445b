#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** The part of a front-panel widget that script objects refer to: a weak reference to it
    empties itself when the widget is deleted, so a script never reaches a widget that is gone. */
class ScriptBoundWidget
{
public:
    virtual ~ScriptBoundWidget() = default;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptBoundWidget)
};

} // namespace vux
