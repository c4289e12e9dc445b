# Instrumented builds. scripts/test --sanitize and --tsan configure their own build folders
# with these; a plain build leaves both empty.
#
#   VUX_SANITIZE      sanitizers for every target, JUCE included ("address,undefined",
#                     "thread"): a report ends the process, so a test that triggers one fails.
#   VUX_BUILD_FUZZ    adds libFuzzer's coverage to every target and builds the fuzz targets
#                     in fuzz/ (clang only). The same folder runs the sanitized suite, so one
#                     instrumented build serves both.

set(VUX_SANITIZE "" CACHE STRING "Sanitizers for every target (for example address,undefined or thread)")
option(VUX_BUILD_FUZZ "Build the libFuzzer targets in fuzz/ (needs clang)" OFF)

if(VUX_SANITIZE)
    add_compile_options(-fsanitize=${VUX_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VUX_SANITIZE})

    if(VUX_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()

if(VUX_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz targets need clang: configure with CC=clang CXX=clang++")
    endif()

    add_compile_options(-fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=fuzzer-no-link)
endif()
