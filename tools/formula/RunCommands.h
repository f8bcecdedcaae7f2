#pragma once
// The evaluating commands of vorant-formula.
//   run [FILE] (--bars CSV | --raw FILE.bin) [--save-raw FILE.bin]
//     feeds the bars as a chart does, compiles FILE (standard input without FILE and
//     --bars; the file's own source with --raw), runs and prints the table of every
//     series. Exit 0: the run reached the end; 2: it stopped at a line; 1: the program did
//     not compile or the input could not be used.
//   library check [--library Chart.ind] --bars CSV
//     compiles and runs every definition of the library; exit 0 when all reach the end.
// The CSV file starts with the header "date,time,open,high,low,close" (date YYYYMMDD,
// time hhmm). Texts are the engine's 8-bit bytes, passed through.
#include <string>
#include <vector>

// Arguments after the command word(s); the result is the process exit code.
int RunCommand(const std::vector<std::string>& args);
int LibraryCheckCommand(const std::vector<std::string>& args);
