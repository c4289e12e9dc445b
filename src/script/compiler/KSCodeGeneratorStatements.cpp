// Statements: assignment, If, Select, While and For.

#include "script/compiler/KSCodeGenerator.h"

#include "script/runtime/Opcode.h"

#include <vector>

namespace vux::script
{

// Relies on isGlobal, which needs a scope without a parent: a variable that was never entered into
// a scope is therefore addressed as a local.
void KSCodeGenerator::emitVariableAddress (const SymbolInfo& variable)
{
    code.emit (variable.isGlobal() ? op::PushGlobalVariableAddress : op::PushLocalVariableAddress, { variable.address });
}

// Emits only the store, so the code for the address and the value must already be in place, as
// visitAssignment arranges. An indexed target is chosen by the element store of the variable's own
// type, any other by targetType; a type that matches neither way ends in SemanticError.
void KSCodeGenerator::emitStore (const SymbolInfo& variable, int targetType, bool indexed, int valueType, const antlr4::Token* token)
{
    if (indexed)
    {
        const int32_t store = Compiler::getElementInstruction (variable.type, true);

        // A negative result stands for no such instruction. SemanticError must not return here, or
        // the negative number would be emitted as an opcode.
        if (store < 0)
            SemanticError (juce::String ("Elements of an array of type ") + getTypeName (variable.type) + " cannot be assigned", token);

        code.emit (store);
        return;
    }

    switch (targetType)
    {
        case ST_Boolean: case ST_Integer: code.emit (op::StoreIntValue); return;
        case ST_String: case ST_SysexMessage: code.emit (op::StoreStringValue); return;
        case ST_Double: code.emit (op::StoreDoubleValue); return;

        case ST_Note: case ST_PitchBend: case ST_ControlChange: case ST_AfterTouch:
        case ST_PolyTouch: case ST_ProgramChange: case ST_MidiMessage:
            code.emit (op::StoreMidiMessageValue);
            return;

        case ST_PluginParameter:
            SemanticError ("Plugin parameter variables are read-only and so cannot be assigned", token);

        default:
            break;
    }

    // Both sides must be arrays: an array target with a plain value goes on to the error below.
    if (isArrayType (targetType) && isArrayType (valueType))
    {
        code.emit (op::AssignArray);
        return;
    }

    // Blocks, widgets, generators and named objects are bound to what the host gives them
    // when the script starts; there is no instruction that rebinds them.
    SemanticError (juce::String ("Variables of type ") + getTypeName (targetType) + " cannot be assigned", token);
}

// Emits in a fixed order: the variable's address, the array qualifier, the value, its conversion,
// then the store that uses them all. The checks on the looked-up symbol depend on SemanticError
// not returning, since the next lines dereference it.
antlrcpp::Any KSCodeGenerator::visitAssignment (Parser::AssignmentContext* ctx)
{
    auto* identifier = ctx->Identifier()->getSymbol();
    const auto name = textOf (ctx->Identifier());
    auto* variable = lookup (name);

    if (variable == nullptr)
        SemanticError ("Variable not found: " + name, identifier);

    if (variable->kind != SK_Variable)
        SemanticError ("Identifier is not a variable", identifier);

    emitVariableAddress (*variable);
    auto* target = ApplyArrayQualifier (*variable, ctx->arrayQualifier());
    // ApplyArrayQualifier hands back the variable itself when there is no index, so a different
    // symbol means that one element is the target.
    const bool indexed = target != variable;

    // An element store needs the element's store instruction; refuse before compiling the
    // value so that nothing is left half-emitted.
    if (indexed && Compiler::getElementInstruction (variable->type, true) < 0)
        SemanticError (juce::String ("Elements of an array of type ") + getTypeName (variable->type) + " cannot be assigned",
                       identifier);

    auto* valueRule = ctx->assignedValue;
    auto& value = valueOf (valueRule, valueRule->getStart());
    // The value is converted to the type of target, which for an element differs from the array's;
    // emitStore still gets the variable, because it finds the element store from the array type.
    // The conversion has to come after the value's code and before the store.
    CoerceToType (*target, value.type, valueRule->getStart());
    emitStore (*variable, target->type, indexed, value.type, identifier);
    return {};
}

// The conditions of If, Select, While and For come through here, so the JumpFalse that each of
// them emits next has a boolean to test.
antlrcpp::Any KSCodeGenerator::visitBooleanExpression (Parser::BooleanExpressionContext* ctx)
{
    auto* expression = ctx->expression();
    auto& value = valueOf (expression, ctx->getStart());

    if (value.type != ST_Boolean)
        SemanticError ("Test expression must be boolean", expression->getStart());

    return &value;
}

// A failed test jumps to the next test, and a body that has run jumps to the end. pendingFalse
// holds the one failed-test jump that has no target yet. With one ElsIf and no Else, jumpsToEnd
// finishes with three entries: the jumps behind the two bodies and the second test's JumpFalse.
antlrcpp::Any KSCodeGenerator::visitIfStatement (Parser::IfStatementContext* ctx)
{
    std::vector<int> jumpsToEnd;

    valueOf (ctx->booleanExpression(), ctx->getStart());
    int pendingFalse = code.emitForwardJump (op::JumpFalse);
    visit (ctx->thenPart());
    jumpsToEnd.push_back (code.emitForwardJump (op::Jump));

    for (auto* elsif : ctx->elsifPart())
    {
        // The previous body's closing Jump is already emitted, so the failed test lands behind it,
        // on the code of this ElsIf's test.
        code.patch (pendingFalse, code.getIP());
        valueOf (elsif->booleanExpression(), elsif->getStart());
        pendingFalse = code.emitForwardJump (op::JumpFalse);
        visit (elsif->statements());
        jumpsToEnd.push_back (code.emitForwardJump (op::Jump));
    }

    auto* elsePart = ctx->elsePart();

    // The elsePart node can be present without an Else keyword; the last failed test then leaves
    // the statement like the finished bodies do.
    if (elsePart != nullptr && elsePart->Else() != nullptr)
    {
        jumpsToEnd.push_back (code.emitForwardJump (op::Jump));
        code.patch (pendingFalse, code.getIP());
        visit (elsePart);
    }
    else
    {
        jumpsToEnd.push_back (pendingFalse);
    }

    for (auto operand : jumpsToEnd)
        code.patch (operand, code.getIP());

    return {};
}

// Tests the cases in order and runs the first whose condition is true; conditions and bodies are
// paired by index. When no condition holds, the last toNext falls out at the end without running a
// body.
antlrcpp::Any KSCodeGenerator::visitSelectStatement (Parser::SelectStatementContext* ctx)
{
    std::vector<int> jumpsToEnd;
    const auto conditions = ctx->booleanExpression();
    const auto bodies = ctx->statements();

    for (size_t i = 0; i < conditions.size() && i < bodies.size(); ++i)
    {
        valueOf (conditions[i], conditions[i]->getStart());
        const int toNext = code.emitForwardJump (op::JumpFalse);
        visit (bodies[i]);
        jumpsToEnd.push_back (code.emitForwardJump (op::Jump));
        // Patch only after the Jump above is emitted: aimed at that Jump, a false condition would
        // leave the whole Select instead of trying the next case.
        code.patch (toNext, code.getIP());
    }

    for (auto operand : jumpsToEnd)
        code.patch (operand, code.getIP());

    return {};
}

antlrcpp::Any KSCodeGenerator::visitWhileStatement (Parser::WhileStatementContext* ctx)
{
    // Taken ahead of the condition's code, so that the jump back evaluates the condition again on
    // each pass.
    const int top = code.getIP();
    valueOf (ctx->booleanExpression(), ctx->getStart());
    const int toEnd = code.emitForwardJump (op::JumpFalse);

    if (auto* statements = ctx->statements())
        visit (statements);

    code.emit (op::Jump, { top });
    // The exit must land behind the jump back; patched one instruction earlier, a false condition
    // would start the loop again.
    code.patch (toEnd, code.getIP());
    return {};
}

// The step is compiled before the body, so the general layout is init, condition, JumpFalse to the
// end, Jump to the body, step, Jump to the condition, body, Jump to the step. The step's code has
// to exist before findCountedLoop can examine it.
antlrcpp::Any KSCodeGenerator::visitCForStatement (Parser::CForStatementContext* ctx)
{
    visit (ctx->init);

    const int condition = code.getIP();
    valueOf (ctx->booleanExpression(), ctx->getStart());
    const int conditionEnd = code.getIP();
    const int toEnd = code.emitForwardJump (op::JumpFalse);
    const int toBody = code.emitForwardJump (op::Jump);

    const int step = code.getIP();
    visit (ctx->step);

    // A counted loop ends its body with one instruction that steps, tests and jumps back; the
    // test ahead of the body then only decides whether the body runs at all.
    if (const auto loop = code.findCountedLoop (condition, conditionEnd, step, code.getIP()))
    {
        // toBody is the position of the Jump's operand, and the Jump itself starts 4 before it:
        // with toBody at 104, the body starts at 100.
        const int body = toBody - 4;
        // Drops the Jump and the step code, whose work ForLoopStep takes over. The condition and
        // its JumpFalse lie ahead of this point and stay, so toEnd can still be patched.
        code.truncate (body);
        visit (ctx->statements());
        code.emit (op::ForLoopStep, { loop->counterArea, loop->counterOffset, loop->step, loop->comparison,
                                      loop->limitKind, loop->limit, body });
        code.patch (toEnd, code.getIP());
        return {};
    }

    code.emit (op::Jump, { condition });

    code.patch (toBody, code.getIP());
    visit (ctx->statements());
    code.emit (op::Jump, { step });

    code.patch (toEnd, code.getIP());
    return {};
}

} // namespace vux::script
