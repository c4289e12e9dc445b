# LV2 plug-ins' own X11 editors are started through the LV2 project's UI host, suil. The LV2
# library it reads the editors with (lilv) is the copy the class library builds into vux_juce.
pkg_check_modules(VUX_SUIL REQUIRED IMPORTED_TARGET suil-0)
target_link_libraries(vux_plugins PRIVATE PkgConfig::VUX_SUIL)
