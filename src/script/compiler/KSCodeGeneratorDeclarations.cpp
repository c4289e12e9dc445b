// Program structure and declarations: they enter symbols and emit nothing where they stand.

#include "script/compiler/KSCodeGenerator.h"

#include "script/runtime/Opcode.h"

#include <vector>

namespace vux::script
{

// Enters a script's declarations in the scope tables, with names, kinds, types and addresses; the
// only instruction emitted is the closing Stop, placed after all child nodes have been visited. A
// variable declaration takes its names from visitIdentifierList, its size mark from readArraySize
// and, for arrays, its type from arrayTypeForElement, then adds one symbol per name to the current
// scope. Named object types must be declared before the variables that use them, because the type
// name is looked up as soon as the declaration is reached. The checks rely on SemanticError not
// returning.
antlrcpp::Any KSCodeGenerator::visitProgram (Parser::ProgramContext* ctx)
{
    visitChildren (ctx);
    code.emit (op::Stop);
    return {};
}

// Leaves an SK_Type symbol in the global table. visitDeclaration and visitFormalParameter later
// demand that kind when a type resolves to ST_Dynamic, so a variable or function name cannot stand
// in for a type.
antlrcpp::Any KSCodeGenerator::visitTypeDeclaration (Parser::TypeDeclarationContext* ctx)
{
    if (! scopes.isAtGlobalScope())
        SemanticError ("Type declaration only allowed at global scope", ctx->getStart());

    auto* identifier = ctx->Identifier()->getSymbol();
    const auto name = textOf (identifier);

    if (scopes.global()->Find (name) != nullptr)
        SemanticError ("Identifier already exists: " + name, identifier);

    scopes.global()->Add (name, std::make_unique<SymbolInfo> (name, SK_Type, ST_Dynamic, 0));
    return {};
}

// Only collects the names; the caller creates the symbols. visitDeclaration unpacks the result as
// exactly std::vector<juce::String>, so the two must change together.
antlrcpp::Any KSCodeGenerator::visitIdentifierList (Parser::IdentifierListContext* ctx)
{
    std::vector<juce::String> names;

    for (auto* identifier : ctx->Identifier())
    {
        const auto name = textOf (identifier);

        if (currentScope().Find (name) != nullptr)
            SemanticError ("Identifier '" + name + "' already defined", identifier->getSymbol());

        names.push_back (name);
    }

    return names;
}

// Returns 0 for no array, 1 to 128 for an explicit size and -2 for an array written without a
// size. Callers must therefore test for -2 as well as for positive counts.
int KSCodeGenerator::readArraySize (Parser::OptionalArrayContext* optionalArray)
{
    if (optionalArray == nullptr)
        return 0;

    if (auto* integer = optionalArray->Integer())
    {
        const auto count = readIntegerText (textOf (integer));

        if (count < 1)
            SemanticError ("Array size must be greater than 0", integer->getSymbol());

        if (count > 128)
            SemanticError ("Array too big (current limit is 128", integer->getSymbol());

        // The checks above leave only 1 to 128, so narrowing to int cannot change the value.
        return static_cast<int> (count);
    }

    return optionalArray->Array() != nullptr ? -2 : 0;
}

// The range test depends on the order of the ST_ constants: a type placed between ST_Boolean and
// ST_PluginParameter is accepted as an element type.
int KSCodeGenerator::arrayTypeForElement (int elementType, const antlr4::Token* token)
{
    // Only the element types the runtime has arrays of: named object types, script blocks and
    // arrays of arrays have none.
    if (elementType < ST_Boolean || elementType > ST_PluginParameter)
        SemanticError (juce::String ("The type ") + getTypeName (elementType) + " is not allowed here", token);

    return arrayTypeOf (elementType);
}

antlrcpp::Any KSCodeGenerator::visitDeclaration (Parser::DeclarationContext* ctx)
{
    if (auto* parameter = ctx->pluginParameterDeclaration())
        return visitPluginParameterDeclaration (parameter);

    const auto names = visit (ctx->identifierList()).as<std::vector<juce::String>>();
    const int count = readArraySize (ctx->optionalArray());

    auto* typeRule = ctx->type();
    auto* typeToken = typeRule->getStart();
    const int resolved = ResolveType (typeRule);

    if (resolved == ST_Block || resolved == ST_Generator)
        SemanticError ("Declarations of this type are not allowed", typeToken);

    if (resolved == ST_LFO)
        SemanticError ("LFOs are not yet implemented", typeToken);

    // The element type is tested before it is turned into an array type, so local arrays of these
    // types are refused too. The first test relies on the ST_ constants being in order.
    if (! scopes.isAtGlobalScope() && ((resolved >= ST_MidiInBlock && resolved <= ST_Generator) || resolved == ST_Scriptor))
        SemanticError ("Local declarations of this type are not allowed", typeToken);

    const bool isArray = count > 0 || count == -2;

    if (resolved == ST_AnyArray)
        SemanticError (juce::String ("The type ") + getTypeName (ST_AnyArray) + " is not allowed here", typeToken);

    const int declaredType = isArray ? arrayTypeForElement (resolved, typeToken) : resolved;
    SymbolInfo* objectType = nullptr;

    if (declaredType == ST_Dynamic)
    {
        const auto typeName = textOf (typeRule);
        objectType = lookup (typeName);

        // Only a declared object type can make objects: any other name would make the
        // run time look for a factory that does not exist.
        if (objectType == nullptr || objectType->kind != SK_Type)
            SemanticError ("Type not found: " + typeName, typeToken);
    }

    for (const auto& name : names)
    {
        // visitIdentifierList checked the names before any was added, so it lets a list such as
        // "a, a" through. Here the first "a" is already in the scope when the second is reached.
        if (currentScope().Find (name) != nullptr)
            SemanticError ("Identifier already declared: " + name, typeToken);

        auto* variable = currentScope().Add (name, std::make_unique<SymbolInfo> (name, SK_Variable, declaredType,
                                                                                  declaredType == ST_Dynamic ? 0 : count));
        variable->typeSymbol = objectType;
        currentScope().AllocateAddress (*variable);
    }

    return {};
}

antlrcpp::Any KSCodeGenerator::visitPluginParameterDeclaration (Parser::PluginParameterDeclarationContext* ctx)
{
    if (ownerKind != scriptorOwner)
        SemanticError ("Allowed in scriptor plugin only. Plugin parameter declarations", ctx->getStart());

    auto* nameToken = ctx->parameterName;

    if (! scopes.isAtGlobalScope())
        SemanticError ("Plugin parameters must be declared at global scope", nameToken);

    auto* values = ctx->optionalParameterValues();
    const bool isArray = ctx->Array() != nullptr;

    if (isArray && values != nullptr)
        SemanticError ("You cannot define explicit parameters values in an array declaration", values->getStart());

    if (isArray && ctx->parameterAlias != nullptr)
        SemanticError ("Parameter alias not allowed in array", ctx->parameterAlias);

    const auto name = textOf (nameToken);

    if (currentScope().Find (name) != nullptr)
        SemanticError ("Identifier already declared: " + name, nameToken);

    const int type = isArray ? ST_A_PluginParameter : ST_PluginParameter;
    auto* variable = currentScope().Add (name, std::make_unique<SymbolInfo> (name, SK_Variable, type, isArray ? -2 : 0));
    currentScope().AllocateAddress (*variable);

    // Alias and explicit values were both refused for arrays above, so nothing is left to record.
    if (isArray)
        return {};

    // Reached only for a single ST_PluginParameter; the dereference needs the symbol to have been
    // built with its parameterInfo.
    auto& info = *variable->parameterInfo;
    info.exposedName = ctx->parameterAlias != nullptr ? textOf (ctx->parameterAlias) : name;

    if (values == nullptr)
        return {};

    if (auto* range = values->integerParameterRange())
    {
        // Limits the magnitude before applying the sign, so both the cast and the negation stay
        // within int. For example 3000000000 becomes 2147483647, and with a minus sign
        // -2147483647.
        auto readBound = [] (Parser::IntegerConstantContext* constant)
        {
            const auto magnitude = juce::jlimit<int64_t> (0, std::numeric_limits<int32_t>::max(),
                                                          readIntegerText (textOf (constant->Integer())));
            return static_cast<int> (constant->Minus() != nullptr ? -magnitude : magnitude);
        };

        // Style 1 goes with lowBound and highBound, style 2 below with valueNames. Without
        // explicit values the style is left as the symbol was built.
        info.valueStyle = 1;
        info.lowBound = readBound (range->rangeStart);
        info.highBound = readBound (range->rangeEnd);
    }
    else if (auto* names = values->stringParameterValues())
    {
        info.valueStyle = 2;

        for (auto* constant : names->StringConstant())
        {
            const auto text = textOf (constant);
            // Drops the delimiter at each end of the token, so "Low" in quotes is stored as the
            // three letters Low.
            info.valueNames.add (text.substring (1, text.length() - 1));
        }
    }

    return {};
}

} // namespace vux::script
