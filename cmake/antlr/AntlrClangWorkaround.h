#pragma once

// Included ahead of every file of a clang build (see cmake/subsystems/script_parser.cmake).
//
// Debian's ANTLR 4.9 runtime headers declare a struct, misc::InterpreterData, whose
// constructor default-constructs a dfa::Vocabulary; that class has const vector members and
// a defaulted constructor, which clang (unlike gcc) takes as deleted, so the umbrella header
// does not compile. The project never uses InterpreterData: this gives its declaration, read
// once here, a vocabulary type that clang can default-construct. Nothing else changes.

#include <antlr4-common.h>
#include <Vocabulary.h>
#include <atn/ATN.h>

namespace antlr4::misc::dfa
{
struct Vocabulary : antlr4::dfa::Vocabulary
{
    Vocabulary() : antlr4::dfa::Vocabulary (std::vector<std::string>(), std::vector<std::string>()) {}
};
} // namespace antlr4::misc::dfa

#include <misc/InterpreterDataReader.h>
