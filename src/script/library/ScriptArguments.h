#pragma once

#include "script/runtime/RuntimeEngine.h"
#include "script/runtime/VXRuntimeException.h"
#include "script/runtime/VXSDynamicArrayInstance.h"

namespace vux
{

/** How built-in functions take their arguments from the engine's value stack and leave their
    results there. Arguments are popped last first; a result goes where the first argument
    began. */
namespace ScriptArguments
{
    /** A reference with all bits set: the mark of a declared widget that the rackspace
        lacks (its variable was never written). Never followed. */
    inline bool isMissingReference (const void* reference) noexcept
    {
        return reference == reinterpret_cast<const void*> (~(uintptr_t) 0);
    }

    /** A Boolean argument: anything above 0 is true. */
    inline bool popBoolean (RuntimeEngine& engine) { return engine.popInt() > 0; }

    inline void pushBoolean (RuntimeEngine& engine, bool value) { engine.pushInt (value ? 1 : 0); }

    /** Ends the running callback with the error a built-in function raises. */
    [[noreturn]] inline void fail (const juce::String& message)
    {
        throw VXScriptSystemFunctionRuntimeException (message.toRawUTF8());
    }

    /** An object argument (tracker, sustainer, sequence...). The compiler passes only objects of
        the declared class; an empty reference ends the run instead of being followed. */
    template <typename ObjectType>
    ObjectType& popObject (RuntimeEngine& engine)
    {
        auto* object = static_cast<ObjectType*> (engine.popReference());

        if (object == nullptr)
            fail ("Empty object reference used");

        return *object;
    }

    /** An array argument whose elements must be of type T: an array of another element type
        ends the run rather than be read with the wrong width. */
    template <typename T>
    VXSDynamicArrayInstance<T>& popArrayOf (RuntimeEngine& engine)
    {
        auto* array = engine.popArray();

        if (array->getElementKind() != ArrayElementTraits<T>::kind)
            fail ("Array of the wrong element type used");

        return static_cast<VXSDynamicArrayInstance<T>&> (*array);
    }

    /** The host whose script runs, weakly: a call posted for later finds it gone when the
        script was unloaded meanwhile. */
    inline juce::WeakReference<ScriptEngineOwner> getWeakOwner (const RuntimeEngine& engine)
    {
        return engine.getOwner();
    }

    /** The elements in use of an Integer array, in index order. */
    inline juce::Array<int> getIntegers (const VXSDynamicArrayInstance<int>& array)
    {
        return juce::Array<int> (array.items, juce::jlimit (0, VXSDynamicArray::capacity, array.count));
    }
} // namespace ScriptArguments

} // namespace vux
