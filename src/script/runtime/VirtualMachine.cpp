/*
 * Manages the storage of a script program: its byte buffer, entry names and string constants.
 * Reset drops the old program and sets up a blank buffer, after which entries and constants can be
 * added and looked up. The dump functions turn that state into readable text.
 */
#include "script/runtime/VirtualMachine.h"

#include <cstring>
#include <iostream>

namespace vux
{

VirtualMachine::VirtualMachine() = default;

VirtualMachine::~VirtualMachine()
{
    freeProgram();
}

void VirtualMachine::freeProgram()
{
    memory.free();
    memorySize = 0;
    stringConstants.clear();
    functionAddresses.clear();
}

void VirtualMachine::Reset (int size)
{
    freeProgram();
    memorySize = juce::jmax (0, size);

    // A size of zero or less leaves no buffer. Otherwise the 0xFF fill makes an unwritten 32-bit
    // integer read as -1.
    if (memorySize > 0)
    {
        memory.malloc (static_cast<size_t> (memorySize));
        std::memset (memory.get(), 0xFF, static_cast<size_t> (memorySize));
    }

    ip = 0;
}

bool VirtualMachine::GetFunctionAddress (const juce::String& name, int& address) const
{
    address = -1;

    // The map returns 0 for an unknown name, which would look like a real address, so presence is
    // tested first.
    if (! functionAddresses.contains (name))
        return false;

    address = functionAddresses[name];
    return true;
}

juce::StringArray VirtualMachine::GetFunctionNamesStartingWith (const juce::String& prefix) const
{
    juce::StringArray names;

    for (juce::HashMap<juce::String, int>::Iterator i (functionAddresses); i.next();)
        if (i.getKey().startsWith (prefix))
            names.add (i.getKey());

    return names;
}

const VXSRTString* VirtualMachine::getStringConstant (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumStringConstants()) ? stringConstants[(size_t) index].get() : nullptr;
}

void VirtualMachine::addStringConstant (const juce::String& text)
{
    // A constant's index is its order of adding, starting at 0.
    stringConstants.emplace_back (VXSRTString::create (text));
}

juce::String VirtualMachine::getDumpText() const
{
    juce::String text;
    text << "\n" << "\nGlobal variable space: " << globalVariableSpace << "\n"
         << "IP: " << ip << "\n"
         << "\nFunction address list\n";

    for (juce::HashMap<juce::String, int>::Iterator i (functionAddresses); i.next();)
        text << "   " << i.getKey() << ": " << i.getValue() << "\n";

    text << "\nString constant pool\n";

    for (size_t j = 0; j < stringConstants.size(); ++j)
        text << "Index " << (int) j << "  " << stringConstants[j]->text << "\n";

    return text;
}

void VirtualMachine::Dump() const
{
    // getDumpText is virtual, so a derived machine's text is what gets printed.
    std::cout << getDumpText() << std::flush;
}

} // namespace vux
