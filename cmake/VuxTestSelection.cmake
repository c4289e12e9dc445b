# A test program built from some of its files. Under the sanitizers a build of everything
# costs more than the suites run in it: with VUX_TEST_REGEX set, the test program holds only
# the files that define a test whose name (as ctest lists it) matches VUX_TEST_REGEX and not
# VUX_TEST_EXCLUDE_REGEX, the files that define no test (fixtures, the main), and links only
# the rooms those files include, so the rooms above them, the application and the
# whole-program executable are not built for it. Both expressions are ctest's -R and -E:
# ctest reads them with the same engine as CMake, so a file is kept exactly when ctest would
# run one of its tests.

set(VUX_TEST_REGEX "" CACHE STRING
    "Build only the test files with a test that matches this expression (ctest -R; empty: every file)")
set(VUX_TEST_EXCLUDE_REGEX "" CACHE STRING
    "Of those, leave out the files whose only matching tests also match this one (ctest -E)")

# The names ctest gives the tests of a source: "Suite.Name", and "Prefix/Suite.Name/" for a
# suite of parameters instantiated as Prefix (its cases' own names follow the slash).
function(_vux_test_names source out_var)
    file(READ "${source}" text)
    set(space "[ \t\r\n]*")
    set(word "[A-Za-z0-9_]+")
    string(REGEX MATCHALL "INSTANTIATE_TEST_SUITE_P${space}\\(${space}${word}${space},${space}${word}"
        instantiations "${text}")
    string(REGEX MATCHALL "TEST(_F|_P)?${space}\\(${space}${word}${space},${space}${word}" tests "${text}")
    set(names)
    foreach(test IN LISTS tests)
        string(REGEX REPLACE "^TEST(_F|_P)?${space}\\(${space}(${word})${space},${space}(${word})$" "\\2;\\3"
            parts "${test}")
        list(GET parts 0 suite)
        list(GET parts 1 name)
        list(APPEND names "${suite}.${name}")
        foreach(instantiation IN LISTS instantiations)
            string(REGEX REPLACE "^INSTANTIATE_TEST_SUITE_P${space}\\(${space}(${word})${space},${space}(${word})$"
                "\\1;\\2" parts "${instantiation}")
            list(GET parts 1 instantiated)
            if(instantiated STREQUAL suite)
                list(GET parts 0 prefix)
                list(APPEND names "${prefix}/${suite}.${name}/")
            endif()
        endforeach()
    endforeach()
    set(${out_var} ${names} PARENT_SCOPE)
endfunction()

# The files that the sources include from tests_dir (beside the including file or under
# tests_dir), followed through the headers they include, with the sources themselves.
function(_vux_test_files_reached tests_dir out_var)
    set(pending ${ARGN})
    set(seen)
    while(pending)
        list(POP_FRONT pending file)
        if(file IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${file}")
        get_filename_component(folder "${file}" DIRECTORY)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
            foreach(candidate "${folder}/${header}" "${tests_dir}/${header}")
                if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
                    get_filename_component(candidate "${candidate}" ABSOLUTE)
                    list(APPEND pending "${candidate}")
                    break()
                endif()
            endforeach()
        endforeach()
    endwhile()
    set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

# Keeps in the list named by sources_var the files with a test that VUX_TEST_REGEX and
# VUX_TEST_EXCLUDE_REGEX select, and the sources without tests that they need: those whose
# header they reach, and those without a header of their own (the main). The files the kept
# ones reach go into the list named by reached_var.
function(vux_select_test_sources tests_dir sources_var reached_var)
    if(VUX_TEST_REGEX STREQUAL "")
        return()
    endif()
    set(kept)
    set(helpers)
    foreach(source IN LISTS ${sources_var})
        _vux_test_names("${source}" names)
        if(NOT names)
            string(REGEX REPLACE "\\.cpp$" ".h" header "${source}")
            if(EXISTS "${header}")
                list(APPEND helpers "${source}")
            else()
                list(APPEND kept "${source}")
            endif()
        endif()
        foreach(name IN LISTS names)
            if(name MATCHES "${VUX_TEST_REGEX}"
               AND (VUX_TEST_EXCLUDE_REGEX STREQUAL "" OR NOT name MATCHES "${VUX_TEST_EXCLUDE_REGEX}"))
                list(APPEND kept "${source}")
                break()
            endif()
        endforeach()
    endforeach()

    vux_add_test_helpers("${tests_dir}" kept reached ${helpers})

    # In the order given, which the batches follow.
    set(ordered)
    foreach(source IN LISTS ${sources_var})
        if(source IN_LIST kept)
            list(APPEND ordered "${source}")
        endif()
    endforeach()
    set(${sources_var} ${ordered} PARENT_SCOPE)
    set(${reached_var} ${reached} PARENT_SCOPE)
endfunction()

# Adds to the list named by sources_var the helpers (sources beside a header of their own,
# given after the names) whose header the list's files reach, and those the added ones reach
# in turn. The files the grown list reaches go into the list named by reached_var.
function(vux_add_test_helpers tests_dir sources_var reached_var)
    set(sources ${${sources_var}})
    set(grown TRUE)
    while(grown)
        set(grown FALSE)
        _vux_test_files_reached("${tests_dir}" reached ${sources})
        foreach(helper IN LISTS ARGN)
            string(REGEX REPLACE "\\.cpp$" ".h" header "${helper}")
            if(header IN_LIST reached AND NOT helper IN_LIST sources)
                list(APPEND sources "${helper}")
                set(grown TRUE)
            endif()
        endforeach()
    endwhile()
    set(${sources_var} ${sources} PARENT_SCOPE)
    set(${reached_var} ${reached} PARENT_SCOPE)
endfunction()

# The highest room of VUX_ROOMS that the files include; linking its library links every room
# below it. A folder of the tests that shares a room's name counts as that room.
function(vux_highest_room_included out_var)
    set(highest -1)
    foreach(file IN LISTS ARGN)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[^\"]*\"([a-z]+)/.*$" "\\1" room "${line}")
            list(FIND VUX_ROOMS "${room}" index)
            if(index GREATER highest AND TARGET vux_${room})
                set(highest ${index})
            endif()
        endforeach()
    endforeach()
    if(highest LESS 0)
        set(${out_var} "" PARENT_SCOPE)
    else()
        list(GET VUX_ROOMS ${highest} room)
        set(${out_var} ${room} PARENT_SCOPE)
    endif()
endfunction()

# Whether any of the files names the macro (a program or plug-in of the build they run).
function(vux_files_use macro out_var)
    foreach(file IN LISTS ARGN)
        file(STRINGS "${file}" uses REGEX "${macro}")
        if(uses)
            set(${out_var} TRUE PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out_var} FALSE PARENT_SCOPE)
endfunction()

# Batches of a program built from part of its files: the same batches as the whole program's
# (CMake's, of VUX_UNITY_BATCH_SIZE sources in the order given, leaving out the sources named
# after ALONE), each without the files left out. A file then never meets a neighbour in a
# batch that it does not meet in the whole program, so a selected build compiles whenever the
# whole one does.
function(vux_unity_batches_of_whole target)
    if(NOT VUX_UNITY_BUILD)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "WHOLE;KEPT;ALONE")
    set(alone)
    foreach(source IN LISTS arg_ALONE)
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND alone "${source}")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    set(position 0)
    foreach(source IN LISTS arg_WHOLE)
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        if(source IN_LIST alone)
            continue()
        endif()
        math(EXPR batch "${position} / ${VUX_UNITY_BATCH_SIZE}")
        math(EXPR position "${position} + 1")
        if(source IN_LIST arg_KEPT)
            set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "batch_${batch}")
        endif()
    endforeach()
endfunction()
