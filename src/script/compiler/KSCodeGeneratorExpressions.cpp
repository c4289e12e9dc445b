// Expressions, values, constants, array literals and conditional expressions.

#include "script/compiler/KSCodeGenerator.h"

#include "script/compiler/VXSemanticError.h"
#include "script/runtime/Opcode.h"
#include "app/NumberText.h"

namespace vux::script
{

namespace
{

    /** The most elements a script array holds at run time. */
    constexpr int maxArrayElements = 128;

    /** The values an array literal may gather. ADSR generators count among the generators that
        have an array instruction; an array of them (which would need an array of arrays) does not. */
    bool isArrayLiteralElementType (int type) noexcept
    {
        switch (type)
        {
            case ST_Boolean: case ST_String: case ST_Integer: case ST_Double: case ST_SysexMessage:
            case ST_MidiInBlock: case ST_PluginBlock: case ST_Widget: case ST_RampGenerator:
            case ST_SquareWaveGenerator: case ST_ADSR: case ST_LFO: case ST_PluginParameter:
                return true;
            default:
                return false;
        }
    }

    // Strips the delimiters from a string token. A text of the form <<<abc>>> is first cut to
    // <abc>, so that the common last step, which drops one character at each end, gives abc. Other
    // strings lose their backslashes first: a quoted a\"b ends up as a"b. The long form keeps its
    // backslashes.
    juce::String decodeStringConstant (const juce::String& token)
    {
        auto text = token;

        if (text.startsWith ("<<<") && text.endsWith (">>>") && text.length() >= 6)
            text = text.substring (2, text.length() - 2);
        else
            text = text.removeCharacters ("\\");

        return text.length() >= 2 ? text.substring (1, text.length() - 1) : juce::String();
    }
} // namespace

// Maps the operator to the number that BinaryOperation takes, so the two must agree. The last
// alternative of each group is the fallback: with mult() set and neither Divide nor Modulo
// present, the result is 2. For "a - b", add() is set with Minus, which gives 1.
int KSCodeGenerator::binaryOperatorCode (Parser::ExpressionContext* ctx)
{
    if (auto* add = ctx->add())
        return add->Minus() != nullptr ? 1 : 0;

    if (auto* mult = ctx->mult())
        return mult->Divide() != nullptr ? 3 : (mult->Modulo() != nullptr ? 4 : 2);

    if (auto* comparison = ctx->comparison())
        return comparison->LE() != nullptr ? 7 : comparison->GT() != nullptr ? 11 : comparison->GE() != nullptr ? 12 : 8;

    if (auto* equality = ctx->equality())
        return equality->NEQ() != nullptr ? 10 : 9;

    return ctx->And() != nullptr ? 5 : 6;
}

void KSCodeGenerator::emitElementRead (int arrayType, const antlr4::Token* token)
{
    const int32_t read = Compiler::getElementInstruction (arrayType, false);

    // A negative result means that the array type has no read instruction, so it must not reach
    // the code stream.
    if (read < 0)
        SemanticError (juce::String ("Elements of an array of type ") + getTypeName (arrayType) + " cannot be read", token);

    code.emit (read);
}

// Pushes the tested value, then the range's two bounds, and ends with one instruction whose result
// is described by a boolean temporary. Both sides must have the same type: no conversion is made,
// so an integer tested against a range of doubles is refused.
SymbolInfo* KSCodeGenerator::compileRangeTest (Parser::ExpressionContext* ctx)
{
    auto* leftRule = ctx->left;
    int leftType = valueOf (leftRule, leftRule->getStart()).type;

    if (leftType == ST_Note || leftType == ST_ControlChange || leftType == ST_PolyTouch)
    {
        // Must come before the range is compiled, while the MIDI value is still the last one
        // pushed. From here on the left side counts as an integer and needs integer bounds.
        code.emit (op::PushByteFromMidi, { 1 });
        leftType = ST_Integer;
    }

    auto& range = valueOf (ctx->range(), ctx->range()->getStart());

    if (leftType != range.type)
        SemanticError ("Type mismatch", leftRule->getStart());

    if (leftType == ST_Integer)
        code.emit (op::IntInRange);
    else if (leftType == ST_Double)
        code.emit (op::DoubleInRange);
    else
        SemanticError ("This type not supported for ranges", leftRule->getStart());

    return newTemporary (ST_Boolean);
}

// Chooses between the unary, range, binary and plain value forms by which parts of the context are
// set. Operands are compiled before the operator, so their values are on the stack when its
// instruction is emitted.
antlrcpp::Any KSCodeGenerator::visitExpression (Parser::ExpressionContext* ctx)
{
    if (ctx->operand != nullptr)
    {
        auto& operand = valueOf (ctx->operand, ctx->operand->getStart());
        return UnaryOperation (operand.type, ctx->getStart());
    }

    // The right side of this form is held in range(), so it is handled before the test that
    // expects both left and right.
    if (ctx->In() != nullptr)
        return compileRangeTest (ctx);

    if (ctx->left != nullptr && ctx->right != nullptr)
    {
        auto& left = valueOf (ctx->left, ctx->left->getStart());
        auto& right = valueOf (ctx->right, ctx->right->getStart());
        const int operatorCode = binaryOperatorCode (ctx);
        // The operator is the second child: a rule such as add() or mult(), or a bare terminal.
        // The token found serves as the position for error messages; the start of the right
        // operand stands in if neither matches.
        auto* operatorRule = ctx->children.size() > 1 ? ctx->children[1] : nullptr;
        auto* operatorToken = ctx->right->getStart();

        if (auto* rule = dynamic_cast<antlr4::ParserRuleContext*> (operatorRule))
            operatorToken = rule->getStart();
        else if (auto* terminal = dynamic_cast<antlr4::tree::TerminalNode*> (operatorRule))
            operatorToken = terminal->getSymbol();

        return BinaryOperation (left, operatorCode, right.type, operatorToken);
    }

    return &valueOf (ctx->value(), ctx->getStart());
}

// Leaves both bounds on the stack in written order. One symbol is enough to describe them because
// their types must be equal, and compileRangeTest reads only the type.
antlrcpp::Any KSCodeGenerator::visitRange (Parser::RangeContext* ctx)
{
    auto& first = valueOf (ctx->expression (0), ctx->getStart());
    auto* secondRule = ctx->expression (1);
    auto& second = valueOf (secondRule, secondRule != nullptr ? secondRule->getStart() : ctx->getStart());

    if (first.type != second.type)
        SemanticError ("Range expression types must match", secondRule->getStart());

    return &first;
}

// Pushes the value of a variable, a quoted name, a parenthesised expression or another value rule,
// and returns the symbol that carries its type.
antlrcpp::Any KSCodeGenerator::visitValue (Parser::ValueContext* ctx)
{
    if (auto* nameToken = ctx->variableName)
    {
        const auto name = textOf (nameToken);
        auto* variable = lookup (name);

        if (variable == nullptr)
            SemanticError ("Identifier not declared: " + name, nameToken);

        if (variable->kind != SK_Variable)
            SemanticError ("Wrong kind of identifier: " + name, nameToken);

        emitVariableAddress (*variable);
        code.EmitDereference (variable->type);
        auto* element = ApplyArrayQualifier (*variable, ctx->arrayQualifier());

        // Getting the same symbol back means that no element was selected, so the value already
        // pushed is the whole variable. Otherwise the element still has to be read out of the
        // array, using the type of the array and not of the element.
        if (element == variable)
            return variable;

        emitElementRead (variable->type, nameToken);
        return element;
    }

    if (ctx->quote != nullptr)
    {
        auto* identifier = ctx->Identifier()->getSymbol();
        const auto name = textOf (identifier);

        // The quoted form pushes the name itself as a string, not the value of what it names, but
        // the name must still be declared.
        if (lookup (name) == nullptr)
            SemanticError ("Identifier not declared: " + name, identifier);

        code.emit (op::PushStringConstant, { code.AddStringConstant (name) });
        return newTemporary (ST_String, SK_Constant);
    }

    if (ctx->inner != nullptr)
        return &valueOf (ctx->inner, ctx->inner->getStart());

    // Terminal children are skipped; the first rule child supplies the value.
    for (auto* child : ctx->children)
        if (dynamic_cast<antlr4::ParserRuleContext*> (child) != nullptr)
            return &valueOf (child, ctx->getStart());

    SemanticError ("Expression has no value", ctx->getStart());
}

antlrcpp::Any KSCodeGenerator::visitConstantValue (Parser::ConstantValueContext* ctx)
{
    auto* token = ctx->getStart();
    const auto text = textOf (token);
    int type = ST_Integer;

    switch (token->getType())
    {
        case Parser::Floating:
            code.emit (op::PushDouble);
            // The number is written directly after its opcode, so nothing may be emitted between
            // the two.
            code.emitDouble (NumberText::readDouble (text, std::numeric_limits<double>::infinity()));
            type = ST_Double;
            break;

        case Parser::Integer:
            // Keeps the low 32 bits: a reading of 4294967295 is pushed as -1.
            code.emit (op::PushInt, { static_cast<int32_t> (static_cast<uint32_t> (readIntegerText (text))) });
            break;

        case Parser::StringConstant:
            code.emit (op::PushStringConstant, { code.AddStringConstant (decodeStringConstant (text)) });
            type = ST_String;
            break;

        case Parser::SysexConstant:
            // Reduces the text to its bare upper-case digits, so "f0 7e" is stored as "F07E". It
            // shares the string table with ordinary strings; only the type set below tells them
            // apart.
            code.emit (op::PushStringConstant, { code.AddStringConstant (text.removeCharacters ("# \t\n\r").toUpperCase()) });
            type = ST_SysexMessage;
            break;

        case Parser::True:
        case Parser::False:
            code.emit (op::PushInt, { token->getType() == Parser::True ? 1 : 0 });
            type = ST_Boolean;
            break;

        case Parser::MidiNoteName:
            code.emit (op::PushInt, { NoteNameToNumber (text, token) });
            break;

        default:
            SemanticError ("Unrecognized constant: " + text, token);
    }

    // The symbol is handed over to temporaries, which keeps the returned pointer valid after this
    // method ends.
    auto* constant = temporaries.Add ({}, std::make_unique<SymbolInfo> (juce::String(), text, type));
    return constant;
}

// Compiles the elements onto the stack, builds an array from them, stores it in a hidden variable
// and pushes it again as the value of the literal. The first element decides the element type for
// all the others.
antlrcpp::Any KSCodeGenerator::visitArrayValue (Parser::ArrayValueContext* ctx)
{
    const auto elements = ctx->expression();
    const int count = static_cast<int> (elements.size());

    // Also guarantees that first is set once the loop has ended.
    if (count == 0)
        SemanticError ("An array literal needs at least one element", ctx->getStart());

    // A run-time array holds at most this many; a longer literal could never be built.
    if (count > maxArrayElements)
        SemanticError ("Array literal too big (current limit is " + juce::String (maxArrayElements) + " elements)",
                       ctx->getStart());

    SymbolInfo* first = nullptr;

    for (auto* element : elements)
    {
        auto& value = valueOf (element, element->getStart());

        if (! isArrayLiteralElementType (value.type))
            SemanticError (juce::String ("Type ") + getTypeName (value.type) + " not allowed here", element->getStart());

        if (first == nullptr)
        {
            first = &value;
            continue;
        }

        // Conversion has to happen here, while this element is the last value pushed. In a literal
        // holding 1.5 and then 2, first is ST_Double and the 2, an ST_Integer, is what
        // CoerceToType is asked to convert.
        if (value.type != first->type)
        {
            try
            {
                CoerceToType (*first, value.type, element->getStart());
            }
            catch (const VXSemanticError&)
            {
                // Takes back the count for the error just caught, since a clearer one is raised in
                // its place; otherwise one mistake would count twice.
                --errorCount;
                SemanticError ("Array expression cannot have mixed types", element->getStart());
            }
        }
    }

    const int elementType = first->type;
    // The running number gives each literal its own variable, so two literals in one scope do not
    // share storage.
    const auto name = "$aaas$" + juce::String (++arrayLiteralCount);
    auto* hidden = currentScope().Add (name, std::make_unique<SymbolInfo> (name, SK_Variable, arrayTypeOf (elementType), count));
    currentScope().AllocateAddress (*hidden);

    code.EmitAllocateArray (elementType, count);
    emitVariableAddress (*hidden);
    code.emit (op::StoreObjectReversed);
    // The array now lives in the hidden variable; address and dereference put it back on the stack
    // for the enclosing expression.
    emitVariableAddress (*hidden);
    code.EmitDereference (hidden->type);
    return hidden;
}

// Emits condition, jump to else, first value, jump to end, second value. Only one of the two
// values is pushed at run time, so they must have the same type for the first symbol to describe
// the result whichever way the test goes.
antlrcpp::Any KSCodeGenerator::visitConditionalExpression (Parser::ConditionalExpressionContext* ctx)
{
    auto* condition = ctx->condition->expression();

    if (valueOf (condition, ctx->condition->getStart()).type != ST_Boolean)
        SemanticError ("Expression must be boolean", ctx->condition->getStart());

    const int toElse = code.emitForwardJump (op::JumpFalse);
    auto& first = valueOf (ctx->thenValue, ctx->thenValue->getStart());
    const int toEnd = code.emitForwardJump (op::Jump);
    // Patched after the jump to the end has been emitted, so a false condition lands on the first
    // instruction of the else value and not on that jump.
    code.patch (toElse, code.getIP());

    auto& second = valueOf (ctx->elseValue, ctx->elseValue->getStart());

    if (second.type != first.type)
        SemanticError ("Expression types must match", ctx->elseValue->getStart());

    code.patch (toEnd, code.getIP());
    return &first;
}

} // namespace vux::script
