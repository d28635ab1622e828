#pragma once
// Loading the ARB assembly programs from their text files. Reading the lines
// and joining them again are pure; LoadProgram and ReleaseProgram need the
// current context. Targets and ids are passed as 32-bit unsigned values.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The lines of a text: a carriage return, a line feed, or the two together end
// a line, and a zero byte ends the text. A last line without a line end still
// counts; an empty text has no lines.
std::vector<std::string> ReadTextLines(std::span<const std::uint8_t> Bytes);

// The lines joined again, each followed by a carriage return and a line feed,
// the last one included.
std::string JoinProgramLines(const std::vector<std::string>& Lines);

// Reads FileName (relative to the current directory), hands its lines joined
// with CRLF to the driver for Target (GL_VERTEX_PROGRAM_ARB or
// GL_FRAGMENT_PROGRAM_ARB) and returns the new program id, left bound to Target.
// Raises std::runtime_error "Cannot open file <FileName>" before any id exists
// when the file cannot be read, and "<FileName>-><driver's text>" when the
// driver reports anything, warnings included.
std::uint32_t LoadProgram(std::uint32_t Target, const std::string& FileName);

// Deletes the program if it is not 0 and sets Program to 0. The context it was
// made in must be current.
void ReleaseProgram(std::uint32_t& Program);
