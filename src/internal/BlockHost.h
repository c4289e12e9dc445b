#pragma once

namespace vux
{

class OSCAddressHandler;
class RuntimeEngine;

/** What a built-in block asks of the rackspace it sits in: the script engine whose callbacks
    it serves and the table its own OSC addresses go into. The rackspace implements it and
    hands itself to every built-in block it adds (InternalPlugin::setRackSpace), so that the
    blocks never reach up into the document. Message thread. */
class BlockHost
{
public:
    virtual ~BlockHost() = default;

    virtual RuntimeEngine& getScriptEngine() const noexcept = 0;
    virtual OSCAddressHandler& getOSCAddresses() noexcept = 0;
};

} // namespace vux
