#pragma once

#include "script/runtime/VXSRTString.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vux
{

/** Releases a pooled script object through its own class (used by owning containers). */
struct ScriptObjectReleaser
{
    void operator() (VXSRTBaseObject* object) const noexcept { VXSRTBaseObject::release (object); }
};

using StringConstantRef = std::unique_ptr<VXSRTString, ScriptObjectReleaser>;

/** The byte-addressed memory of a script program: one buffer holding the code area, the global
    area and the stack area, the register IP, the entry-name table and the string constants. */
class VirtualMachine
{
public:
    /** Bytes of the stack area that follows the code and global areas. */
    static constexpr int stackAreaBytes = 10000;

    VirtualMachine();
    virtual ~VirtualMachine();

    /** Frees the buffer and the constants, clears the entry names, allocates a buffer of the given
        size with every byte 0xFF and sets IP to 0. */
    void Reset (int size);

    /** Sets address to the entry's code address and returns true, or -1 and false. */
    bool GetFunctionAddress (const juce::String& name, int& address) const;

    /** Every entry name that starts with the prefix (case-sensitive). */
    juce::StringArray GetFunctionNamesStartingWith (const juce::String& prefix) const;

    /** Writes the machine's state to standard output. */
    virtual void Dump() const;

    /** The text that Dump writes. */
    virtual juce::String getDumpText() const;

    int getMemorySize() const noexcept { return memorySize; }
    const uint8_t* getMemory() const noexcept { return memory.get(); }
    uint8_t* getMemory() noexcept { return memory.get(); }

    int getIP() const noexcept { return ip; }
    int getGlobalVariableSpace() const noexcept { return globalVariableSpace; }
    int getNumStringConstants() const noexcept { return static_cast<int> (stringConstants.size()); }
    const VXSRTString* getStringConstant (int index) const noexcept;

    void setFunctionAddress (const juce::String& name, int address) { functionAddresses.set (name, address); }
    void addStringConstant (const juce::String& text);

protected:
    /** Frees the buffer and the constants and clears the entry names. */
    void freeProgram();

    juce::HeapBlock<uint8_t> memory;
    int memorySize = 0;
    int ip = 0;
    int globalVariableSpace = 0;
    juce::HashMap<juce::String, int> functionAddresses { 101 };
    std::vector<StringConstantRef> stringConstants;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualMachine)
};

} // namespace vux
