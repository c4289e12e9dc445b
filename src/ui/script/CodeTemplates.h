#pragma once

#include <array>

namespace vux
{

/** One row of the script editor's template table. An item row has a name (its menu text)
    and the text it inserts; a group row has only a group title and closes the run of item
    rows above it into one submenu of that title. */
struct CodeTemplate
{
    const char* group;
    const char* name;
    const char* text;

    bool isGroup() const noexcept { return group[0] != 0; }
};

/** The number of rows, group rows included. A row's menu item id is firstTemplateItemId + its
    index. */
inline constexpr int numCodeTemplates = 47;
inline constexpr int firstTemplateItemId = 0x50000;

/** The templates, control structures, declarations and callback skeletons, and the example
    scripts, in menu order. The texts are kept exactly as users have known them, spelling
    and trailing spaces included; they use "\n" line breaks and angle-bracket placeholders. */
extern const std::array<CodeTemplate, numCodeTemplates> codeTemplates;

} // namespace vux
