#pragma once

// The JACK server runs its clients' process callbacks one after another, ordered by its own
// semaphores, which ThreadSanitizer cannot see (the library is not built with it). The port
// buffers a test client fills and reads are handed between the clients by the server, so
// its accesses to them are not checked while one of these is in scope.
#if defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define VUX_JACK_BUFFERS_ORDERED_BY_SERVER 1
extern "C" void AnnotateIgnoreReadsBegin (const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd (const char* file, int line);
extern "C" void AnnotateIgnoreWritesBegin (const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd (const char* file, int line);
 #endif
#endif

namespace vux::test
{

struct ServerOrderedBuffers
{
#if VUX_JACK_BUFFERS_ORDERED_BY_SERVER
    ServerOrderedBuffers()  { AnnotateIgnoreReadsBegin (__FILE__, __LINE__); AnnotateIgnoreWritesBegin (__FILE__, __LINE__); }
    ~ServerOrderedBuffers() { AnnotateIgnoreWritesEnd (__FILE__, __LINE__); AnnotateIgnoreReadsEnd (__FILE__, __LINE__); }
#endif
};

} // namespace vux::test
