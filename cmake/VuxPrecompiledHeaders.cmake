# Precompiled headers. Almost all of a source file's compile time is JUCE's module headers,
# so every target with more than a handful of sources gets them (and the standard library)
# precompiled once. Test and benchmark programs add their framework's header to their own.

set(VUX_PRECOMPILED_HEADERS
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h>
    <juce_gui_extra/juce_gui_extra.h>
    <juce_audio_basics/juce_audio_basics.h>
    <juce_audio_devices/juce_audio_devices.h>
    <juce_audio_processors/juce_audio_processors.h>
    <juce_audio_utils/juce_audio_utils.h>
    <algorithm> <array> <atomic> <cmath> <cstdint> <cstdlib> <cstring> <deque>
    <functional> <map> <memory> <mutex> <optional> <set> <string> <thread>
    <unordered_map> <vector>)

# The project's own headers are never precompiled: a file must still include what it uses,
# which a build configured with -DVUX_PRECOMPILE_HEADERS=OFF checks.
function(vux_precompile_headers target)
    if(NOT VUX_PRECOMPILE_HEADERS)
        return()
    endif()
    target_precompile_headers(${target} PRIVATE ${VUX_PRECOMPILED_HEADERS} ${ARGN})
endfunction()

# Batches of sources compiled as one file. Each of our files spends seconds loading the
# precompiled JUCE headers and writing debug information for the JUCE types it touches
# before any of its own code: a batch pays that once. Files with flags of their own are
# compiled alone, as CMake does for any source with its own options.
set(VUX_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch of a unity build")

#
# A batch is one translation unit, so two files of a batch must not both define a name of
# their own (in an anonymous namespace or static) with the same spelling. A file that does
# is named after the target: it is compiled alone.
function(vux_unity_build target)
    if(NOT VUX_UNITY_BUILD)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ALONE")
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ON
        UNITY_BUILD_BATCH_SIZE ${VUX_UNITY_BATCH_SIZE})
    if(arg_ALONE)
        set_source_files_properties(${arg_ALONE} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
endfunction()
