#include "osc/OSCAddressHandler.h"

#include <shared_mutex>
#include <unordered_set>

namespace vux
{

namespace
{
// One lock for every table of every handler: the receive thread holds it shared for the
// dispatch of one message, the message thread exclusively for a change. Changes are rare
// and short, and a dispatch never waits for the message thread, so neither side waits long.
std::shared_mutex& tableLock()
{
    static std::shared_mutex lock;
    return lock;
}

// The handlers that exist and are open; guarded by tableLock().
std::unordered_set<const OSCAddressHandler*>& openHandlers()
{
    static std::unordered_set<const OSCAddressHandler*> handlers;
    return handlers;
}

// Dispatch sections held by this thread: a change made inside one would wait for itself.
thread_local int dispatchDepth = 0;

class ScopedChange
{
public:
    ScopedChange()
    {
        // A receive-thread handler never changes tables; one that did would deadlock here.
        jassert (dispatchDepth == 0);
        tableLock().lock();
    }

    ~ScopedChange() { tableLock().unlock(); }

private:
    JUCE_DECLARE_NON_COPYABLE (ScopedChange)
};

// Inside a dispatch section the lock is held already (a handler asking for a handler).
class ScopedRead
{
public:
    ScopedRead() : locks (dispatchDepth == 0)
    {
        if (locks)
            tableLock().lock_shared();
    }

    ~ScopedRead()
    {
        if (locks)
            tableLock().unlock_shared();
    }

private:
    const bool locks;

    JUCE_DECLARE_NON_COPYABLE (ScopedRead)
};
} // namespace

//==============================================================================
OSCAddressHandler::ScopedDispatch::ScopedDispatch()
{
    tableLock().lock_shared();
    ++dispatchDepth;
}

OSCAddressHandler::ScopedDispatch::~ScopedDispatch()
{
    --dispatchDepth;
    tableLock().unlock_shared();
}

bool OSCAddressHandler::isOpen (const OSCAddressHandler* handler)
{
    return handler != nullptr && openHandlers().count (handler) > 0;
}

//==============================================================================
OSCAddressHandler::OSCAddressHandler()
{
    const ScopedChange change;
    openHandlers().insert (this);
}

OSCAddressHandler::~OSCAddressHandler()
{
    closeOSCHandlers();
}

void OSCAddressHandler::closeOSCHandlers()
{
    // Taking the lock waits for a dispatch that may be running one of these handlers.
    Map oldRealtime, oldMessageThread;

    {
        const ScopedChange change;
        openHandlers().erase (this);
        open = false;
        oldRealtime.swap (realtime);
        oldMessageThread.swap (messageThread);
    }

    // The handlers die outside the lock: their captures may own things that lock too.
}

//==============================================================================
void OSCAddressHandler::store (Table table, const juce::String& address, Handler handler, int owner)
{
    Handler replaced;

    {
        const ScopedChange change;

        if (! open)
            return;

        auto& slot = map (table)[address];
        auto& entry = owner >= 0 ? slot.script : slot.own;
        replaced = std::move (entry.handler);
        entry.handler = std::move (handler);
        entry.owner = owner;
    }
}

void OSCAddressHandler::addRealtimeHandler (const juce::String& address, Handler handler, int owner)
{
    store (realtimeHandlers, address, std::move (handler), owner);
}

void OSCAddressHandler::addHandler (const juce::String& address, Handler handler)
{
    store (messageThreadHandlers, address, std::move (handler), -1);
}

OSCAddressHandler::Handler OSCAddressHandler::findRealtimeHandler (const juce::String& address) const
{
    const ScopedRead read;
    const auto found = realtime.find (address);
    return found != realtime.end() ? found->second.inForce().handler : Handler();
}

OSCAddressHandler::Handler OSCAddressHandler::findHandler (const juce::String& address) const
{
    const ScopedRead read;
    const auto found = messageThread.find (address);
    return found != messageThread.end() ? found->second.inForce().handler : Handler();
}

bool OSCAddressHandler::removeOneHandlerOwnedBy (Table table, int owner)
{
    Handler removed;
    const ScopedChange change;
    auto& entries = map (table);

    for (auto it = entries.begin(); it != entries.end(); ++it)
    {
        auto& slot = it->second;
        auto& entry = owner >= 0 ? slot.script : slot.own;

        if (entry.handler == nullptr || entry.owner != owner)
            continue;

        removed = std::move (entry.handler);
        entry = {};

        if (slot.isEmpty())
            entries.erase (it);

        return true;
    }

    return false;
}

void OSCAddressHandler::removeHandlersStartingWith (const juce::String& prefix)
{
    std::vector<Handler> removed;
    const ScopedChange change;

    for (auto table : { realtimeHandlers, messageThreadHandlers })
    {
        auto& entries = map (table);

        for (auto it = entries.begin(); it != entries.end();)
        {
            auto& slot = it->second;

            if (it->first.startsWith (prefix) && slot.own.handler != nullptr)
            {
                removed.push_back (std::move (slot.own.handler));
                slot.own = {};
            }

            it = slot.isEmpty() ? entries.erase (it) : std::next (it);
        }
    }
}

bool OSCAddressHandler::hasAddressStartingWith (const juce::String& prefix) const
{
    const ScopedRead read;

    for (const auto* entries : { &realtime, &messageThread })
        for (const auto& entry : *entries)
            if (entry.first.startsWith (prefix))
                return true;

    return false;
}

juce::StringArray OSCAddressHandler::getAddresses (Table table) const
{
    juce::StringArray addresses;

    {
        const ScopedRead read;

        for (const auto& entry : map (table))
            addresses.add (entry.first);
    }

    addresses.sort (false);
    return addresses;
}

int OSCAddressHandler::getOwnerOf (Table table, const juce::String& address) const
{
    const ScopedRead read;
    const auto& entries = map (table);
    const auto found = entries.find (address);
    return found != entries.end() ? found->second.inForce().owner : -2;
}

//==============================================================================
bool OSCAddressHandler::callRealtimeHandler (const juce::String& address, const juce::OSCMessage& message) const
{
    jassert (dispatchDepth > 0);
    const auto found = realtime.find (address);

    if (found == realtime.end())
        return false;

    found->second.inForce().handler (message);
    return true;
}

bool OSCAddressHandler::hasHandler (const juce::String& address) const
{
    jassert (dispatchDepth > 0);
    return messageThread.count (address) > 0;
}

} // namespace vux
