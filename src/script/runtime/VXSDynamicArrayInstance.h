/*
 * Gives each element type a fixed-capacity script array whose objects come from a pool of that
 * type. Searching, sorting and reversing cover the first count slots, with count clamped to the
 * capacity, and compile-time branches pick what strings, MIDI messages, host pointers and plain
 * values need. Both extremes and both sort directions share one comparison, with its arguments
 * swapped for the opposite direction. String slots own their objects, so copying transfers text,
 * while sorting and reversing only move pointers within the array.
 */
#pragma once

#include "script/runtime/AllocatorThreadSafe.h"
#include "script/runtime/VXSDynamicArray.h"
#include "script/runtime/VXSRTString.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <type_traits>

namespace vux
{

class VXNode;
class VuxRackWidget;
class FunctionGenerator;

/** Per element type: its pool label and its position among the array classes. */
template <typename T> struct ArrayElementTraits;

#define VUX_ARRAY_ELEMENT(Type, Label, Kind) \
    template <> struct ArrayElementTraits<Type> \
    { \
        static constexpr const char* poolName = Label; \
        static constexpr int kind = Kind; \
    };

// The numbers must stay distinct: CopyFrom compares kinds before casting its source to this class,
// so two types with one number would pass that check.
VUX_ARRAY_ELEMENT (bool, "VXSDynamicArrayInstance<bool>", 0)
VUX_ARRAY_ELEMENT (int, "VXSDynamicArrayInstance<int>", 1)
VUX_ARRAY_ELEMENT (double, "VXSDynamicArrayInstance<double>", 2)
VUX_ARRAY_ELEMENT (VXSRTString*, "VXSDynamicArrayInstance<VXSRTString*>", 3)
VUX_ARRAY_ELEMENT (juce::MidiMessage, "VXSDynamicArrayInstance<MidiMessage>", 4)
VUX_ARRAY_ELEMENT (VXNode*, "VXSDynamicArrayInstance<VXNode*>", 5)
VUX_ARRAY_ELEMENT (juce::AudioProcessorGraph::Node*, "VXSDynamicArrayInstance<AudioProcessorGraph::Node*>", 6)
VUX_ARRAY_ELEMENT (VuxRackWidget*, "VXSDynamicArrayInstance<VuxRackWidget*>", 7)
VUX_ARRAY_ELEMENT (FunctionGenerator*, "VXSDynamicArrayInstance<FunctionGenerator*>", 8)

#undef VUX_ARRAY_ELEMENT

/** The array class of one element type. String elements are strings of the array's own: a
    stored string's text is copied into them, so an element never refers to a run's temporary
    that is released when the run ends. */
template <typename T>
class VXSDynamicArrayInstance final : public PooledObject<VXSDynamicArrayInstance<T>, VXSDynamicArray>
{
public:
    static constexpr bool holdsStrings = std::is_same_v<T, VXSRTString*>;
    static constexpr bool holdsMidi = std::is_same_v<T, juce::MidiMessage>;
    // String pointers are left out because the array owns them. Host pointers are stored and
    // handed back as they are, and nothing in this class releases them.
    static constexpr bool holdsHostReferences = std::is_pointer_v<T> && ! holdsStrings;

    VXSDynamicArrayInstance()
        : PooledObject<VXSDynamicArrayInstance<T>, VXSDynamicArray> (ArrayElementTraits<T>::kind)
    {
        // The destructor and setStringElement take any non-null slot for a string of this array,
        // so the slots must start as null.
        if constexpr (holdsStrings)
            std::fill (std::begin (items), std::end (items), nullptr);
    }

    ~VXSDynamicArrayInstance() override
    {
        // Visits the whole capacity, not just the first count slots, because strings stay in their
        // slots after RemoveLast lowers count.
        if constexpr (holdsStrings)
            for (auto* s : items)
                VXSRTBaseObject::release (s);
    }

    static AllocatorThreadSafe& getPool()
    {
        static AllocatorThreadSafe pool (sizeof (VXSDynamicArrayInstance), ArrayElementTraits<T>::poolName);
        return pool;
    }

    /** Sets a string element to a copy of the text (string arrays only). */
    void setStringElement (int index, const juce::String& text)
    {
        static_assert (holdsStrings);
        auto*& element = items[index];

        // A slot gets its string object on first use; later writes only replace the text and take
        // no new block from the pool.
        if (element == nullptr)
            element = VXSRTString::create (text);
        else
            element->text = text;
    }

    void* getReference (int index) const noexcept override
    {
        if constexpr (holdsHostReferences)
            return static_cast<void*> (items[index]);
        else
            return nullptr;
    }

    void setReference (int index, void* object) noexcept override
    {
        // The pointer must have been a T before it became void*, as the cast can't check it. For
        // other element types the call has no effect.
        if constexpr (holdsHostReferences)
            items[index] = static_cast<T> (object);
    }

    void forEachText (const std::function<void (const juce::String&)>& function) const override
    {
        if constexpr (holdsStrings)
            for (const auto* s : items)
                if (s != nullptr)
                    function (s->text);
    }

    void CopyFrom (const VXSDynamicArray& source) override
    {
        jassert (source.getElementKind() == this->getElementKind());
        const auto& other = static_cast<const VXSDynamicArrayInstance&> (source);

        if (&other == this)
            return;

        const int n = juce::jlimit (0, VXSDynamicArray::capacity, other.count);

        for (int i = 0; i < n; ++i)
        {
            // A null source string reads as empty text, so the target slot still ends up with a
            // string object of its own.
            if constexpr (holdsStrings)
                setStringElement (i, getText (other.items[i]));
            else
                items[i] = other.items[i];
        }

        this->count = n;
    }

    // Both searches compare strictly, so among equal elements the lowest index is returned.
    int IndexOfMin() const override { return indexOfExtreme ([] (const T& a, const T& b) { return less (a, b); }); }
    int IndexOfMax() const override { return indexOfExtreme ([] (const T& a, const T& b) { return less (b, a); }); }

    void SortAscending() override { insertionSort ([] (const T& a, const T& b) { return less (a, b); }); }
    void SortDescending() override { insertionSort ([] (const T& a, const T& b) { return less (b, a); }); }

    void Reverse() override { std::reverse (items, items + usedCount()); }

    int RemoveLast() override
    {
        if (this->count <= 0)
            throw std::out_of_range ("Array has no elements");

        // Returns the new count: with 3 elements the result is 2, and the value in slot 2 stays
        // where it is.
        return --this->count;
    }

    // Clears values but keeps count. With count 3, an int array gets 0 in slots 0 to 2 and -1 in
    // the later ones; strings are emptied in place, and MIDI messages are left as they are.
    void ResetElements() override
    {
        const int n = usedCount();

        if constexpr (holdsStrings)
        {
            for (int i = 0; i < n; ++i)
                if (items[i] != nullptr)
                    items[i]->text = juce::String();
        }
        else if constexpr (std::is_same_v<T, int>)
        {
            std::fill (items, items + n, 0);
            std::fill (items + n, items + VXSDynamicArray::capacity, -1);
        }
        else if constexpr (std::is_same_v<T, double>)
        {
            std::fill (items, items + n, 0.0);
            std::fill (items + n, items + VXSDynamicArray::capacity, -1.0);
        }
        else if constexpr (! holdsMidi)
        {
            std::fill (items, items + n, T {});
        }
    }

    T items[VXSDynamicArray::capacity];

private:
    int usedCount() const noexcept { return juce::jlimit (0, VXSDynamicArray::capacity, this->count); }

    static bool less (const T& a, const T& b) noexcept
    {
        // MIDI messages are ordered by time stamp alone. Pointers go through std::less, which
        // orders unrelated addresses consistently where a plain < need not.
        if constexpr (holdsMidi)
            return a.getTimeStamp() < b.getTimeStamp();
        else if constexpr (std::is_pointer_v<T>)
            return std::less<T>() (a, b);
        else
            return a < b;
    }

    template <typename Before>
    int indexOfExtreme (Before before) const
    {
        const int n = usedCount();

        if (n < 1)
            throw std::out_of_range ("Array has no elements");

        int best = 0;

        for (int i = 1; i < n; ++i)
            if (before (items[i], items[best]))
                best = i;

        return best;
    }

    // An insertion sort that finds each element's place by binary search: the same stable
    // result as moving elements one by one, with far fewer comparisons.
    template <typename Before>
    void insertionSort (Before before)
    {
        const int n = usedCount();

        for (int i = 1; i < n; ++i)
        {
            // Slots 0 to i - 1 are already sorted. For 3, 5, 4 at i = 2 the search returns slot 1,
            // and the rotation yields 3, 4, 5.
            auto* place = std::upper_bound (items, items + i, items[i], before);

            if (place != items + i)
                std::rotate (place, items + i, items + i + 1);
        }
    }

    JUCE_DECLARE_NON_COPYABLE (VXSDynamicArrayInstance)
};

} // namespace vux
