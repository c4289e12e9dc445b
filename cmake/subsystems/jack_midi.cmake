# The program's own MIDI ports on a JACK server belong to a client of the JACK library's own:
# the class library's JACK device keeps its client to itself and carries no MIDI.
target_link_libraries(vux_platform PRIVATE PkgConfig::VUX_JACK)
