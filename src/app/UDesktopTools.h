#pragma once
// Starting the desktop's calculator and text editor: the first installed of a short list.
#include <string>
#include <vector>

const std::vector<std::string>& CalculatorPrograms();
const std::vector<std::string>& TextEditorPrograms();
// The full path of the first program found on the search path, or "".
std::string FindFirstProgram(const std::vector<std::string>& names);
// Starts the first installed program of the list, detached; false when none could start.
bool StartFirstProgram(const std::vector<std::string>& names);
