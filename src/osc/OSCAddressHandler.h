#pragma once

#include <juce_osc/juce_osc.h>

#include <functional>
#include <unordered_map>

namespace vux
{

/** An owner of OSC addresses: two tables from an address to the code that handles it, one
    served on the OSC receive thread and one on the message thread.

    Addresses are plain text compared exactly and case-sensitively; an incoming address is
    never read as a pattern, nor is a key. Each table holds at most one entry per address,
    with one exception: a script's entry (an owner id of 0 or more) is laid over the entry
    of the rackspace, widget or block under the same address instead of replacing it, so
    that removing the script's group gives the address back to what it shadowed.

    Tables change on the message thread only. The receive thread reads them, and runs their
    handlers, inside a dispatch section (ScopedDispatch): every change, and the closing of
    a handler that is being deleted, waits for a running section to end, so the receive
    thread never reads a table being changed nor runs a handler whose target is going.
    Receive-thread handlers must therefore never wait for the message thread.
*/
class OSCAddressHandler
{
public:
    using Handler = std::function<void (const juce::OSCMessage&)>;

    enum Table
    {
        realtimeHandlers,
        messageThreadHandlers
    };

    /** One registered handler and the group it belongs to (-1: none). */
    struct HandlerEntry
    {
        Handler handler;
        int owner = -1;
    };

    OSCAddressHandler();
    virtual ~OSCAddressHandler();

    //==============================================================================
    /** Registers a receive-thread handler. An owner of -1 replaces the address's entry;
        any other owner lays a script entry over it (replacing an earlier script entry). */
    void addRealtimeHandler (const juce::String& address, Handler handler, int owner);

    /** Registers a message-thread handler with owner -1, replacing the address's entry. */
    void addHandler (const juce::String& address, Handler handler);

    /** Copies of the handler in force for the address, or an empty function. */
    virtual Handler findRealtimeHandler (const juce::String& address) const;
    virtual Handler findHandler (const juce::String& address) const;

    /** Removes the first entry of the table (in table order) that belongs to the owner;
        false when there was none. Callers loop until it returns false. */
    bool removeOneHandlerOwnedBy (Table table, int owner);

    /** Removes the entries of both tables whose address begins with the prefix and that
        belong to no group (owner -1); script entries under the prefix stay. */
    void removeHandlersStartingWith (const juce::String& prefix);

    /** True when an address of either table, of any owner, begins with the prefix. */
    bool hasAddressStartingWith (const juce::String& prefix) const;

    /** The addresses of a table that have a handler in force, sorted. */
    juce::StringArray getAddresses (Table table) const;

    /** The owner of the entry in force for the address, or -2 when there is none. */
    int getOwnerOf (Table table, const juce::String& address) const;

    //==============================================================================
    /** A section of the receive thread in which the handlers it reaches stay alive and
        the tables unchanged. Never held while waiting for the message thread. */
    class ScopedDispatch
    {
    public:
        ScopedDispatch();
        ~ScopedDispatch();

    private:
        JUCE_DECLARE_NON_COPYABLE (ScopedDispatch)
    };

    /** Inside a ScopedDispatch: whether the handler is alive and open (a pointer that came
        from a list may name one being destroyed; it is compared, never followed). */
    static bool isOpen (const OSCAddressHandler* handler);

    /** Inside a ScopedDispatch: runs the receive-thread handler of the address in place;
        false when there is none. */
    bool callRealtimeHandler (const juce::String& address, const juce::OSCMessage& message) const;

    /** Inside a ScopedDispatch: true when a message-thread handler exists for the address. */
    bool hasHandler (const juce::String& address) const;

protected:
    /** Empties both tables and takes the handler out of dispatch, waiting for a receive
        thread that is running one of its handlers. Owners call it first in their
        destructor, before anything a handler reaches is taken apart. */
    void closeOSCHandlers();

private:
    struct Slot
    {
        HandlerEntry own;      // owner -1
        HandlerEntry script;   // owner 0 or more, shadowing `own`

        const HandlerEntry& inForce() const noexcept { return script.handler != nullptr ? script : own; }
        bool isEmpty() const noexcept { return own.handler == nullptr && script.handler == nullptr; }
    };

    using Map = std::unordered_map<juce::String, Slot>;

    const Map& map (Table table) const noexcept { return table == realtimeHandlers ? realtime : messageThread; }
    Map& map (Table table) noexcept             { return table == realtimeHandlers ? realtime : messageThread; }
    void store (Table table, const juce::String& address, Handler handler, int owner);

    Map realtime, messageThread;
    bool open = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCAddressHandler)
};

} // namespace vux
