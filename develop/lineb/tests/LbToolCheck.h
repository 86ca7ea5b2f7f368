// Writes bytes to a temporary file and asks a Debian tool about it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lbtest {

// The tool's standard output for "<command> <file>"; the file is removed afterwards.
std::string ToolOutput(const std::string& command, const std::vector<uint8_t>& bytes, const std::string& suffix);

// True when the decoded pixels of turned equal those of `jpegtran -rotate degrees` of original.
bool SamePixelsAsJpegtran(const std::vector<uint8_t>& original, const std::vector<uint8_t>& turned, int degrees);

}  // namespace lbtest
