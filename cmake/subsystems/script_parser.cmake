# VXScript parser: the lexer, parser, visitor and listener are generated from the grammar
# at build time into the build tree (namespace AutoGen) and compiled into vux_script. They
# are never checked in; editing the grammar regenerates them.

find_package(antlr4-runtime 4.9 REQUIRED CONFIG)
find_program(VUX_ANTLR4_TOOL antlr4 REQUIRED)
find_package(Java COMPONENTS Runtime REQUIRED)

set(VUX_SCRIPT_GRAMMAR_DIR "${CMAKE_CURRENT_SOURCE_DIR}/src/script/parser")
set(VUX_SCRIPT_GRAMMAR "${VUX_SCRIPT_GRAMMAR_DIR}/KelvrinScript.g4")
set(VUX_SCRIPT_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated/script_parser")

set(VUX_SCRIPT_GENERATED_SOURCES)
set(VUX_SCRIPT_GENERATED_HEADERS)
foreach(unit KelvrinScriptLexer KelvrinScriptParser KelvrinScriptListener KelvrinScriptBaseListener
             KelvrinScriptVisitor KelvrinScriptBaseVisitor)
    list(APPEND VUX_SCRIPT_GENERATED_SOURCES "${VUX_SCRIPT_GENERATED_DIR}/${unit}.cpp")
    list(APPEND VUX_SCRIPT_GENERATED_HEADERS "${VUX_SCRIPT_GENERATED_DIR}/${unit}.h")
endforeach()

add_custom_command(
    OUTPUT ${VUX_SCRIPT_GENERATED_SOURCES} ${VUX_SCRIPT_GENERATED_HEADERS}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${VUX_SCRIPT_GENERATED_DIR}"
    # Naming the grammar relative to its folder keeps checkout paths out of the generated
    # files, so every checkout generates identical sources and shares the compiler cache.
    COMMAND ${VUX_ANTLR4_TOOL} -Dlanguage=Cpp -visitor -listener -package AutoGen
            -Xexact-output-dir -o "${VUX_SCRIPT_GENERATED_DIR}" KelvrinScript.g4
    WORKING_DIRECTORY "${VUX_SCRIPT_GRAMMAR_DIR}"
    DEPENDS "${VUX_SCRIPT_GRAMMAR}"
    COMMENT "Generating the VXScript lexer and parser"
    VERBATIM)

add_custom_target(vux_script_parser_sources
    DEPENDS ${VUX_SCRIPT_GENERATED_SOURCES} ${VUX_SCRIPT_GENERATED_HEADERS})
add_dependencies(vux_script vux_script_parser_sources)

# Generated code is the tool's: keep the project's warning flags off it.
set_source_files_properties(${VUX_SCRIPT_GENERATED_SOURCES} PROPERTIES
    GENERATED TRUE
    COMPILE_OPTIONS "-w")

target_sources(vux_script PRIVATE ${VUX_SCRIPT_GENERATED_SOURCES})
target_include_directories(vux_script SYSTEM PUBLIC "${VUX_SCRIPT_GENERATED_DIR}" "${ANTLR4_INCLUDE_DIR}")
target_link_libraries(vux_script PUBLIC antlr4_shared)

# Debian's runtime headers need a workaround to compile with clang (the sanitized, fuzz and
# thread-sanitized builds); see the header for why.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(vux_script PUBLIC
        "SHELL:-include ${CMAKE_CURRENT_SOURCE_DIR}/cmake/antlr/AntlrClangWorkaround.h")
endif()
