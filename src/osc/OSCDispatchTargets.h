#pragma once

namespace vux
{

class OSCAddressHandler;

/** The address tables the OSC server asks before its own: those of the current rackspace
    and of the global rackspace. The show lives above the server and registers itself
    (OSCServer::setDispatchTargets) once it exists; until then only the server's own table
    answers.

    Both are called inside a dispatch section (OSCAddressHandler::ScopedDispatch), on the
    receive thread and on the message thread; the pointers they return are only compared
    and checked with OSCAddressHandler::isOpen before use.
*/
class OSCDispatchTargets
{
public:
    virtual ~OSCDispatchTargets() = default;

    /** The current rackspace's table, or null. */
    virtual const OSCAddressHandler* getCurrentHandler() const = 0;

    /** The global rackspace's table, or null. */
    virtual const OSCAddressHandler* getGlobalHandler() const = 0;
};

} // namespace vux
