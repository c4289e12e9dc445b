#pragma once

namespace vux
{

/** The shared memory segments this process made for its window images.

    The class library shares each window's image with the X server through a System V shared
    memory segment, which it marks for removal only when the image is destroyed. A program
    that ends without tearing its windows down (the quit path does, so that no plug-in runs
    on its way out) would leave every such segment behind until the machine restarts, a few
    megabytes a window each time, until the system has none left to give.
*/
class SharedImageSegments
{
public:
    /** Marks every segment this process made for removal; each goes once the last process
        attached to it (this one, the X server) lets go. Returns how many were marked. Call it
        only when the process is about to end: its windows can no longer share images. */
    static int releaseAllOfThisProcess() noexcept;

    /** Marks every segment that the given process made for removal and returns how many.
        For a process that has ended (killed, say, so that it could not do so itself): the
        system may give its number to a new process, which would then count them as its own.
    */
    static int releaseAllOfProcess (int processId) noexcept;

    /** How many segments that this process made still exist (marked ones included until
        they go). */
    static int countOfProcess (int processId) noexcept;
};

} // namespace vux
