/*
 * Fills and edits the message held by a script's SysexManager, from hexadecimal text or one byte
 * at a time. The stack routines pop the manager last, because it is the first declared parameter,
 * and hand it a finished message. The two parsers are public and use no engine: one converts a
 * text that is a message as a whole, the other searches free text for the first one.
 */
#include "script/library/SysexFunctions.h"

#include "app/MidiMessageText.h"
#include "script/library/ScriptArguments.h"
#include "script/runtime/SysexManager.h"

namespace vux
{

namespace
{
    using namespace ScriptArguments;

    bool isSpace (char c) noexcept      { return c == ' ' || (c >= '\t' && c <= '\r'); }
    // Narrower than isSpace: vertical tab and form feed may stand before F0 but not among the data
    // bytes.
    bool isBodySpace (char c) noexcept  { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    bool isF (char c) noexcept          { return c == 'f' || c == 'F'; }

    // Gives -1 for anything but a hexadecimal digit. The cast to unsigned char keeps bytes of
    // non-ASCII text from turning negative.
    int hexValue (char c) noexcept
    {
        return juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (static_cast<unsigned char> (c)));
    }

    void smCreateSysex (RuntimeEngine& engine)
    {
        const auto& text = getText (engine.popString());
        auto& manager = popObject<SysexManager> (engine);

        // A text too short for F0 and F7 stores the empty message rather than a broken one.
        manager.setMessage (SysexFunctions::fromSysexText (text).value_or (juce::MidiMessage()));
    }

    // When no message is found the manager keeps the one it had, and the log reports the text.
    void smCreateSysexFromString (RuntimeEngine& engine)
    {
        const auto& text = getText (engine.popString());
        auto& manager = popObject<SysexManager> (engine);

        if (auto found = SysexFunctions::findSysexInText (text))
            manager.setMessage (*found);
        else
            RuntimeEngine::DisplayInLogWindow ("Invalid sysex message in string: '" + text + "'", true);
    }

    void smChangeValue (RuntimeEngine& engine)
    {
        const int newValue = engine.popInt();
        const int index = engine.popInt();
        popObject<SysexManager> (engine).setDataByte (index, newValue);
    }
} // namespace

std::optional<juce::MidiMessage> SysexFunctions::fromSysexText (const juce::String& hexText)
{
    return createSysexFromHex (hexText);
}

std::optional<juce::MidiMessage> SysexFunctions::findSysexInText (const juce::String& text)
{
    const char* const s = text.toRawUTF8();
    const int n = static_cast<int> (text.getNumBytesAsUTF8());

    // In "x F0 43 10 F7" the start at 0 fails on the "x"; the start at 1 skips the blank, finds F0
    // and reads the body from index 4.
    for (int start = 0; start < n; ++start)
    {
        int p = start;

        if (s[p] == '#')
            ++p;

        while (p < n && isSpace (s[p]))
            ++p;

        if (p + 1 < n && isF (s[p]) && s[p + 1] == '0')
        {
            const int body = p + 2;
            int q = body;

            for (;;)
            {
                // A first digit of 0 to 7 keeps the byte within 7 bits and also stops the loop at
                // F7. The two digits of a pair must touch, so "4 3" ends the body.
                if (q + 1 < n && s[q] >= '0' && s[q] <= '7' && hexValue (s[q + 1]) >= 0)
                    q += 2;
                else if (q < n && isBodySpace (s[q]))
                    ++q;
                else
                    break;
            }

            if (q + 1 < n && isF (s[q]) && s[q + 1] == '7')
            {
                juce::MemoryBlock bytes;
                bytes.append ("\xF0", 1);

                // The loop above has already checked each pair up to q, so the digits are
                // converted without another test.
                for (int i = body; i < q;)
                {
                    if (isBodySpace (s[i]))
                    {
                        ++i;
                        continue;
                    }

                    // "43" gives 16 * 4 + 3 = 67, and the largest pair, "7F", gives 127.
                    const auto byte = static_cast<uint8_t> (16 * hexValue (s[i]) + hexValue (s[i + 1]));
                    bytes.append (&byte, 1);
                    i += 2;
                }

                bytes.append ("\xF7", 1);
                return juce::MidiMessage (bytes.getData(), (int) bytes.getSize(), 0.0);
            }
        }

        // Every start up to p leads to this same failed attempt.
        start = juce::jmax (start, p - 1);
    }

    return std::nullopt;
}

const SystemFunctionTable& SysexFunctions::getTable()
{
    static const SystemFunctionTable table {
        { "SM_CreateSysex", "function SM_CreateSysex(sm : SysexManager, m : SysexMessage) system",
          "(<sm : SysexManager>, <m : SysexMessage>)",
          "Store a sysex message efficiently for manipulation and sending", smCreateSysex, "Sysex" },
        { "SM_CreateSysexFromString", "function SM_CreateSysexFromString(sm : SysexManager, s : string) system",
          "(<sm : SysexManager>, <s : String>)",
          "Interpret a string as a sysex and store it for manipulation and sending", smCreateSysexFromString, "Sysex" },
        { "SM_ChangeValue", "function SM_ChangeValue(sm : SysexManager, index : integer, newValue : integer) system",
          "(<sm : SysexManager>, <index : integer>, <newValue : integer>)",
          "Change a byte of a sysex message at some index starting at 0. Note that the F0 and F7 bytes cannot themselves be changed",
          smChangeValue, "Sysex" },
    };

    return table;
}

} // namespace vux
