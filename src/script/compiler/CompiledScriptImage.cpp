/*
 * Turns a ScriptProgram into an XML tree and checks such a tree while turning it back. Reading
 * starts with the version and the two sizes, because the code size then bounds the entry addresses
 * and the code buffer. Entries, byte code and function names follow, and the first of them to fail
 * empties the program and rejects the image. String constants come last, since their faults are
 * only reported.
 */
#include "script/compiler/CompiledScriptImage.h"

#include "app/Utf8Text.h"

#include <cstring>
#include <iostream>
#include <limits>
#include <map>

namespace vux::script
{

namespace
{
    void report (const juce::String& line)
    {
        std::cout << line << "\n" << std::flush;
    }

    /** A number attribute: leading blanks skipped, a sign allowed, reading stops at the first
        other character; no digits or no attribute read as 0. Saturates instead of overflowing,
        so a number too large for 32 bits stays too large for every range test. */
    int64_t readNumber (const juce::XmlElement& element, const char* attribute)
    {
        const auto text = element.getStringAttribute (attribute);
        auto p = text.getCharPointer();

        while (p.isWhitespace())
            ++p;

        bool negative = false;

        if (*p == '-' || *p == '+')
            negative = (p.getAndAdvance() == '-');

        // The cap of 2^40 is far above any 32-bit value, yet ten times it still fits 64 bits, so
        // the next digit cannot overflow. "99999999999999" therefore reads as 1099511627776.
        int64_t value = 0;
        constexpr int64_t limit = int64_t (1) << 40;

        while (p.isDigit())
            value = std::min (limit, value * 10 + (p.getAndAdvance() - '0'));

        return negative ? -value : value;
    }

    // The byte count leaves out the terminating zero, so the decoded data is exactly the text.
    juce::String base64OfUtf8 (const juce::String& text)
    {
        return juce::Base64::toBase64 (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    /** The declared byte count of a memory-block text ("<count>.<bits>"), or -1 when the text
        does not start that way. */
    int64_t declaredByteCount (const juce::String& text)
    {
        const int dot = text.indexOfChar ('.');

        // One to ten digits must stand before the dot, which keeps the number well within 64 bits.
        // "12.abc" gives 12, while ".abc" and "x2.abc" give -1.
        if (dot <= 0 || dot > 10 || ! text.substring (0, dot).containsOnly ("0123456789"))
            return -1;

        return text.substring (0, dot).getLargeIntValue();
    }

    // A missing list is accepted and leaves the program without entries. Each address must lie
    // below codeSize, so with a code size of 0 no entry can pass.
    bool readEntries (const juce::XmlElement& root, int codeSize, ScriptProgram& program, juce::String& rejection)
    {
        auto* list = root.getChildByName ("SystemCallbackFunctionList");

        if (list == nullptr)
            return true;

        std::map<juce::String, int> entries;

        for (auto* entry : list->getChildWithTagNameIterator ("CallbackFunction"))
        {
            const auto address = readNumber (*entry, "Address");
            const auto name = entry->getStringAttribute ("Name");

            if (address < 0 || address >= codeSize)
            {
                rejection = "Entry '" + name + "' lies outside the code: " + juce::String (address);
                return false;
            }

            // A repeated name keeps its last address, and the map hands the entries on sorted by
            // name rather than in file order.
            entries[name] = static_cast<int> (address);
        }

        for (const auto& [name, address] : entries)
            program.entries.push_back ({ name, address });

        return true;
    }

    // The result always holds codeSize bytes on success, whatever length the text decodes to.
    // Without a ByteCode element those bytes all stay 0xFF.
    bool readByteCode (const juce::XmlElement& root, int codeSize, ScriptProgram& program, juce::String& rejection)
    {
        program.code.assign ((size_t) codeSize, 0xFF);
        auto* element = root.getChildByName ("ByteCode");

        if (element == nullptr)
            return true;

        const auto text = element->getAllSubText().trim();
        // Each encoded character carries six bits, hence the factor 3 / 4 in the limit; the 3 is
        // slack for rounding. A text of 20 characters admits a count of at most 18.
        const auto count = declaredByteCount (text);

        // The count must fit the text that follows it, so that a forged count cannot make the
        // decoder reserve memory the text could never fill.
        if (count < 0 || count > (int64_t) text.length() * 3 / 4 + 3)
        {
            rejection = "The byte code of the compiled script is damaged";
            return false;
        }

        juce::MemoryBlock bytes;

        // This is the MemoryBlock's own encoding with a leading count, not the standard Base64
        // used for the string constants; it must stay paired with toBase64Encoding in write.
        if (! bytes.fromBase64Encoding (text))
        {
            rejection = "The byte code of the compiled script is damaged";
            return false;
        }

        // The declared code size wins over the decoded length: surplus bytes are dropped and a
        // shortfall stays zero. With a CodeSize of 12 and 8 decoded bytes, the last 4 bytes are 0.
        const auto copied = std::min ((size_t) codeSize, bytes.getSize());
        std::fill (program.code.begin(), program.code.end(), (uint8_t) 0);

        if (copied > 0)
            std::memcpy (program.code.data(), bytes.getData(), copied);

        return true;
    }

    // Code refers to constants by position, so a constant is appended only while the list has no
    // gap. If index 1 of 4 is damaged, only constant 0 is kept; 2 and 3 are reported, because
    // appending them would give them the wrong indexes.
    void readStringConstants (const juce::XmlElement& root, ScriptProgram& program)
    {
        auto* pool = root.getChildByName ("StringConstantsPool");

        if (pool == nullptr)
            return;

        // The first child for each "Index" text, found once instead of once per index.
        std::map<juce::String, const juce::XmlElement*> byIndex;

        // For a repeated index emplace keeps the first child. Keys are compared as text, so "01"
        // does not serve as index 1.
        for (auto* child : pool->getChildIterator())
            if (child->hasAttribute ("Index"))
                byIndex.emplace (child->getStringAttribute ("Index"), child);

        const int numChildren = pool->getNumChildElements();

        for (int i = 0; i < numChildren; ++i)
        {
            const auto found = byIndex.find (juce::String (i));

            if (found == byIndex.end())
            {
                report ("Got a null object when asking for index " + juce::String (i));
                continue;
            }

            juce::MemoryOutputStream bytes;

            if (! juce::Base64::convertFromBase64 (bytes, found->second->getAllSubText().trim()))
            {
                report ("Couldn't convert B64 data at index " + juce::String (i));
                continue;
            }

            // The size equals i only if every earlier constant was added, which makes this the
            // test for a gap.
            if (program.stringConstants.size() != i)
            {
                report ("String constant not found for index " + juce::String (i));
                continue;
            }

            program.stringConstants.add (Utf8Text::toString (static_cast<const char*> (bytes.getData()), bytes.getDataSize()));
        }
    }

    // With n children, every index must lie in 0 to n - 1 and occur once, so acceptance means that
    // each slot has been filled. Indexes 2, 0, 1 pass in that order; 0, 1, 1 fail. The list's
    // "Size" attribute is not consulted.
    bool readExternalFunctions (const juce::XmlElement& root, ScriptProgram& program, juce::String& rejection)
    {
        auto* list = root.getChildByName ("VuxstageFunctionList");

        if (list == nullptr)
            return true;

        const int n = list->getNumChildElements();
        juce::StringArray names;
        names.ensureStorageAllocated (n);

        // StringArray::set appends when the index is past the end, so every slot must exist before
        // names arrive out of order.
        for (int i = 0; i < n; ++i)
            names.add ({});

        std::vector<bool> given ((size_t) n, false);

        for (int i = 0; i < n; ++i)
        {
            auto* function = list->getChildElement (i);
            const auto index = readNumber (*function, "Index");

            // The range tests must come first, as they guard the lookup in given.
            if (index < 0 || index >= n || given[(size_t) index])
            {
                rejection = "Built-in function index out of range: " + juce::String (index);
                return false;
            }

            given[(size_t) index] = true;
            names.set ((int) index, function->getStringAttribute ("Name"));
        }

        program.externalFunctions = names;
        return true;
    }
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> CompiledScriptImage::write (const ScriptProgram& program)
{
    auto root = std::make_unique<juce::XmlElement> ("VXScript");
    root->setAttribute ("Version", currentVersion);
    root->setAttribute ("CodeSize", (int) program.code.size());
    root->setAttribute ("DataSize", program.dataSize);

    auto* entries = root->createNewChildElement ("SystemCallbackFunctionList");

    for (const auto& entry : program.entries)
    {
        auto* e = entries->createNewChildElement ("CallbackFunction");
        e->setAttribute ("Name", entry.name);
        e->setAttribute ("Address", entry.address);
    }

    auto* functions = root->createNewChildElement ("VuxstageFunctionList");
    functions->setAttribute ("Size", program.externalFunctions.size());

    for (int i = 0; i < program.externalFunctions.size(); ++i)
    {
        auto* f = functions->createNewChildElement ("VuxstageFunction");
        f->setAttribute ("Name", program.externalFunctions[i]);
        f->setAttribute ("Index", i);
    }

    // The explicit index is what the reader matches on; it does not rely on the order of the
    // children.
    auto* pool = root->createNewChildElement ("StringConstantsPool");

    for (int i = 0; i < program.stringConstants.size(); ++i)
    {
        auto* s = pool->createNewChildElement ("StringConstant");
        s->setAttribute ("Index", i);
        s->addTextElement (base64OfUtf8 (program.stringConstants[i]));
    }

    // toBase64Encoding writes the byte count, a dot and the data, which is the form
    // declaredByteCount expects.
    juce::MemoryBlock code (program.code.data(), program.code.size());
    root->createNewChildElement ("ByteCode")->addTextElement (code.toBase64Encoding());
    return root;
}

bool CompiledScriptImage::read (const juce::XmlElement* root, ScriptProgram& program, juce::String& rejection)
{
    // Both outputs are cleared first, so nothing from an earlier read survives a rejection.
    program = {};
    rejection = {};

    auto reject = [&rejection] (const juce::String& reason)
    {
        rejection = reason;
        report (reason);
        return false;
    };

    if (root == nullptr || ! root->hasTagName ("VXScript"))
        return reject ("Not a valid compiled script.");

    // A missing version reads as 0 and is therefore refused like any other mismatch.
    const auto version = readNumber (*root, "Version");

    if (version != currentVersion)
        return reject ("Bad script version: " + juce::String (version) + ". Expected " + juce::String (currentVersion));

    const auto codeSize = readNumber (*root, "CodeSize");
    const auto dataSize = readNumber (*root, "DataSize");

    // Each number saturates at 2^40, so the sum cannot overflow. Passing this test also means that
    // both sizes fit an int, which the casts below rely on.
    if (codeSize < 0 || dataSize < 0 || codeSize + dataSize > maxProgramBytes)
        return reject ("The sizes of the compiled script are out of range");

    program.dataSize = (int) dataSize;

    juce::String reason;

    // The || chain stops at the first failure, so reason holds the message of the step that
    // failed.
    if (! readEntries (*root, (int) codeSize, program, reason)
        || ! readByteCode (*root, (int) codeSize, program, reason)
        || ! readExternalFunctions (*root, program, reason))
    {
        // Earlier steps may already have filled entries or code, so the whole program is emptied
        // again.
        program = {};
        return reject (reason);
    }

    readStringConstants (*root, program);
    return true;
}

} // namespace vux::script
