/*
 * Provides the script language's built-in array functions and the table that declares them. A
 * handler receives the runtime engine, pops its arguments from the engine's stack and pushes a
 * result if its declaration has one. Sorting, reversing, removing and finding extreme indexes are
 * passed to the array object itself, while appending and the typed searches work on the elements
 * here. Bounds are checked against the array's fixed capacity: a full array ignores an append, and
 * the smallest or largest value of an empty one raises an exception.
 */
#include "script/library/ArrayFunctions.h"

#include "script/library/ScriptArguments.h"

#include <stdexcept>

namespace vux
{

namespace
{
    using namespace ScriptArguments;

    // Appending stops one short of the array's storage: the last element is left to the
    // script's own element assignment.
    constexpr int lastAppendableIndex = VXSDynamicArray::capacity - 2;

    [[noreturn]] void throwEmpty() { throw std::out_of_range ("Array has no elements"); }

    void size (RuntimeEngine& engine)
    {
        engine.pushInt (engine.popArray()->count);
    }

    void clearArray (RuntimeEngine& engine)
    {
        // Resets the count alone; the old elements stay in storage until something overwrites
        // them.
        engine.popArray()->count = 0;
    }

    void indexOfMinimum (RuntimeEngine& engine)
    {
        engine.pushInt (engine.popArray()->IndexOfMin());
    }

    void indexOfMaximum (RuntimeEngine& engine)
    {
        engine.pushInt (engine.popArray()->IndexOfMax());
    }

    void sort (RuntimeEngine& engine)
    {
        // Arguments come off the stack in reverse order of declaration, so the flag, declared
        // last, is popped before the array. Swapping these two lines would read each argument as
        // the other's type.
        const bool ascending = popBoolean (engine);
        auto* array = engine.popArray();

        try
        {
            if (ascending)
                array->SortAscending();
            else
                array->SortDescending();
        }
        catch (const std::exception&)
        {
            // A failed sort ends in a log message and not in an exception, so it doesn't leave
            // this handler as an error.
            RuntimeEngine::DisplayInLogWindow ("Cannot sort this kind of array", true);
        }
    }

    void reverse (RuntimeEngine& engine)
    {
        engine.popArray()->Reverse();
    }

    void removeLast (RuntimeEngine& engine)
    {
        engine.popArray()->RemoveLast();
    }

    // Writes the value at the current count and then advances it. With a capacity of 10, a count
    // of 8 is the last one accepted: item 8 is written, the count becomes 9, and further calls
    // return without a change. The check for a negative count keeps the write from landing before
    // the storage.
    template <typename T>
    void append (VXSDynamicArrayInstance<T>& array, T value)
    {
        if (array.count < 0 || array.count > lastAppendableIndex)
            return;

        array.items[array.count] = value;
        ++array.count;
    }

    void appendInteger (RuntimeEngine& engine)
    {
        // Popped in a statement of its own because C++ doesn't fix the order in which a call's
        // arguments are evaluated; two pops inside the append() call could happen the wrong way
        // round.
        const int value = engine.popInt();
        append (popArrayOf<int> (engine), value);
    }

    void appendBoolean (RuntimeEngine& engine)
    {
        const bool value = popBoolean (engine);
        append (popArrayOf<bool> (engine), value);
    }

    void appendDouble (RuntimeEngine& engine)
    {
        const double value = engine.popDouble();
        append (popArrayOf<double> (engine), value);
    }

    void appendString (RuntimeEngine& engine)
    {
        // The element gets the text, as the script's own element assignment gives it: an
        // array's strings are its own, so the run's temporaries can go at its end.
        const auto& text = getText (engine.popString());
        auto& array = popArrayOf<VXSRTString*> (engine);

        // Both arguments are already off the stack, so returning here leaves it balanced. The
        // limit is the same as in append(), repeated because a string element is set through the
        // array and not by plain assignment.
        if (array.count < 0 || array.count > lastAppendableIndex)
            return;

        array.setStringElement (array.count, text);
        ++array.count;
    }

    // Walks the elements once and replaces the result whenever keep(element, result) is true. For
    // 5, 2, 8 with smaller, the result starts at 5, becomes 2, and 8 is refused. The comparison is
    // strict, so an equal element doesn't replace the one found first.
    template <typename T, typename Keep>
    T extremeValue (const VXSDynamicArrayInstance<T>& array, Keep keep)
    {
        // Limits the scan to the real storage should the count be larger than the capacity. A zero
        // or negative count throws, because there is no first element to start from.
        const int count = juce::jmin (array.count, VXSDynamicArray::capacity);

        if (count < 1)
            throwEmpty();

        T result = array.items[0];

        for (int i = 1; i < count; ++i)
            if (keep (array.items[i], result))
                result = array.items[i];

        return result;
    }

    template <typename T> bool smaller (T a, T b) { return a < b; }
    template <typename T> bool larger (T a, T b) { return a > b; }

    // These four differ in element type, comparison and the push that matches the result type. On
    // an empty array the exception leaves before anything is pushed, with the array already
    // popped.
    void smallestInt (RuntimeEngine& engine)  { engine.pushInt (extremeValue (popArrayOf<int> (engine), smaller<int>)); }
    void largestInt (RuntimeEngine& engine)   { engine.pushInt (extremeValue (popArrayOf<int> (engine), larger<int>)); }
    void smallestDouble (RuntimeEngine& engine) { engine.pushDouble (extremeValue (popArrayOf<double> (engine), smaller<double>)); }
    void largestDouble (RuntimeEngine& engine)  { engine.pushDouble (extremeValue (popArrayOf<double> (engine), larger<double>)); }

    void indexOf (RuntimeEngine& engine)
    {
        // The value is reduced as a note number would be, keeping its sign: 130 finds 2.
        const int key = engine.popInt() % 128;
        // The key now lies between -127 and 127, and -130 has become -2. The elements themselves
        // are compared as stored, without that reduction.
        const auto& array = popArrayOf<int> (engine);
        const int count = juce::jmin (array.count, VXSDynamicArray::capacity);
        int found = -1;

        // Stops at the first match, so with duplicates the lowest index is returned; an empty
        // array skips the loop and gives -1.
        for (int i = 0; i < count && found < 0; ++i)
            if (array.items[i] == key)
                found = i;

        engine.pushInt (found);
    }
} // namespace

const SystemFunctionTable& ArrayFunctions::getTable()
{
    // Built on the first call and shared afterwards. A row holds the script name, the declaration,
    // the argument hint, the help text, the handler and the category. Declaration and handler have
    // to agree: the handler pops the declared parameters from last to first and pushes a value
    // exactly when the declaration says "returns", otherwise the engine's stack is left out of
    // step. A new function needs both its handler above and a row here.
    static const SystemFunctionTable table {
        { "Size", "function Size(a : array) autotype returns integer system", "(<a : array>)",
          "Returns the size of an array", size, "Arrays" },
        { "ClearArray", "function ClearArray(a : array) autotype system", "(<a : array>)",
          "Resets the array size to 0", clearArray, "Arrays" },
        { "iMin", "function iMin(a : array) autotype returns integer system", "(<a : array>)",
          "Returns the index of the smallest value of an array", indexOfMinimum, "Arrays" },
        { "iMax", "function iMax(a : array) autotype returns integer system", "(<a : array>)",
          "Returns the index of the largest value of an array", indexOfMaximum, "Arrays" },
        { "Sort", "function Sort(a : array, ascending : boolean) autotype system", "(<a : array>, <ascending : boolean>)",
          "Sorts an array in ascending order", sort, "Arrays" },
        { "Reverse", "function Reverse(a : array) autotype system", "(<a : array>)",
          "Reverse the list of items in the array", reverse, "Arrays" },
        { "RemoveLast", "function RemoveLast(a : array) autotype system", "(<a : array>)",
          "Remove the last item in the array and so reducing the array size by 1", removeLast, "Arrays" },
        { "AppendInteger", "function AppendInteger(a : Integer Array, value : Integer) autotype system", "(<a : Integer Array>, <value : Integer>)",
          "Append the integer to the end of the array if there is room otherwise fail silently", appendInteger, "Arrays" },
        { "AppendBoolean", "function AppendBoolean(a : Boolean Array, value : Boolean) system", "(<a : Boolean Array>, <value : Boolean>)",
          "Append the boolean to the end of the array if there is room otherwise fail silently", appendBoolean, "Arrays" },
        { "AppendDouble", "function AppendDouble(a : Double Array, value : Double) autotype system", "(<a : Double Array>, <value : Double>)",
          "Append the double to the end of the array if there is room otherwise fail silently", appendDouble, "Arrays" },
        { "AppendString", "function AppendString(a : String Array, value : String) system", "(<a : String Array>, <value : String>)",
          "Append the string to the end of the array if there is room otherwise fail silently", appendString, "Arrays" },
        { "SmallestInt", "function SmallestInt(a : Integer array) returns integer system", "(<a : Integer> array)",
          "Returns the minimum value in an integer array", smallestInt, "Arrays" },
        { "LargestInt", "function LargestInt(a : Integer array) returns integer system", "(<a : Integer> array)",
          "Returns the maximum value in an integer array", largestInt, "Arrays" },
        { "SmallestDouble", "function SmallestDouble(a : Double array) returns Double system", "(<a : Double array>)",
          "Returns the minimum value in a double array", smallestDouble, "Arrays" },
        { "LargestDouble", "function LargestDouble(a : Double array) returns Double system", "(<a : Double array>)",
          "Returns the maximum value of a double array", largestDouble, "Arrays" },
        { "IndexOf", "function IndexOf(a : Integer array, value : integer) returns integer system", "(<a : Integer array>, value : integer)",
          "Returns the index containing the value otherwise returns -1", indexOf, "Arrays" },
    };

    return table;
}

} // namespace vux
