#pragma once
// The evaluating commands of vorant-formula and what they share.
//   run [FILE] (--bars CSV | --raw FILE.bin) [--save-raw FILE.bin]
//     feeds the bars as a chart does, compiles FILE (standard input without FILE and
//     --bars; the file's own source with --raw), runs it once and prints the table of every
//     series. Exit 0: the run reached the end; 2: it stopped at a line; 1: the program did
//     not compile or the input could not be used.
//   library check [--library Chart.ind] --bars CSV
//     compiles and runs every definition of the library; exit 0 when all reach the end.
//   render FILE --bars CSV --out PANE.png [--size WxH] [--bar-width N] [--price]
//     draws one chart pane of the formula over the newest bars into a PNG file.
// The CSV file starts with the header "date,time,open,high,low,close" (date YYYYMMDD,
// time hhmm).
#include <map>
#include <string>
#include <vector>

class TGS;

// Arguments after the command word(s); the result is the process exit code.
int RunCommand(const std::vector<std::string>& args);
int LibraryCheckCommand(const std::vector<std::string>& args);
int RenderCommand(const std::vector<std::string>& args);

// ---- Shared by the commands.
int Fail(const std::string& message);
// "--name value" options (flags listed in `flags` take no value) and the remaining words;
// false on an option without its value or one that is not known.
bool ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& known,
                  std::map<std::string, std::string>& options, std::vector<std::string>& words,
                  const std::vector<std::string>& flags = {});

// The six series of a bars file, column by column.
struct TBarColumns {
  std::vector<double> Columns[6];
  int Count() const { return static_cast<int>(Columns[0].size()); }
};
bool ReadBars(const std::string& path, TBarColumns& bars, std::string& error);
void FeedBars(TGS& gs, const TBarColumns& bars);
// Compiles the formula file (any accepted encoding) or, with an empty path, standard input.
bool CompileSource(TGS& gs, const std::string& path);
