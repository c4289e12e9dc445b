# The keyboard's modifier keys are read from the X server at the moment they are asked for
# (holding Shift or Ctrl while the program starts); the class library only knows the keys
# of the events it has seen.
find_package(X11 REQUIRED)
target_link_libraries(vux_platform PRIVATE X11::X11)

# The X headers define macros with common names (Status, None, Success, KeyPress): files
# that include them are never batched with others.
set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/src/platform/KeyboardModifiers.cpp" PROPERTIES
    SKIP_UNITY_BUILD_INCLUSION ON)

# Stacking windows, the window manager's hints, the published titles and the watcher of the
# X client library's event queue use the class library's own X connection, declared only
# with the X headers: those files are compiled on their own, without the shared
# precompiled headers, which leave them out.
foreach(source WindowStacking WindowManagerHints WindowTitlePublisher XEventQueueWatcher)
    set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/src/platform/${source}.cpp" PROPERTIES
        SKIP_PRECOMPILE_HEADERS ON
        SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
