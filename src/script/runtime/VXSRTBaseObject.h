#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** Base of every object a running script holds by reference (strings, arrays, built-in objects).
    Objects live in blocks of their class's pool: they are made with create() of their class and
    given back with release(), never with the heap's new and delete. */
class VXSRTBaseObject
{
public:
    virtual ~VXSRTBaseObject() = default;

    /** The object's text form (DynamicObjectToString). */
    virtual juce::String ToString() const { return "VXSRTBaseObject"; }

    /** Destroys the object and returns its block to its class's pool; null is ignored. */
    static void release (VXSRTBaseObject* object) noexcept
    {
        if (object != nullptr)
            object->destroyAndFree();
    }

protected:
    VXSRTBaseObject() = default;

    /** The class's own destruction: runs the destructor, then frees the block to its pool. */
    virtual void destroyAndFree() noexcept = 0;
};

/** Gives a class of script object its pooled creation and release. Derived must offer
    `static Allocator& getPool()`. */
template <typename Derived, typename Base = VXSRTBaseObject>
class PooledObject : public Base
{
public:
    template <typename... Args>
    static Derived* create (Args&&... args)
    {
        auto& pool = Derived::getPool();
        void* block = pool.Allocate();

        try
        {
            return ::new (block) Derived (std::forward<Args> (args)...);
        }
        catch (...)
        {
            pool.Free (block);
            throw;
        }
    }

protected:
    using Base::Base;

    void destroyAndFree() noexcept override
    {
        auto& pool = Derived::getPool();
        auto* self = static_cast<Derived*> (this);
        self->~Derived();
        pool.Free (self);
    }
};

} // namespace vux
