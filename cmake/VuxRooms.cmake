# The rooms of src/, one static library each (vux_<room>), from the ground up in the order of
# DESIGN.md's Layering. A room's files see only their own room and the rooms below it: each
# room's include folder (<build>/rooms/<room>/) holds links to those folders of src/ and to
# nothing else, so an include that points up the order does not compile. The include lines
# that still point up are listed in VuxRoomExceptions.cmake (written by tools/room-exceptions)
# and linked header by header. A room named here whose folder does not exist is left out.
set(VUX_ROOMS
    platform app osc midi engine plugins script internal document setlist widgets control
    chordpro ui application)

# A static library's cycle (a room that still reaches up, and the room it reaches) is
# repeated this many times on a program's link line.
set(VUX_ROOM_LINK_REPEATS 3)

include(VuxRoomExceptions)

# Makes the room libraries and vux_core, the one that programs link: the whole of src/ to
# include from and the top room, which links every room below it. Sources named after ALONE
# are compiled outside the batches (see vux_unity_build).
function(vux_add_rooms)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "ALONE")
    set(src "${PROJECT_SOURCE_DIR}/src")
    # A room folder that appears later (a move) configures again.
    file(GLOB VUX_ROOM_FOLDERS CONFIGURE_DEPENDS LIST_DIRECTORIES true "${src}/*")

    set(rooms)
    foreach(room IN LISTS VUX_ROOMS)
        if(IS_DIRECTORY "${src}/${room}")
            list(APPEND rooms ${room})
        endif()
    endforeach()

    set(visible)
    set(previous)
    set(pch_first)
    set(pch_parser)
    foreach(room IN LISTS rooms)
        list(APPEND visible ${room})
        set(target vux_${room})

        file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${src}/${room}/*.cpp")
        # The program's entry point belongs to the executable.
        list(FILTER sources EXCLUDE REGEX "/src/${room}/Main\\.cpp$")
        if(NOT sources)
            # A room of headers only: sources generated into it later (a fragment) give it
            # a library; until then it is only a folder the rooms above may include.
            set(sources "${CMAKE_BINARY_DIR}/rooms/${room}.empty.cpp")
            if(NOT EXISTS "${sources}")
                file(WRITE "${sources}" "")
            endif()
        endif()

        add_library(${target} STATIC ${sources})
        _vux_room_include_folder(${room} "${visible}" upward)
        target_link_libraries(${target} PUBLIC ${previous})
        if(NOT previous)
            target_link_libraries(${target} PUBLIC vux_juce Threads::Threads)
        endif()
        # What a room still reaches up for is linked without its compile flags: they are the
        # higher room's own (the script parser's, for one).
        foreach(higher IN LISTS upward)
            if(higher IN_LIST rooms)
                target_link_libraries(${target} PRIVATE $<LINK_ONLY:vux_${higher}>)
            endif()
        endforeach()
        target_compile_definitions(${target} PUBLIC VUX_VERSION_STRING="${PROJECT_VERSION}")
        set_target_properties(${target} PROPERTIES LINK_INTERFACE_MULTIPLICITY ${VUX_ROOM_LINK_REPEATS})
        vux_set_warnings(${target})

        # JUCE's headers are precompiled once and shared by every room with the same flags.
        # Under clang the script room and those above it include the parser runtime's
        # workaround first (cmake/subsystems/script_parser.cmake), so they share a second one.
        if(VUX_PRECOMPILE_HEADERS)
            if(NOT pch_first)
                vux_precompile_headers(${target})
                set(pch_first ${target})
            elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (room STREQUAL "script" OR pch_parser))
                if(pch_parser)
                    target_precompile_headers(${target} REUSE_FROM ${pch_parser})
                else()
                    vux_precompile_headers(${target})
                    set(pch_parser ${target})
                endif()
            else()
                target_precompile_headers(${target} REUSE_FROM ${pch_first})
            endif()
        endif()
        vux_unity_build(${target} ALONE ${arg_ALONE})

        set(previous ${target})
    endforeach()

    add_library(vux_core INTERFACE)
    target_include_directories(vux_core INTERFACE "${src}")
    target_link_libraries(vux_core INTERFACE ${previous})
endfunction()

# Fills <build>/rooms/<room>/ with links to the visible rooms' folders and to the room's
# listed exceptions, makes it the room's only include folder of src/, and names the higher
# rooms the exceptions belong to.
function(_vux_room_include_folder room visible upward_var)
    set(src "${PROJECT_SOURCE_DIR}/src")
    set(folder "${CMAKE_BINARY_DIR}/rooms/${room}")
    file(REMOVE_RECURSE "${folder}")
    file(MAKE_DIRECTORY "${folder}")
    foreach(lower IN LISTS visible)
        file(CREATE_LINK "${src}/${lower}" "${folder}/${lower}" SYMBOLIC)
    endforeach()

    set(upward)
    foreach(header IN LISTS VUX_ROOM_EXCEPTIONS_${room})
        string(REGEX MATCH "^[^/]+" higher "${header}")
        # An exception in a room that is now visible, or a header since moved, needs no link.
        if(higher IN_LIST visible OR NOT EXISTS "${src}/${header}")
            continue()
        endif()
        get_filename_component(parent "${folder}/${header}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")
        file(CREATE_LINK "${src}/${header}" "${folder}/${header}" SYMBOLIC)
        list(APPEND upward ${higher})
    endforeach()
    list(REMOVE_DUPLICATES upward)

    target_include_directories(vux_${room} PRIVATE "${folder}")
    set(${upward_var} ${upward} PARENT_SCOPE)
endfunction()
