// User functions, external (built-in) function declarations, formal parameters and calls.

#include "script/compiler/KSCodeGenerator.h"

#include "script/runtime/Opcode.h"

namespace vux::script
{

// Compiles function declarations and the calls to them. A declaration adds a function symbol to
// the current scope and collects its parameters in a scope of their own, which the symbol then
// keeps for checking calls. Script functions emit a body at a recorded code address, while
// external ones emit nothing and receive an index. A call pushes its arguments in order, checks
// each against the parameter list on top of argumentChecks, and then emits the call instruction
// with that address or index. The function symbol is returned as the call's value, since it
// carries the return type.
int KSCodeGenerator::resolveReturnType (Parser::TypeContext* type, bool isArray, bool lookUpNamedType, int& arraySize)
{
    arraySize = 0;
    int resolved = ResolveType (type);

    // Script functions ask for this check; external declarations pass false, so an undeclared type
    // name is not refused for them here.
    if (resolved == ST_Dynamic && lookUpNamedType && lookup (textOf (type)) == nullptr)
        SemanticError ("Unknown function return type", type->getStart());

    // A function may be written without a return type, so the type rule is tested before its
    // position is read.
    if (isArray && type != nullptr)
    {
        resolved = arrayTypeForElement (resolved, type->getStart());
        // The same mark as for an array declared without a size.
        arraySize = -2;
    }

    return resolved;
}

// The range test follows the order of the ST_ constants, so a type inserted between ST_Boolean and
// ST_SysexMessage becomes allowed as a return type.
void KSCodeGenerator::checkInternalReturnType (int type, const antlr4::Token* token)
{
    // A function of the script can only hand back what its body can assign to its result:
    // values, MIDI messages and arrays. Objects cannot be assigned, so their result slot would
    // stay unset and the caller would read whatever the stack held before.
    const bool assignable = type == ST_Void || (type >= ST_Boolean && type <= ST_SysexMessage) || isArrayType (type);

    if (! assignable)
        SemanticError (juce::String ("The type ") + getTypeName (type) + " is not allowed here", token);
}

// Enters the return value in the parameter scope under the name "result", which is how the body
// can assign it. The isResult mark keeps it out of the parameter layout. No address is given here;
// the caller does that where one is needed.
SymbolInfo& KSCodeGenerator::declareResult (SymbolTable& parameterScope, int returnType, int arraySize)
{
    auto* result = parameterScope.Add ("result", std::make_unique<SymbolInfo> ("result", SK_Variable, returnType, arraySize));
    result->isArgument = true;
    result->isResult = true;
    return *result;
}

// Replaces the addresses given in visitFormalParameter with negative offsets, working from the
// last parameter back to the first. With a first parameter of 4 bytes and a last one of 8, the
// last gets -(8 + 8) = -16 and the first -(16 + 4) = -20.
void KSCodeGenerator::assignParameterAddresses (SymbolTable& parameterScope)
{
    // The last parameter ends right below the call linkage (return position, saved frame base).
    int offset = 8;

    for (int i = parameterScope.orderedSymbols.size(); --i >= 0;)
    {
        auto* parameter = parameterScope.orderedSymbols.getUnchecked (i);

        if (parameter->isResult)
            continue;

        offset += parameter->getStorageSize();
        parameter->address = -offset;
    }
}

// Enters the function, then its parameters, then its result, and only then compiles the body,
// which needs all three to resolve names.
antlrcpp::Any KSCodeGenerator::visitInternalFunctionDeclaration (Parser::InternalFunctionDeclarationContext* ctx)
{
    auto* identifier = ctx->Identifier()->getSymbol();
    const auto name = textOf (identifier);

    if (currentScope().Find (name) != nullptr)
        SemanticError ("Identifier already declared", identifier);

    int arraySize = 0;
    const int returnType = resolveReturnType (ctx->type(), ctx->Array() != nullptr, true, arraySize);

    if (ctx->type() != nullptr)
        checkInternalReturnType (returnType, ctx->type()->getStart());

    auto* function = currentScope().Add (name, std::make_unique<SymbolInfo> (name, SK_Function, returnType, arraySize));
    function->autotype = ctx->Autotype() != nullptr;
    // Must be the position where emitFrame starts writing, so nothing may be emitted between here
    // and that call.
    function->functionAddress = code.getIP();

    auto* parameterScope = scopes.PushScope();
    visit (ctx->formalParameterList());
    assignParameterAddresses (*parameterScope);
    // Read before the result is declared, so that the operand of Return counts the parameters
    // alone.
    const int parameterBytes = parameterScope->total;

    if (returnType != ST_Void)
    {
        if (parameterScope->FindOutwards ("result") != nullptr)
            SemanticError ("'result' is not allowed as a formal parameter name", ctx->Function()->getSymbol());

        parameterScope->AllocateAddress (declareResult (*parameterScope, returnType, arraySize));
    }

    // Set before the body is compiled, because compileCall refuses a function whose parameterScope
    // is still null.
    function->parameterScope = parameterScope;

    std::vector<Parser::DeclarationsContext*> declarations;

    if (auto* d = ctx->declarations())
        declarations.push_back (d);

    emitFrame (declarations, ctx->statements());
    code.emit (op::Return, { parameterBytes });

    // The scope leaves the scope stack but stays alive in the symbol, so the plain parameterScope
    // pointer remains valid for later calls.
    function->ownedParameterScope = scopes.PopScope();
    return {};
}

// Records name, types and index only. The parameters are not given frame offsets by
// assignParameterAddresses, since no body is compiled here.
antlrcpp::Any KSCodeGenerator::visitExternalFunctionDeclaration (Parser::ExternalFunctionDeclarationContext* ctx)
{
    auto* identifier = ctx->Identifier()->getSymbol();
    const auto name = textOf (identifier);

    if (currentScope().Find (name) != nullptr)
        SemanticError ("Function '" + name + "'already declared", identifier);

    int arraySize = 0;
    const int returnType = resolveReturnType (ctx->type(), ctx->Array() != nullptr, false, arraySize);

    auto* function = currentScope().Add (name, std::make_unique<SymbolInfo> (name, SK_Function, returnType, arraySize));
    function->autotype = ctx->Autotype() != nullptr;

    auto* parameterScope = scopes.PushScope();
    visit (ctx->formalParameterList());

    if (returnType != ST_Void)
    {
        declareResult (*parameterScope, returnType, arraySize);
    }

    int index = nextExternalIndex;

    // Declarations of one name share one index. If the next index is 3, a new name takes 3 and the
    // counter moves to 4; declaring that name again in another scope yields 3 with a warning. A
    // repeat in the same scope was refused above.
    if (externalFunctions.contains (name))
    {
        index = externalFunctions[name];
        Warning ("Another script function is also referencing this external: " + name, identifier);
    }
    else
    {
        externalFunctions.set (name, nextExternalIndex++);
    }

    function->isExternal = true;
    // For an external function this field holds the index, not a code position; isExternal tells
    // compileCall which call instruction goes with it.
    function->functionAddress = index;
    function->parameterScope = parameterScope;
    function->ownedParameterScope = scopes.PopScope();
    return {};
}

// Adds one parameter to the scope opened by the function declaration. The order of these additions
// is the order in which arguments are matched and offsets assigned.
antlrcpp::Any KSCodeGenerator::visitFormalParameter (Parser::FormalParameterContext* ctx)
{
    auto* identifier = ctx->Identifier()->getSymbol();
    const auto name = textOf (identifier);

    if (currentScope().Find (name) != nullptr)
        SemanticError ("Identifier already exists in formal parameter list", identifier);

    // Holds for the Parameter form, which has no type rule; the other branch overwrites it.
    int type = ST_PluginParameter;
    SymbolInfo* objectType = nullptr;

    if (auto* parameterToken = ctx->Parameter())
    {
        if (ownerKind != scriptorOwner)
            SemanticError ("Allowed in scriptor plugin only. ", parameterToken->getSymbol());

        if (auto* arrayToken = ctx->Array())
            SemanticError ("Parameter arrays are not allowed", arrayToken->getSymbol());
    }
    else
    {
        auto* typeRule = ctx->type();
        type = ResolveType (typeRule);

        if (type == ST_Dynamic)
        {
            const auto typeName = textOf (typeRule);
            objectType = lookup (typeName);

            if (objectType == nullptr)
                SemanticError ("Unknown type: " + typeName, typeRule->getStart());

            if (objectType->kind != SK_Type)
                SemanticError ("Identifier is not a type: " + typeName, typeRule->getStart());
        }
    }

    const bool isArray = ctx->Array() != nullptr;

    if (isArray)
        type = arrayTypeForElement (type, ctx->Array()->getSymbol());

    // Array parameters carry the size mark -1, unlike the -2 used for unsized variables and array
    // results.
    auto* parameter = currentScope().Add (name, std::make_unique<SymbolInfo> (name, SK_Variable, type, isArray ? -1 : 0));
    parameter->isArgument = true;
    parameter->byReference = ctx->Var() != nullptr;
    parameter->typeSymbol = objectType;
    currentScope().AllocateAddress (*parameter);
    return parameter;
}

//==============================================================================
SymbolInfo* KSCodeGenerator::compileCall (SymbolInfo& function, Parser::ActualParameterListContext* arguments,
                                          const antlr4::Token* nameToken, const std::function<void (ArgTypeList&)>& pushObject)
{
    // Has to come before any argument is pushed, so that the space for the result lies beneath the
    // arguments.
    if (! function.isExternal)
        code.EmitReserveReturnValue (function);

    if (function.parameterScope == nullptr)
        SemanticError ("Recursive calls not yet supported", nameToken);

    // The lists form a stack because arguments may contain calls. In f(g(1), 2) the list of g is
    // on top while 1 is checked and is removed before the result of g is checked against f.
    argumentChecks.push_back (std::make_unique<ArgTypeList> (*function.parameterScope));
    // The vector holds pointers, so this reference survives when a nested call makes the vector
    // grow.
    auto& checks = *argumentChecks.back();
    checks.autotype = function.autotype;

    // The object of a method call is the first argument, so it is pushed and checked before the
    // written ones.
    if (pushObject)
        pushObject (checks);

    if (arguments != nullptr)
        visit (arguments);

    // Both counts are copied out because pop_back destroys the list they come from.
    const int given = checks.nextArgument;
    const int required = checks.arguments.size();
    argumentChecks.pop_back();

    if (given < required)
    {
        if (arguments == nullptr && ! pushObject)
            SemanticError ("The function '" + function.name + "' requires " + juce::String (required) + " argument(s)", nameToken);

        SemanticError ("Not enough actual arguments", nameToken);
    }

    if (function.isExternal)
        code.emit (op::CallExternalFunction, { function.functionAddress });
    else
        code.emit (op::CallInternalFunction, { function.functionAddress });

    return &function;
}

antlrcpp::Any KSCodeGenerator::visitRegularFunctionCall (Parser::RegularFunctionCallContext* ctx)
{
    auto* identifier = ctx->Identifier()->getSymbol();
    const auto name = textOf (identifier);
    auto* function = lookup (name);

    if (function == nullptr)
        SemanticError ("Unknown identifer: " + name, identifier);

    if (function->kind != SK_Function)
        SemanticError ("Identifier is not a function: " + name, identifier);

    return compileCall (*function, ctx->actualParameterList(), identifier, {});
}

// Compiles a method call as an ordinary call with the object put in front: obj.move(2) is checked
// and pushed like move(obj, 2).
antlrcpp::Any KSCodeGenerator::visitMethodCall (Parser::MethodCallContext* ctx)
{
    const auto methodName = textOf (ctx->methodName);
    auto* function = lookup (methodName);

    if (function == nullptr)
        SemanticError ("Unknown identifer: " + methodName, ctx->getStart());

    if (function->kind != SK_Function)
        SemanticError ("Identifier is not a method: " + methodName, ctx->methodName);

    auto pushObject = [this, ctx] (ArgTypeList&)
    {
        const auto objectName = textOf (ctx->objectName);
        auto* object = lookup (objectName);

        if (object == nullptr)
            SemanticError ("Object not defined: " + objectName, ctx->objectName);

        // Only a variable has storage to push; a function or type name has none.
        if (object->kind != SK_Variable)
            SemanticError ("Wrong kind of identifier: " + objectName, ctx->objectName);

        emitVariableAddress (*object);
        code.EmitDereference (object->type);
        // Matches the object against the first parameter. This works because compileCall has
        // already put the argument list in place when it runs this function.
        checkArgument (*object, ctx->objectName);
    };

    return compileCall (*function, ctx->actualParameterList(), ctx->methodName, pushObject);
}

antlrcpp::Any KSCodeGenerator::visitWriteFunctionCall (Parser::WriteFunctionCallContext* ctx)
{
    SemanticError ("Write is not supported: use a built-in function to print", ctx->getStart());
}

// Compares one argument with the next unmatched parameter of the innermost call. The argument's
// value must already be pushed and nothing pushed after it, since a conversion may be emitted
// here.
void KSCodeGenerator::checkArgument (SymbolInfo& argument, const antlr4::Token* position)
{
    if (argumentChecks.empty())
        SemanticError ("Argument outside a call", position);

    auto& checks = *argumentChecks.back();

    if (checks.nextArgument >= checks.arguments.size())
        SemanticError ("Too many actual parameters", position);

    auto& parameter = *checks.arguments.getUnchecked (checks.nextArgument);

    if (parameter.type != argument.type)
    {
        // By-reference parameters are refused before any conversion is considered, so they accept
        // only an exact type match.
        if (parameter.byReference)
            SemanticError ("Types must be identical for call-by-ref", position);

        // An integer passed for a double is always sent for conversion. Other pairs, such as a
        // double for an integer, get that far only when the function is marked autotype;
        // CoerceToType then decides.
        if ((parameter.type == ST_Double && argument.type == ST_Integer) || checks.autotype)
            CoerceToType (parameter, argument.type, position);
        else
            SemanticError ("Argument type mismatch", position);
    }

    ++checks.nextArgument;
}

antlrcpp::Any KSCodeGenerator::visitActualParameter (Parser::ActualParameterContext* ctx)
{
    auto* expression = ctx->expression();
    // Compiled before the check, so that a nested call has removed its own list and the enclosing
    // call's list is on top again.
    auto& argument = valueOf (expression, ctx->getStart());
    checkArgument (argument, ctx->getStart());
    return &argument;
}

// Statements discard nothing from the stack, so only functions of type ST_Void may be called as
// one. The symbol passed in is the function itself, as returned by compileCall.
void KSCodeGenerator::rejectValueLeftOnStack (const SymbolInfo& function, const antlr4::Token* position)
{
    if (function.type != ST_Void)
        SemanticError ("No assignment found for function that returns a value", position);
}

antlrcpp::Any KSCodeGenerator::visitProcedureCall (Parser::ProcedureCallContext* ctx)
{
    rejectValueLeftOnStack (valueOf (ctx->functionCall(), ctx->getStart()), ctx->getStart());
    return {};
}

antlrcpp::Any KSCodeGenerator::visitStatement (Parser::StatementContext* ctx)
{
    // A method call standing as a statement would leave a returned value on the stack, under
    // whatever the enclosing code pushes next: refuse it as the plain call form does.
    if (auto* methodCall = ctx->methodCall())
    {
        rejectValueLeftOnStack (valueOf (methodCall, ctx->getStart()), ctx->getStart());
        return {};
    }

    return visitChildren (ctx);
}

} // namespace vux::script
