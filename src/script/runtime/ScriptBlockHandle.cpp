/*
 * Turns a script variable's value back into a node or plug-in, keeping null (no block) apart from
 * the missing value, which throws.
 */
#include "script/runtime/ScriptBlockHandle.h"

#include "script/runtime/VXRuntimeException.h"

namespace vux
{

ScriptBlockHandle ScriptBlockHandle::fromScriptValue (void* value) noexcept
{
    ScriptBlockHandle handle;
    handle.node = static_cast<Node*> (value);
    return handle;
}

ScriptBlockHandle::Node* ScriptBlockHandle::getNode() const
{
    // The missing value is not null, so a caller's null test alone would let it through.
    if (isMissing())
        throw VXScriptSystemFunctionRuntimeException ("Attempt to access plugin that is either missing or not enabled for VXScript");

    return node;
}

juce::AudioProcessor* ScriptBlockHandle::getPlugin() const
{
    auto* blockNode = getNode();
    return blockNode != nullptr ? blockNode->getProcessor() : nullptr;
}

} // namespace vux
