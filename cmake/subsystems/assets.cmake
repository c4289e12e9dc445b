# Pictures and the handwriting font are drawn by the project's own generator (assets/generator)
# at build time. The generator links the existing vux_juce library, so building it compiles
# only its own few files. Its output folder holds every picture and font file plus
# EmbeddedAssetData.cpp, which places those files in vux_app's read-only data.

file(GLOB VUX_ASSET_GENERATOR_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/assets/generator/*.cpp")

add_executable(vux_asset_generator ${VUX_ASSET_GENERATOR_SOURCES})
target_link_libraries(vux_asset_generator PRIVATE vux_juce Threads::Threads)
vux_set_warnings(vux_asset_generator)

set(VUX_ASSET_DIR "${CMAKE_BINARY_DIR}/generated/assets")
set(VUX_ASSET_SOURCE "${VUX_ASSET_DIR}/EmbeddedAssetData.cpp")

add_custom_command(
    OUTPUT "${VUX_ASSET_SOURCE}"
    COMMAND vux_asset_generator "${VUX_ASSET_DIR}"
    DEPENDS vux_asset_generator
    COMMENT "Drawing the pictures and the handwriting font"
    VERBATIM)

add_custom_target(vux_asset_files DEPENDS "${VUX_ASSET_SOURCE}")
add_dependencies(vux_app vux_asset_files)
set_source_files_properties("${VUX_ASSET_SOURCE}" PROPERTIES GENERATED TRUE)
target_sources(vux_app PRIVATE "${VUX_ASSET_SOURCE}")
