#include "platform/MessageThreadWakeup.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace vux
{

MessageThreadWakeup::MessageThreadWakeup (std::function<void()> onWake)
    : callback (std::move (onWake)),
      handle (::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (handle < 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (handle, [this] (int fd)
    {
        std::uint64_t count = 0;

        if (::read (fd, &count, sizeof (count)) == (ssize_t) sizeof (count) && callback)
            callback();
    });
}

MessageThreadWakeup::~MessageThreadWakeup()
{
    if (handle < 0)
        return;

    juce::LinuxEventLoop::unregisterFdCallback (handle);
    ::close (handle);
}

void MessageThreadWakeup::wake() noexcept
{
    if (handle < 0)
        return;

    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (handle, &one, sizeof (one));
}

} // namespace vux
