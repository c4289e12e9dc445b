/*
 * Splits script text into coloured tokens for the editor, one per call. readNextToken skips white
 * space, peeks at one character and lets it pick the branch; the class library's C++ tokeniser
 * helpers then consume numbers, strings and block comments, while words go through readIdentifier
 * and the keyword table. Nothing but the iterator's position carries over between calls, so a
 * branch has to consume at least one character unless the text has ended. The type returned is
 * also the index of its colour in the scheme.
 */
#include "ui/script/VXScriptCodeTokeniser.h"

#include <set>

namespace vux
{

namespace
{
using Functions = juce::CppTokeniserFunctions;

// The words are held in upper case, so a lookup has to convert its word first; an entry added in
// lower case would never match.
const std::set<juce::String>& keywords()
{
    static const std::set<juce::String> words {
        "DO", "IF", "ON", "TO", "END", "FOR", "INT", "LFO", "VAR", "TAP", "ADSR", "ELSE", "FROM",
        "KNOB", "RAMP", "REAL", "SAME", "STEP", "THEN", "TRUE", "ARRAY", "BLOCK", "ELSIF", "FLOAT",
        "WHILE", "WRITE", "FALSE", "BUTTON", "DOUBLE", "DOWNTO", "PLAYHEAD", "RESULT", "SELECT",
        "SLIDER", "STRING", "SYNCED", "WIDGET", "ATEVENT", "BOOLEAN", "CCEVENT", "INTEGER",
        "INVOKES", "PBEVENT", "RETURNS", "ACTIVATE", "AUTOTYPE", "FUNCTION", "MATCHING",
        "ATMESSAGE", "CCMESSAGE", "MIDIEVENT", "NOTEEVENT", "PBMESSAGE", "PCMESSAGE", "TIMERTICK",
        "VARIATION", "PARAMETER", "DEACTIVATE", "SQUAREWAVE", "BEATCHANGED", "MIDIINBLOCK",
        "MIDIMESSAGE", "NOTEMESSAGE", "NOTEONEVENT", "PLUGINBLOCK", "TIMEPASSING", "SYSTEMEVENT",
        "NOTETRACKER", "MIDIOUTBLOCK", "NOTEOFFEVENT", "MIDISEQUENCE", "NOTEONMESSAGE",
        "INITIALIZATION", "NOTEOFFMESSAGE", "CHORDRECOGNIZER", "PITCHBENDEVENT", "POLYTOUCHEVENT",
        "AFTERTOUCHEVENT", "PITCHBENDMESSAGE", "POLYTOUCHMESSAGE", "AFTERTOUCHMESSAGE",
        "WIDGETVALUECHANGED", "CONTROLCHANGEEVENT", "PROGRAMCHANGEEVENT", "OSCMESSAGERECEIVED",
        "EXTERNALAPPLICATIONCONTROLCHANGEMESSAGE", "PARAMETERVALUECHANGED", "PROGRAMCHANGEMESSAGE",
        "PLAYHEADSTATECHANGED"
    };

    return words;
}

bool isIdentifierStart (juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::isLetter (c) || c == '_' || c == '@';
}

bool isIdentifierBody (juce::juce_wchar c) noexcept
{
    // "#" and digits count only after the first character, so "C#3" is one identifier, while a
    // lone "#" falls to the error branch of readNextToken.
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '@' || c == '#';
}

// Expects the next character to pass isIdentifierStart; otherwise the loop could take nothing and
// the token would be empty.
int readIdentifier (juce::CodeDocument::Iterator& source)
{
    juce::String word;

    while (isIdentifierBody (source.peekNextChar()))
        word += source.nextChar();

    return VXScriptCodeTokeniser::isKeyword (word) ? VXScriptCodeTokeniser::tokenType_keyword
                                                   : VXScriptCodeTokeniser::tokenType_identifier;
}

void skipToLineEnd (juce::CodeDocument::Iterator& source)
{
    // Stops in front of the line break and leaves it to the next call's skipWhitespace; 0 is the
    // end of the text.
    for (auto c = source.peekNextChar(); c != 0 && c != '\n' && c != '\r'; c = source.peekNextChar())
        source.skip();
}

// "<<=", "&&", "|=" and the like: the character, itself once more, then "=".
void skipDoubledOperator (juce::CodeDocument::Iterator& source, juce::juce_wchar first)
{
    // The first character is already consumed. For "<=" this skip finds no second "<" and the next
    // one takes the "="; for "<<=" both succeed.
    Functions::skipIfNextCharMatches (source, first);
    Functions::skipIfNextCharMatches (source, '=');
}
} // namespace

VXScriptCodeTokeniser::~VXScriptCodeTokeniser() = default;

bool VXScriptCodeTokeniser::isKeyword (const juce::String& word)
{
    return word.isNotEmpty() && keywords().count (word.toUpperCase()) > 0;
}

int VXScriptCodeTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    source.skipWhitespace();
    const auto c = source.peekNextChar();

    switch (c)
    {
        case 0:
            return tokenType_error;

        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
        case '.':
        {
            // On failure parseNumber puts the iterator back where it started. On success it
            // returns the C++ tokeniser's own type value, so TokenType has to keep the same order
            // as that enum.
            const auto type = Functions::parseNumber (source);

            if (type != tokenType_error)
                return type;

            // Nothing has been consumed at this point, so one character is taken; otherwise the
            // same position would be read again and again.
            source.skip();
            return c == '.' ? tokenType_punctuation : tokenType_error;
        }

        case ',': case ';': case ':':
            source.skip();
            return tokenType_punctuation;

        case '(': case ')': case '[': case ']': case '{': case '}':
            source.skip();
            return tokenType_bracket;

        case '"': case '\'':
            Functions::skipQuotedString (source);
            return tokenType_string;

        case '+':
            source.skip();
            Functions::skipIfNextCharMatches (source, '+', '=');
            return tokenType_operator;

        case '-':
        {
            source.skip();
            // A minus directly before a number joins it: "-5" is one number token, and so is the
            // "-5" in "a-5". This affects the colour only.
            const auto type = Functions::parseNumber (source);

            if (type != tokenType_error)
                return type;

            Functions::skipIfNextCharMatches (source, '-', '=');
            return tokenType_operator;
        }

        case '*': case '%': case '=': case '!':
            source.skip();
            Functions::skipIfNextCharMatches (source, '=');
            return tokenType_operator;

        case '/':
            source.skip();

            if (source.peekNextChar() == '/')
            {
                skipToLineEnd (source);
                return tokenType_comment;
            }

            if (source.peekNextChar() == '*')
            {
                source.skip();
                Functions::skipComment (source);
                return tokenType_comment;
            }

            Functions::skipIfNextCharMatches (source, '=');
            return tokenType_operator;

        case '?': case '~':
            source.skip();
            return tokenType_operator;

        case '<': case '>': case '|': case '&': case '^':
            source.skip();
            skipDoubledOperator (source, c);
            return tokenType_operator;

        default:
            if (isIdentifierStart (c))
                return readIdentifier (source);

            source.skip();
            return tokenType_error;
    }
}

juce::CodeEditorComponent::ColourScheme VXScriptCodeTokeniser::getDefaultColourScheme()
{
    struct Entry { const char* name; juce::uint32 colour; };

    static constexpr Entry entries[] = {
        { "Error",             0xffcc0000 },
        { "Comment",           0xff00aa00 },
        { "Keyword",           0xff0000cc },
        { "Operator",          0xff225500 },
        { "Identifier",        0xff000000 },
        { "Integer",           0xff880000 },
        { "Float",             0xff885500 },
        { "String",            0xff990099 },
        { "Bracket",           0xff000055 },
        { "Punctuation",       0xff004400 },
        { "Preprocessor Text", 0xff660000 }
    };

    juce::CodeEditorComponent::ColourScheme scheme;

    // A new name is appended, so the colours land in the order of the table. The editor looks them
    // up by token type, so type 2 gives the third entry, Keyword; the table has to keep the order
    // of TokenType.
    for (const auto& entry : entries)
        scheme.set (entry.name, juce::Colour (entry.colour));

    return scheme;
}

} // namespace vux
