/*
 * Runs the script language's text functions as routines that take their arguments from the
 * engine's value stack and push a result. The last declared argument lies on top, so the pops of
 * each routine must mirror its declaration in the table at the end. The four functions that cut a
 * text at an occurrence share one popping step and one pair of cutting helpers; they differ in
 * which match they look for, which side they keep and what a failed search gives. Number
 * formatting and replacement are public members that need no engine, and the stack routines only
 * wrap them.
 */
#include "script/library/StringFunctions.h"

#include "script/library/ScriptArguments.h"
#include "script/runtime/ScriptNumberFormat.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <stdexcept>

namespace vux
{

namespace
{
    using namespace ScriptArguments;

    // No double needs more significant digits than this to be written exactly; more would only
    // add zeros (and memory).
    constexpr int maxSignificantDigits = 767;

    // The arguments of one cut. targetLength counts characters, the same unit as the search
    // indexes and substring positions it is added to.
    struct Occurrence
    {
        juce::String source, target;
        bool includeTarget = false;
        bool ignoreCase = false;
        int targetLength = 0;
    };

    // Pops in the reverse of the order in which the four declarations list the parameters. The two
    // Booleans have the same type, so swapping their pops would compile and quietly exchange their
    // meaning.
    Occurrence popOccurrence (RuntimeEngine& engine)
    {
        Occurrence o;
        o.ignoreCase = popBoolean (engine);
        o.includeTarget = popBoolean (engine);
        o.target = getText (engine.popString());
        o.source = getText (engine.popString());
        o.targetLength = o.target.length();
        return o;
    }

    // Gives -1 when there is no match. The callers deal with an empty target before they search.
    int firstIndex (const Occurrence& o)
    {
        return o.ignoreCase ? o.source.indexOfIgnoreCase (o.target) : o.source.indexOf (o.target);
    }

    int lastIndex (const Occurrence& o)
    {
        return o.ignoreCase ? o.source.lastIndexOfIgnoreCase (o.target) : o.source.lastIndexOf (o.target);
    }

    // Needs an index that was really found, not -1. For "a-b-c" cut at "-" with index 1 this gives
    // "b-c", or "-b-c" when the target is included.
    juce::String after (const Occurrence& o, int index)
    {
        return o.source.substring (o.includeTarget ? index : index + o.targetLength);
    }

    // The end of the range is exclusive: for "a-b-c" cut at "-" with index 1 this gives "a", or
    // "a-" when the target is included. Like its counterpart, it must not be given -1.
    juce::String upTo (const Occurrence& o, int index)
    {
        return o.source.substring (0, o.includeTarget ? index + o.targetLength : index);
    }

    // Scales the fraction by the number of strings and truncates: with 4 strings, 0.24 gives index
    // 0 and 0.5 gives index 2. Capping at 0.9999 keeps 1.0 on the last string, as 3.9996 becomes
    // 3.
    void mapValueToDiscreteString (RuntimeEngine& engine)
    {
        const auto& values = popArrayOf<VXSRTString*> (engine);
        const double x = engine.popDouble();

        // A NaN fraction stays NaN and so selects nothing.
        const double fraction = x < 0.0 ? 0.0 : (x > 0.9999 ? 0.9999 : x);
        const int index = ScriptNumberFormat::truncateToInt32 (values.count * fraction);

        // An empty array ends here too, because index 0 is not below a count of 0. The throw comes
        // before anything is pushed.
        if (index < 0 || index >= VXSDynamicArray::capacity || index >= values.count)
            throw std::out_of_range ("Array index out of bounds");

        engine.PushString (getText (values.items[index]));
    }

    // Only integers above zero read as true; 0 and negative numbers read as false. The result
    // refers to one of two shared constants instead of making a string.
    void boolToString (RuntimeEngine& engine)
    {
        engine.pushReference (engine.popInt() > 0 ? &VXSRTString::getTrueConstant() : &VXSRTString::getFalseConstant());
    }

    void intToString (RuntimeEngine& engine)
    {
        engine.PushString (juce::String (engine.popInt()));
    }

    // An empty target gives the whole source, while a target that is not found gives an empty
    // text. The last-occurrence form differs: it returns the whole source when nothing is found.
    void stringAfterFirstOccurence (RuntimeEngine& engine)
    {
        const auto o = popOccurrence (engine);

        if (o.target.isEmpty())
            return engine.PushString (o.source);

        const int index = firstIndex (o);
        engine.PushString (index < 0 ? juce::String() : after (o, index));
    }

    // An empty target counts as found before the first character, so nothing precedes it and the
    // result is empty. A target that is not found leaves the source whole.
    void stringUpToFirstOccurence (RuntimeEngine& engine)
    {
        const auto o = popOccurrence (engine);

        if (o.target.isEmpty())
            return engine.PushString ({});

        const int index = firstIndex (o);
        engine.PushString (index < 0 ? o.source : upTo (o, index));
    }

    // Here -1 stands for both an empty target and a failed search, and either way the source comes
    // back whole. "a-b-c" cut at "-" matches last at index 3 and gives "c".
    void stringAfterLastOccurence (RuntimeEngine& engine)
    {
        const auto o = popOccurrence (engine);
        const int index = o.target.isEmpty() ? -1 : lastIndex (o);
        engine.PushString (index < 0 ? o.source : after (o, index));
    }

    // Uses -1 for an empty target as well as for no match, giving the whole source in both cases.
    // "a-b-c" cut at "-" gives "a-b".
    void stringUpToLastOccurence (RuntimeEngine& engine)
    {
        const auto o = popOccurrence (engine);
        const int index = o.target.isEmpty() ? -1 : lastIndex (o);
        engine.PushString (index < 0 ? o.source : upTo (o, index));
    }

    // A negative start uses up part of the length: start -2 with length 5 ends at 3, so the first
    // three characters are copied.
    void copySubstring (RuntimeEngine& engine)
    {
        const int length = engine.popInt();
        const int start = engine.popInt();
        const auto& source = getText (engine.popString());

        // The end is taken before the start is clamped, in 64 bits so that it cannot overflow.
        const int64_t end = static_cast<int64_t> (start) + length;
        const int from = juce::jmax (0, start);

        // Catches a zero or negative length, and a range that lies wholly before the text.
        if (end <= from)
            return engine.PushString ({});

        // An end past the text is cut back by substring itself; the jmin only brings the 64-bit
        // end into int range before the cast.
        engine.PushString (source.substring (from, static_cast<int> (juce::jmin<int64_t> (end, std::numeric_limits<int>::max()))));
    }

    // An empty substring is found at 0, even in an empty source; no match gives -1. The flag means
    // case-sensitive, the opposite sense of the ignoreCase flag of the cutting functions.
    void indexOfSubstring (RuntimeEngine& engine)
    {
        const bool caseSensitive = popBoolean (engine);
        const auto& substring = getText (engine.popString());
        const auto& source = getText (engine.popString());

        if (substring.isEmpty())
            return engine.pushInt (0);

        engine.pushInt (caseSensitive ? source.indexOf (substring) : source.indexOfIgnoreCase (substring));
    }

    void replaceString (RuntimeEngine& engine)
    {
        const bool caseSensitive = popBoolean (engine);
        const auto& replacement = getText (engine.popString());
        const auto& target = getText (engine.popString());
        const auto& source = getText (engine.popString());
        engine.PushString (StringFunctions::replaceAll (source, target, replacement, caseSensitive));
    }

    // A negative start or length counts as 0, and unlike in CopySubstring a negative start does
    // not shorten the length. "abcd" with start 1, length 2 and insertion "X" gives "aXd".
    void replaceStringSection (RuntimeEngine& engine)
    {
        const auto& insertion = getText (engine.popString());
        const int length = juce::jmax (0, engine.popInt());
        const int start = juce::jmax (0, engine.popInt());
        const auto& source = getText (engine.popString());
        const int sourceLength = source.length();

        // With nothing to replace at or past the end, the insertion is appended. An empty source
        // takes this path for any start.
        if (start >= sourceLength)
            return engine.PushString (source + insertion);

        // Comparing the length with what is left avoids adding start and length, a sum that could
        // overflow.
        engine.PushString (source.replaceSection (start, juce::jmin (length, sourceLength - start), insertion));
    }

    // Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return. Other Unicode
    // spaces, such as the no-break space, are kept.
    bool isTrimmedSpace (juce::juce_wchar c) noexcept
    {
        return c == ' ' || (c >= 9 && c <= 13);
    }

    void trimString (RuntimeEngine& engine)
    {
        const auto& source = getText (engine.popString());
        auto start = source.getCharPointer();

        // The terminating null is not a trimmed character, so the loop stops there; a text of
        // nothing but spaces ends up empty.
        while (isTrimmedSpace (*start))
            ++start;

        auto end = start.findTerminatingNull();
        auto last = end;

        // last steps back before its character is tested, and end follows only if that is a space.
        // For "ab " end moves from 3 to 2, then the step onto "b" ends the loop.
        while (last > start && isTrimmedSpace (*--last))
            end = last;

        engine.PushString (juce::String (start, end));
    }

    void length (RuntimeEngine& engine)
    {
        engine.pushInt (getText (engine.popString()).length());
    }

    void doubleToString (RuntimeEngine& engine)
    {
        const int places = engine.popInt();
        engine.PushString (StringFunctions::formatDouble (engine.popDouble(), places));
    }

    // Collects the digits from the lowest up, then writes them backwards after any padding zeros.
    // Value 5 with a minimum of 3 gives "005"; a value with more digits than the minimum is
    // written in full.
    void appendDigits (juce::String& text, uint64_t value, int minimumDigits)
    {
        // A 64-bit value has at most 20 decimal digits.
        char digits[24];
        int count = 0;

        // The body runs once before the test, so that 0 still yields one digit.
        do
        {
            digits[count++] = static_cast<char> ('0' + value % 10);
            value /= 10;
        } while (value > 0);

        for (int i = count; i < minimumDigits; ++i)
            text << '0';

        while (count > 0)
            text << digits[--count];
    }
} // namespace

// Zero or fewer places give a whole number without a point. One to six places below 1e20 in
// magnitude give fixed decimals, and what remains goes through a stream; with places above zero,
// NaN gets there too, since it fails both range comparisons.
juce::String StringFunctions::formatDouble (double value, int places)
{
    juce::String text;

    if (places <= 0)
    {
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The sign is read from the
        // rounded integer, so -0.4 gives "0" without a minus.
        const int64_t whole = ScriptNumberFormat::truncateToInt64 (std::round (value));

        if (whole < 0)
            text << '-';

        // Negating in unsigned arithmetic gives the right magnitude even for the smallest 64-bit
        // integer, whose positive counterpart does not fit the signed type.
        appendDigits (text, whole < 0 ? 0 - static_cast<uint64_t> (whole) : static_cast<uint64_t> (whole), 1);
        return text;
    }

    if (places <= 6 && value > -1.0e20 && value < 1.0e20)
    {
        static constexpr double powersOfTen[] = { 1.0, 1.0e1, 1.0e2, 1.0e3, 1.0e4, 1.0e5, 1.0e6 };
        // Adding a half and truncating rounds the last place: 3.14159 at two places becomes
        // 314.659, then 314, which the divisor 100 splits into 3 and 14.
        const double scaled = powersOfTen[places] * std::abs (value) + 0.5;

        if (scaled < 9223372036854775808.0)
        {
            const auto digits = static_cast<uint64_t> (scaled);
            const uint64_t divisor = static_cast<uint64_t> (powersOfTen[places]);

            if (value < 0.0)
                text << '-';

            appendDigits (text, digits / divisor, 1);
            text << '.';
            // The remainder needs its leading zeros: 3.05 at two places leaves 5, which must be
            // written as "05".
            appendDigits (text, digits % divisor, places);
            return text;
        }

        // Too many digits for 64 bits: the library's own rounding gives the same digits.
        char buffer[64];
        // Below 1e20 the text takes at most a sign, 20 digits, a point and 6 decimals, which fits
        // the buffer.
        std::snprintf (buffer, sizeof (buffer), "%.*f", places, value);
        return buffer;
    }

    std::ostringstream stream;
    // In the stream's default notation the precision counts significant digits, not decimals:
    // 1234.5678901 at 7 places gives "1234.568".
    stream.precision (juce::jmin (places, maxSignificantDigits));
    stream << value;
    return juce::String (stream.str());
}

// Tests for a match at each character and jumps past each one found, so matches never overlap:
// replacing "aa" by "b" in "aaa" gives "ba".
juce::String StringFunctions::replaceAll (const juce::String& source, const juce::String& target,
                                          const juce::String& replacement, bool caseSensitive)
{
    // An empty target would match without moving the position on, and the loop would never end.
    if (target.isEmpty())
        return source;

    const int targetLength = target.length();
    const auto targetText = target.getCharPointer();
    const auto replacementText = replacement.toRawUTF8();
    const auto replacementBytes = replacement.getNumBytesAsUTF8();

    // Built in a buffer that grows geometrically: many replacements stay linear.
    std::string result;
    result.reserve (source.getNumBytesAsUTF8());

    auto pending = source.getCharPointer();
    auto position = pending;

    // Copies the bytes from pending up to position in one go; between matches only position moves.
    auto appendPending = [&]
    {
        result.append (pending.getAddress(), (size_t) (position.getAddress() - pending.getAddress()));
    };

    while (! position.isEmpty())
    {
        // A target longer than the rest of the text meets the terminator and fails to match, so
        // the jump below cannot pass the end.
        const bool found = caseSensitive ? position.compareUpTo (targetText, targetLength) == 0
                                         : position.compareIgnoreCaseUpTo (targetText, targetLength) == 0;

        if (! found)
        {
            ++position;
            continue;
        }

        appendPending();
        result.append (replacementText, replacementBytes);
        // Both the length and the pointer step count characters, so multi-byte text stays aligned.
        position += targetLength;
        pending = position;
    }

    // Adds the tail after the last match, or the whole source if there was none.
    appendPending();
    return juce::String::fromUTF8 (result.data(), (int) result.size());
}

const SystemFunctionTable& StringFunctions::getTable()
{
    // Built on the first call and kept for the life of the process. A changed parameter list here
    // needs the same change in the routine's pops.
    static const SystemFunctionTable table {
        { "MapValueToDiscreteString", "function MapValueToDiscreteString(x : double, values : string array) returns String system",
          "(<x : double>, <values : string array>)",
          "Select a string based on the proportional fractional value between 0.0 and 1.0", mapValueToDiscreteString, "Strings" },
        { "BoolToString", "function BoolToString(i : integer) Returns String system", "(<i : integer>)",
          "Returns a string representation of a boolean value", boolToString, "Strings" },
        { "IntToString", "function IntToString(i : integer) Returns String system", "(<i : integer>)",
          "Returns a string representation of an integer value", intToString, "Strings" },
        { "StringAfterFirstOccurence",
          "function StringAfterFirstOccurence(source : String, substringToStartFrom : String, includeSubstring : Boolean, ignoreCase : Boolean) Returns String system",
          "(<source : String>, <substringToStartFrom : String>, <includeSubstring : Boolean>, <ignoreCase : Boolean>)",
          "Return the section of the source string after the first occurence of substringToStartFrom - optionally including the substring",
          stringAfterFirstOccurence, "Strings" },
        { "StringUpToFirstOccurence",
          "function StringUpToFirstOccurence(source : String, substringToEndWith : String, includeSubstring : Boolean, ignoreCase : Boolean) Returns String system",
          "(<source : String>, <substringToEndWith : String>, <includeSubstring : Boolean>, <ignoreCase : Boolean>)",
          "Return the section of the source string up to the first occurence of substringToEndWith - optionally including the substring",
          stringUpToFirstOccurence, "Strings" },
        { "StringAfterLastOccurence",
          "function StringAfterLastOccurence(source : String, substringToFind : String, includeSubstring : Boolean, ignoreCase : Boolean) Returns String system",
          "(<source : String>, <substringToFind : String>, <includeSubstring : Boolean>, <ignoreCase : Boolean>)",
          "Return the section of the source string after the last occurence of substringToFind - optionally including the substring",
          stringAfterLastOccurence, "Strings" },
        { "StringUpToLastOccurence",
          "function StringUpToLastOccurence(source : String, substringToFind : String, includeSubstring : Boolean, ignoreCase : Boolean) Returns String system",
          "(<source : String>, <substringToFind : String>, <includeSubstring : Boolean>, <ignoreCase : Boolean>)",
          "Return the section of the source string up to the last occurence of substringToFind - optionally including the substring",
          stringUpToLastOccurence, "Strings" },
        { "CopySubstring", "function CopySubstring(source : String, startIndex : Integer, length : Integer) Returns String system",
          "(<source : String>, <startIndex : Integer>, <length : Integer>)",
          "Return the section of the source string based on the start index and desired length", copySubstring, "Strings" },
        { "IndexOfSubstring", "function IndexOfSubstring(source : String, substring : String, caseSensitive : Boolean) Returns Integer system",
          "(<source : String>, <substring : String>, <caseSensitive : Boolean>)",
          "Return the zero-based index of the substring or -1 if substring not found", indexOfSubstring, "Strings" },
        { "ReplaceString", "function ReplaceString(source : String, replaceThis : String, withThat : String, caseSensitive : Boolean) Returns String system",
          "(<source : String>, <replaceThis : String>, <withThat : String>, <caseSensitive : Boolean>)",
          "Replace a substring with another string", replaceString, "Strings" },
        { "ReplaceStringSection",
          "function ReplaceStringSection(source : String, startIndex : integer, length : integer, newSubstring : string) Returns String system",
          "( <source : String>, <startIndex : integer>, <length : integer>, <newSubstring : string> )",
          "Extract a substring defined by startIndex and length and insert a new substring into that position", replaceStringSection, "Strings" },
        { "TrimString", "function TrimString(source : String) Returns String system", "( <source : String>)",
          "Remove leading and trailing spaces from a string", trimString, "Strings" },
        { "Length", "function Length(s : String) Returns Int system", "(<s : String>)",
          "Returns the length of a string", length, "Strings" },
        { "DoubleToString", "function DoubleToString(d : double, places : int) Returns String system", "(<d : double>, <decimalPlaces : integer)",
          "Converts a double to a string with the specified number of places", doubleToString, "Strings" },
    };

    return table;
}

} // namespace vux
