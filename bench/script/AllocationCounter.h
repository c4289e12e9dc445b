#pragma once

#include <cstdint>

namespace vux::bench
{

/** Calls of the global operator new in this benchmark program so far (all threads). */
uint64_t getAllocationCount() noexcept;

} // namespace vux::bench
