#pragma once
// Loading the ARB assembly programs from their text files. Turning a file's
// bytes into the program text is pure; LoadProgram needs the current context.
#include "core/GLName.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The longest program text read from a file, far beyond any real program;
// a longer one is refused before the driver sees it.
constexpr std::size_t kLongestProgramText = std::size_t(16) << 20;

// The program text of a file's bytes: its lines, each followed by a carriage
// return and a line feed, the last one included. A carriage return, a line
// feed, or the two together end a line, and a zero byte ends the text; a last
// line without a line end still counts, and an empty text has no lines. The
// text is joined while the bytes are scanned, with no copy per line.
std::string ProgramText(std::span<const std::uint8_t> Bytes);

// Reads FileName (relative to the current directory), hands its lines joined
// with CRLF to the driver for Target (GL_VERTEX_PROGRAM_ARB or
// GL_FRAGMENT_PROGRAM_ARB) and returns the new program, left bound to Target.
// Raises std::runtime_error "Cannot open file <FileName>" before any id exists
// when the file cannot be read, "<FileName>->program text longer than 16 MiB"
// for a text beyond kLongestProgramText, and "<FileName>-><driver's text>"
// when the driver reports anything, warnings included.
GLProgram LoadProgram(std::uint32_t Target, const std::string& FileName);
