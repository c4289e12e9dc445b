#pragma once

// The JACK server runs its clients' process callbacks one after another, ordered by its own
// semaphores, which ThreadSanitizer cannot see (the library is not built with it). The port
// buffers that one client fills and another reads are handed between them by the server, so
// a thread sanitizer's build leaves the accesses to them unchecked while this is in scope:
// the reads, the writes, or both.
#if defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define VUX_JACK_BUFFERS_ORDERED_BY_SERVER 1
extern "C" void AnnotateIgnoreReadsBegin (const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd (const char* file, int line);
extern "C" void AnnotateIgnoreWritesBegin (const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd (const char* file, int line);
 #endif
#endif

namespace vux
{

class JackServerOrderedBuffers
{
public:
    enum class Access
    {
        reads,
        writes,
        readsAndWrites
    };

#if VUX_JACK_BUFFERS_ORDERED_BY_SERVER
    explicit JackServerOrderedBuffers (Access accessToIgnore) : access (accessToIgnore)
    {
        if (access != Access::writes)
            AnnotateIgnoreReadsBegin (__FILE__, __LINE__);

        if (access != Access::reads)
            AnnotateIgnoreWritesBegin (__FILE__, __LINE__);
    }

    ~JackServerOrderedBuffers()
    {
        if (access != Access::reads)
            AnnotateIgnoreWritesEnd (__FILE__, __LINE__);

        if (access != Access::writes)
            AnnotateIgnoreReadsEnd (__FILE__, __LINE__);
    }

private:
    const Access access;
#else
    explicit JackServerOrderedBuffers (Access) noexcept {}
#endif

public:
    JackServerOrderedBuffers (const JackServerOrderedBuffers&) = delete;
    JackServerOrderedBuffers& operator= (const JackServerOrderedBuffers&) = delete;
};

} // namespace vux
