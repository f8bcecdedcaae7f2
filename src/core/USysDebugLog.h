#pragma once
// The append-only debug log: one line per message, "<local date time>;<message>\r\n",
// in a file named like the program with ".log". Writing never fails into the caller.
#include <string>

void WriteLog(const std::string& message);
void WriteLogFmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The log file in use: the program path with ".log" unless redirected; in the user's data
// folder when the program folder is read-only (core/UUserFiles).
std::string LogFileName();
// Redirects the log (tools and tests); an empty name restores the default.
void SetLogFileName(const std::string& fileName);
