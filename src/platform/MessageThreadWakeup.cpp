#include "platform/MessageThreadWakeup.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace vux
{

/** What the message loop's call shares with the wake-up: the counter, closed with the last
    of them, and the function, taken away when the wake-up goes. */
struct MessageThreadWakeup::Core
{
    explicit Core (std::function<void()> onWake)
        : callback (std::move (onWake)), handle (::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
    }

    ~Core()
    {
        if (handle >= 0)
            ::close (handle);
    }

    std::function<void()> callback;
    const int handle;

    JUCE_DECLARE_NON_COPYABLE (Core)
};

MessageThreadWakeup::MessageThreadWakeup (std::function<void()> onWake)
    : core (std::make_shared<Core> (std::move (onWake)))
{
    if (core->handle < 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (core->handle, [shared = core] (int fd)
    {
        std::uint64_t count = 0;

        // A copy: the function may destroy its wake-up, which takes the function away.
        if (::read (fd, &count, sizeof (count)) == (ssize_t) sizeof (count))
            if (const auto callback = shared->callback)
                callback();
    });
}

MessageThreadWakeup::~MessageThreadWakeup()
{
    core->callback = nullptr;

    if (core->handle >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (core->handle);
}

void MessageThreadWakeup::wake() noexcept
{
    if (core->handle < 0)
        return;

    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (core->handle, &one, sizeof (one));
}

} // namespace vux
