# Builds JUCE's modules once, as the static library vux_juce, with the project's flags.
# Everything else links this library and includes module headers directly
# (for example <juce_audio_processors/juce_audio_processors.h>).

set(VUX_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_cryptography
    juce_graphics juce_gui_basics juce_gui_extra juce_opengl
    juce_audio_basics juce_audio_devices juce_audio_formats
    juce_audio_processors juce_audio_utils juce_dsp juce_osc)

add_library(vux_juce STATIC)

foreach(module IN LISTS VUX_JUCE_MODULES)
    target_link_libraries(vux_juce PRIVATE juce::${module})
endforeach()

target_link_libraries(vux_juce
    PRIVATE juce::juce_recommended_config_flags juce::juce_recommended_lto_flags
    PUBLIC ${CMAKE_DL_LIBS})
# The link-time step of an optimised build runs its partitions on every core, not one by one.
target_link_options(vux_juce INTERFACE $<$<AND:$<CONFIG:Release>,$<CXX_COMPILER_ID:GNU>>:-flto=auto>)

pkg_check_modules(VUX_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0 gtk+-x11-3.0)
pkg_check_modules(VUX_JACK REQUIRED IMPORTED_TARGET jack)
# Debian's JUCE builds against the system's image, audio-codec and zlib libraries.
pkg_check_modules(VUX_CODECS REQUIRED IMPORTED_TARGET libpng libjpeg flac vorbisenc vorbisfile vorbis ogg zlib)
target_link_libraries(vux_juce PRIVATE PkgConfig::VUX_WEBKIT PUBLIC PkgConfig::VUX_CODECS)
target_include_directories(vux_juce PRIVATE $<TARGET_PROPERTY:PkgConfig::VUX_JACK,INTERFACE_INCLUDE_DIRECTORIES>)

target_compile_definitions(vux_juce PRIVATE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_DARK_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_PLUGINHOST_VST=1
    JUCE_PLUGINHOST_AU=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_WEB_BROWSER=1
    JUCE_USE_CURL=0
    JUCE_APPLICATION_NAME_STRING="Vuxstage"
    JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}"
    DONT_SET_USING_JUCE_NAMESPACE=1)

# The VST2 host interface: Debian's fst-dev headers, found under JUCE's expected path.
target_include_directories(vux_juce PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/cmake/vst2")

# Consumers get JUCE's module folder and the same definitions, but never the module sources.
target_include_directories(vux_juce INTERFACE
    $<TARGET_PROPERTY:vux_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(vux_juce INTERFACE
    $<TARGET_PROPERTY:vux_juce,COMPILE_DEFINITIONS>)

# Sets a property on the one source file of a JUCE module in vux_juce, so that no other
# part of JUCE rebuilds when it changes.
function(vux_set_juce_module_property module property value)
    get_target_property(sources juce::${module} INTERFACE_SOURCES)
    foreach(source IN LISTS sources)
        if(source MATCHES "${module}/${module}\\.cpp$")
            set_source_files_properties("${source}" TARGET_DIRECTORY vux_juce PROPERTIES ${property} "${value}")
        endif()
    endforeach()
endfunction()

# The program's JACK client (and so its ports) and its ALSA sequencer client carry the
# product name, whatever program of ours (a test, say) opens them.
vux_set_juce_module_property(juce_audio_devices COMPILE_DEFINITIONS
                             "JUCE_JACK_CLIENT_NAME=\"Vuxstage\";JUCE_ALSA_MIDI_NAME=\"Vuxstage\"")

# JUCE's own sources are not ours to warn about, and not ours to debug: leaving out their
# debug information keeps a clean build short.
target_compile_options(vux_juce PRIVATE -w -g0)

# Two checks of the undefined-behaviour sanitizer report JUCE's own sources and the LV2
# libraries bundled with them, not ours: serd calls its sinks through function pointers of
# another type (-fsanitize=function), and MemoryBlock copies from a null pointer with a
# size of zero (nonnull-attribute). Both checks stay on for the project's code.
if(VUX_SANITIZE MATCHES "undefined")
    target_compile_options(vux_juce PRIVATE -fno-sanitize=function,nonnull-attribute)
endif()

# JUCE's audio file readers meet undefined behaviour of their own on damaged files: the FLAC
# reader shifts negative samples left, the WAV reader turns any channel mask bit into a
# channel type. Its two audio modules keep AddressSanitizer but not the undefined-behaviour
# checks, which stay on for the project's code that reads audio files.
if(VUX_SANITIZE MATCHES "undefined")
    foreach(module IN ITEMS juce_audio_basics juce_audio_formats)
        vux_set_juce_module_property(${module} COMPILE_OPTIONS "-fno-sanitize=undefined")
    endforeach()
endif()

# The VST host keeps a speaker arrangement of more than eight channels in an array declared
# with eight, inside a block it allocates large enough (the plug-in interface's own
# variable-length struct): the scanner meets it on every plug-in with more than eight
# channels. Only that module leaves the array bounds unchecked.
if(VUX_SANITIZE MATCHES "undefined")
    vux_set_juce_module_property(juce_audio_processors COMPILE_OPTIONS "-fno-sanitize=array-bounds")
endif()
