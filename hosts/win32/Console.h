#pragma once
// A program of the Windows subsystem starts without standard output or
// error unless they were given to it (a pipe, a file). Started from a
// console, its --help and its errors are to reach that console, as a
// console program's would.
#include <string>
#include <vector>

void UseParentConsoleWhereNoOutputIsGiven();

// The program's arguments as UTF-8, the program's name first, from the
// system's UTF-16 command line.
std::vector<std::string> ProgramArguments();
