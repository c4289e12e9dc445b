# The keyboard's modifier keys are read from the X server at the moment they are asked for
# (holding Shift or Ctrl while the program starts); the class library only knows the keys
# of the events it has seen.
find_package(X11 REQUIRED)
target_link_libraries(vux_core PRIVATE X11::X11)
