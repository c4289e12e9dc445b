#pragma once

#include "script/runtime/VXSRTBaseObject.h"

#include <functional>

namespace vux
{

/** A script array: up to 128 elements stored in the object itself, of which the first `count`
    are the array's content. */
class VXSDynamicArray : public VXSRTBaseObject
{
public:
    static constexpr int capacity = 128;

    /** Elements in use; 0 .. capacity whenever an operation of the array runs. */
    int count = 0;

    /** Takes the source's count and its elements 0 .. count - 1; the source must be an array of
        the same element type. */
    virtual void CopyFrom (const VXSDynamicArray& source) = 0;

    /** First index of the smallest (largest) element; throws "Array has no elements" when empty. */
    virtual int IndexOfMin() const = 0;
    virtual int IndexOfMax() const = 0;

    /** Stable sorts of the elements in use. */
    virtual void SortAscending() = 0;
    virtual void SortDescending() = 0;

    virtual void Reverse() = 0;

    /** Lowers the count by one and returns the new count; throws "Array has no elements" when empty. */
    virtual int RemoveLast() = 0;

    /** Prepares the elements of an array just taken from its pool whose count has been set. */
    virtual void ResetElements() = 0;

    /** Element access of the arrays of references to host objects (blocks, widgets, generators);
        the other arrays hold no such references and read as empty. */
    virtual void* getReference (int index) const noexcept = 0;
    virtual void setReference (int index, void* object) noexcept = 0;

    /** Calls the function with the text of every string element the array holds (string
        arrays only; the others hold no text). */
    virtual void forEachText (const std::function<void (const juce::String&)>& function) const { juce::ignoreUnused (function); }

    /** The element type's position among the array classes (ArrayElementTraits), checked by the
        instructions so that an element is never written with the width of another type. */
    int getElementKind() const noexcept { return elementKind; }

protected:
    explicit VXSDynamicArray (int kind) noexcept : elementKind (kind) {}

private:
    const int elementKind;
};

} // namespace vux
