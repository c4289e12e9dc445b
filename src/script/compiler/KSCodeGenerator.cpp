/*
 * Runs one compile from parse tree to byte code and holds the type rules that the visit methods
 * share. Compile clears the state, opens the global scope, walks the tree and appends the start-up
 * and clean-up blocks, after which makeProgram can pack the result. Helpers such as CoerceToType
 * and BinaryOperation append instructions to one shared code buffer and return a SymbolInfo that
 * describes the type of the value those instructions produce, so they must be called in the order
 * in which the operands are emitted. SemanticError throws, so nothing after a failed check runs.
 */
#include "script/compiler/KSCodeGenerator.h"

#include "app/RegularExpressionManager.h"
#include "script/compiler/CompiledScriptImage.h"
#include "script/compiler/TypesNotCompatibleException.h"
#include "script/compiler/VXSemanticError.h"
#include "script/runtime/Opcode.h"
#include "app/NumberText.h"

#include <iostream>
#include <limits>

namespace vux::script
{

namespace
{
    const char* const internalIssueSuffix =
        "\n   Internal compilation issue: Please report this error to Vuxstage support! ";

    int lineOf (const antlr4::Token* token) noexcept { return token != nullptr ? static_cast<int> (token->getLine()) : 0; }
    int columnOf (const antlr4::Token* token) noexcept { return token != nullptr ? static_cast<int> (token->getCharPositionInLine()) : 0; }
} // namespace

KSCodeGenerator::KSCodeGenerator (int kind) : ownerKind (kind)
{
    Reset();
}

KSCodeGenerator::~KSCodeGenerator()
{
    argumentChecks.clear();
    temporaries.Clear();
    scopes.clear();
}

// The line offset survives a reset, so setLineOffset may be called before Compile. Symbol pointers
// kept from an earlier compile must not be used after this, since the tables that hold them are
// cleared.
void KSCodeGenerator::Reset()
{
    code.resetBuffer();
    externalFunctions.clear();
    nextExternalIndex = 0;
    errorCount = warningCount = 0;
    argumentChecks.clear();
    temporaries.Clear();
    scopes.clear();
    SymbolInfo::resetGeneratedNames();
    arrayLiteralCount = 0;
    midiRanges.clear();
}

void KSCodeGenerator::Compile (Parser::ProgramContext& program)
{
    Reset();
    scopes.PushScope();
    visitProgram (&program);

    // The global scope is not popped, so getGlobalScope still finds it after the compile. The two
    // blocks follow the visit because only then does the table hold the script's globals; each
    // ends in Stop so that it does not run on into what comes next.
    auto& global = *scopes.global();
    code.setFunctionAddress ("$sysinit", code.getIP());
    code.EmitVariableInitialization (global);
    code.emit (op::Stop);

    code.setFunctionAddress ("$sysclean", code.getIP());
    code.EmitVariableCleanup (global);
    code.emit (op::Stop);

    code.setGlobalVariableSpace (global.total);
}

ScriptProgram KSCodeGenerator::makeProgram() const
{
    return code.toProgram (getExternalFunctionNames());
}

int KSCodeGenerator::GenerateImage (Parser::ProgramContext& program, std::unique_ptr<juce::XmlElement>& image)
{
    // Emptied first: when Compile throws, the caller is left with no image rather than with an
    // earlier one.
    image.reset();
    Compile (program);

    if (errorCount == 0)
        image = CompiledScriptImage::write (makeProgram());

    return errorCount;
}

juce::StringArray KSCodeGenerator::getExternalFunctionNames() const
{
    // The hash map hands out its entries in no useful order, so the list is filled with empty
    // names first and each name is then put at its own index: a with index 1 and b with index 0
    // give { b, a }.
    juce::StringArray names;
    for (int i = 0; i < nextExternalIndex; ++i)
        names.add ({});

    for (juce::HashMap<juce::String, int>::Iterator i (externalFunctions); i.next();)
        if (juce::isPositiveAndBelow (i.getValue(), nextExternalIndex))
            names.set (i.getValue(), i.getKey());

    return names;
}

//==============================================================================
void KSCodeGenerator::SemanticError (const juce::String& message, const antlr4::Token* token)
{
    const int line = lineOf (token) - lineOffset;
    const int column = columnOf (token);

    juce::String text;
    text << "Semantic error: Line " << line << ", Col " << (column + 1) << ": " << message;

    // A line below 1 means that there was no token or that it lies in the prelude, so there is no
    // place in the user's text to point at.
    if (line < 1)
        text << internalIssueSuffix;

    ++errorCount;
    throw VXSemanticError (text.toStdString(), line, column);
}

void KSCodeGenerator::Warning (const juce::String& message, const antlr4::Token* token)
{
    std::cout << "Warning: Line " << (lineOf (token) - lineOffset) << ", Col " << columnOf (token) << ": "
              << message << "\n" << std::flush;
    ++warningCount;
}

//==============================================================================
SymbolTable& KSCodeGenerator::currentScope() const
{
    auto* scope = scopes.current();

    if (scope == nullptr)
        throw CompileTimeException ("The compiler has no open scope");

    return *scope;
}

SymbolInfo* KSCodeGenerator::lookup (const juce::String& name) const
{
    return currentScope().FindOutwards (name);
}

// Makes a symbol for a value that has no name in the script. The temporaries table owns it until
// the next Reset, so callers keep plain pointers.
SymbolInfo* KSCodeGenerator::newTemporary (int type, int kind)
{
    auto symbol = std::make_unique<SymbolInfo> (juce::String(), kind, type, 0);
    // Copied before the move: the order in which arguments are evaluated is not fixed, so reading
    // symbol->name inside the call could meet an emptied pointer.
    const auto name = symbol->name;
    return temporaries.Add (name, std::move (symbol));
}

// Visiting the child emits its code, so call this once per child and in evaluation order. A null
// child, a result of another type and a null symbol all end at the error, so the caller needs no
// null check.
SymbolInfo& KSCodeGenerator::valueOf (antlr4::tree::ParseTree* child, const antlr4::Token* position)
{
    if (child != nullptr)
    {
        auto result = visit (child);

        if (result.is<SymbolInfo*>())
            if (auto* symbol = result.as<SymbolInfo*>())
                return *symbol;
    }

    SemanticError ("Expression has no value", position);
}

juce::String KSCodeGenerator::textOf (antlr4::tree::ParseTree* node)
{
    return juce::String::fromUTF8 (node->getText().c_str());
}

juce::String KSCodeGenerator::textOf (const antlr4::Token* token)
{
    return juce::String::fromUTF8 (token->getText().c_str());
}

int64_t KSCodeGenerator::readIntegerText (const juce::String& text)
{
    constexpr auto huge = std::numeric_limits<int64_t>::max();

    // Leading zeros go before the length is tested, so they do not count towards the limit.
    // Fifteen hex digits (60 bits) and eighteen decimal digits both fit a signed 64-bit integer;
    // longer texts give the maximum instead of wrapping.
    if (text.startsWith ("0x"))
    {
        const auto digits = text.substring (2).trimCharactersAtStart ("0");
        return digits.length() > 15 ? huge : digits.getHexValue64();
    }

    const auto digits = text.trimCharactersAtStart ("0");
    return digits.length() > 18 ? huge : digits.getLargeIntValue();
}

//==============================================================================
SymbolInfo* KSCodeGenerator::CoerceToType (SymbolInfo& target, int valueType, const antlr4::Token* token)
{
    // The emitted conversion acts on the value on top of the run-time stack, so call this right
    // after that value's code. Equal types need no instruction and return the target itself; a
    // conversion or widening returns a new temporary of the target's type.
    const int targetType = target.type;

    if (targetType == valueType)
    {
        // An arraySize of -2 marks a dynamic array, the one kind that can be assigned as a whole.
        if (isArrayType (targetType) && target.arraySize != -2)
            SemanticError ("Cannot assign to non-dynamic array", token);

        return &target;
    }

    // There is no opposite case: a Double given to an Integer falls through to the error at the
    // end.
    if (targetType == ST_Double && valueType == ST_Integer)
    {
        code.emit (op::IntToDouble);
        return newTemporary (ST_Double);
    }

    // A sysex message becomes a String without an instruction; types not listed here are refused.
    if (targetType == ST_String)
    {
        if (valueType == ST_Boolean)
            code.emit (op::BooleanToString);
        else if (valueType == ST_Integer)
            code.emit (op::IntToString);
        else if (valueType == ST_Double)
            code.emit (op::DoubleToString);
        else if (isMidiMessageType (valueType))
            code.emit (op::MidiMessageToString);
        else if (valueType == ST_Dynamic)
            code.emit (op::DynamicObjectToString);
        else if (valueType != ST_SysexMessage)
            SemanticError ("Incompatible types", token);

        return newTemporary (ST_String);
    }

    // Widening emits nothing, since only the static type changes: a Note passes as a MidiMessage,
    // but not the other way round. The tests rely on the order of the ST_ constants, so a constant
    // inserted inside a range would join that family.
    const bool widens = (targetType == ST_MidiMessage && valueType >= ST_Note && valueType <= ST_ProgramChange)
                     || (targetType == ST_Block && valueType >= ST_MidiInBlock && valueType <= ST_PluginBlock)
                     || (targetType == ST_Generator && valueType >= ST_RampGenerator && valueType <= ST_LFO)
                     || (targetType == ST_AnyArray && isArrayType (valueType));

    if (! widens)
        SemanticError ("Types are not compatible", token);

    return newTemporary (targetType);
}

// Demands the exact type: an Integer where a Double is expected is an error here, though
// CoerceToType would convert it.
void KSCodeGenerator::ExpectType (int actualType, int expectedType, const antlr4::Token* token)
{
    if (actualType != expectedType)
        SemanticError (juce::String ("Expected ") + getTypeName (expectedType) + " type", token);
}

// Without a qualifier or an index the symbol comes back unchanged. Otherwise the index code is
// emitted and the result only describes the element; the instruction that reads or stores it is
// not emitted here.
SymbolInfo* KSCodeGenerator::ApplyArrayQualifier (SymbolInfo& array, Parser::ArrayQualifierContext* qualifier)
{
    if (qualifier == nullptr || qualifier->expression() == nullptr)
        return &array;

    auto* leftSquare = qualifier->LeftSquare();

    if (! isArrayType (array.type))
        SemanticError ("Identifier is not an array type", leftSquare != nullptr ? leftSquare->getSymbol() : qualifier->getStart());

    auto* index = qualifier->expression();
    ExpectType (valueOf (index, index->getStart()).type, ST_Integer, index->getStart());
    return newTemporary (elementTypeOf (array.type));
}

SymbolInfo* KSCodeGenerator::UnaryOperation (int operandType, const antlr4::Token* operatorToken)
{
    // The operand's type alone chooses the instruction, whichever of Not and minus is written:
    // a truth value is negated logically, a number arithmetically (and stays a number).
    if (operandType == ST_Boolean)
        code.emit (op::UnaryNotBoolean);
    else if (operandType == ST_Double)
        code.emit (op::UnaryMinusDouble);
    else if (operandType == ST_Integer)
        code.emit (op::UnaryMinusInt);
    else
        SemanticError ("Cannot apply unary operator to this expression", operatorToken);

    return newTemporary (operandType);
}

// The left operand fixes the type and the right one, emitted last, is converted to it: 1.5 + 2
// turns the 2 into a Double and adds, while 2 + 1.5 is refused.
SymbolInfo* KSCodeGenerator::BinaryOperation (SymbolInfo& left, int operatorCode, int rightType, const antlr4::Token* token)
{
    SymbolInfo* converted = nullptr;

    try
    {
        converted = CoerceToType (left, rightType, token);
    }
    catch (const VXSemanticError&)
    {
        // Already counted and given its position; sending it through SemanticError again would
        // count it twice.
        throw;
    }
    catch (const std::exception& e)
    {
        SemanticError (juce::String::fromUTF8 (e.what()), token);
    }

    const int type = left.type;

    // Comparisons yield a Boolean whatever the operands are. Returning here also keeps the table
    // index below within 0 to 6.
    if (operatorCode >= 7)
    {
        code.EmitComparison (type, operatorCode);
        return newTemporary (ST_Boolean);
    }

    // The columns are +, -, *, /, modulo, And, Or; -1 means that the type has no such operation.
    static constexpr int32_t integerOps[] = { op::IntPlus, op::IntMinus, op::IntMultiply, op::IntDivide, op::IntModulo, -1, -1 };
    static constexpr int32_t doubleOps[] = { op::DoublePlus, op::DoubleMinus, op::DoubleMultiply, op::DoubleDivide, -1, -1, -1 };
    static constexpr int32_t stringOps[] = { op::StringConcat, -1, -1, -1, -1, -1, -1 };
    static constexpr int32_t booleanOps[] = { -1, -1, -1, -1, -1, op::BooleanAnd, op::BooleanOr };

    const int32_t* table = type == ST_Integer ? integerOps
                         : type == ST_Double ? doubleOps
                         : type == ST_String ? stringOps
                         : type == ST_Boolean ? booleanOps
                         : nullptr;

    if (table == nullptr || operatorCode < 0 || table[operatorCode] < 0)
        throw TypesNotCompatibleException();

    code.emit (table[operatorCode]);
    // When no conversion was needed this is the left operand's own symbol, so read it for its type
    // and do not treat it as a fresh temporary.
    return converted;
}

// A null type gives ST_Void. The three note message types share ST_Note, and an identifier gives
// plain ST_Dynamic without recording which named type it is.
int KSCodeGenerator::ResolveType (Parser::TypeContext* type)
{
    if (type == nullptr)
        return ST_Void;

    static constexpr std::pair<size_t, int> tokenTypes[] = {
        { Parser::Int, ST_Integer }, { Parser::String, ST_String }, { Parser::Boolean, ST_Boolean },
        { Parser::Float, ST_Double }, { Parser::MidiMessage, ST_MidiMessage }, { Parser::SysexMessage, ST_SysexMessage },
        { Parser::NoteMessage, ST_Note }, { Parser::NoteOnMessage, ST_Note }, { Parser::NoteOffMessage, ST_Note },
        { Parser::PitchBendMessage, ST_PitchBend }, { Parser::ControlChangeMessage, ST_ControlChange },
        { Parser::AfterTouchMessage, ST_AfterTouch }, { Parser::PolyTouchMessage, ST_PolyTouch },
        { Parser::ProgramChangeMessage, ST_ProgramChange }, { Parser::MidiInBlock, ST_MidiInBlock },
        { Parser::MidiOutBlock, ST_MidiOutBlock }, { Parser::PluginBlock, ST_PluginBlock }, { Parser::Block, ST_Block },
        { Parser::ScriptBlock, ST_Scriptor }, { Parser::Widget, ST_Widget }, { Parser::RampGenerator, ST_RampGenerator },
        { Parser::SquareWaveGenerator, ST_SquareWaveGenerator }, { Parser::ADSRGenerator, ST_ADSR },
        { Parser::LFOGenerator, ST_LFO }, { Parser::Generator, ST_Generator }, { Parser::Array, ST_AnyArray },
        { Parser::Identifier, ST_Dynamic }
    };

    for (const auto& [tokenType, symbolType] : tokenTypes)
        if (type->getToken (tokenType, 0) != nullptr)
            return symbolType;

    SemanticError ("Unrecognized type: " + textOf (type), type->getStart());
}

int KSCodeGenerator::NoteNameToNumber (const juce::String& text, const antlr4::Token* token)
{
    // Group 0 is the whole match; letter, accidental, sign and octave follow it.
    const auto groups = RegularExpressionManager::findMatches (text, "([A-G])(b|#)?(-)?([0-8])");

    if (groups.size() < 5 || groups[1].isEmpty() || groups[4].isEmpty())
        SemanticError ("Note is outside the available MIDI range", token);

    // A letter's position in this string is its semitone above C: D is 2, F is 5, B is 11. Bb-2
    // gives 11 - 1 - 24 + 24 = 10.
    static const juce::String letters ("C D EF G A B");
    const int semitone = letters.indexOfChar (groups[1][0]);
    const int accidental = groups[2] == "#" ? 1 : (groups[2] == "b" ? -1 : 0);
    const int octave = (groups[3].isNotEmpty() ? -1 : 1) * NumberText::readInt (groups[4], 1000);
    const int number = semitone + accidental + 12 * octave + 24;

    // The pattern admits names beyond the MIDI range: G8 is 7 + 96 + 24 = 127, but G#8 would be
    // 128 and Cb-2 would be -1.
    if (! juce::isPositiveAndBelow (number, 128))
        SemanticError ("Note is outside the available MIDI range", token);

    return number;
}

} // namespace vux::script
