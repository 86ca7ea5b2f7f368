// The standard output of a shell command that a test composes from fixed words and paths of its
// own, its last line ending taken off: how a test asks an outside tool (exiftool, djpeg,
// tiffinfo) what it makes of a file.
#pragma once

#include <string>

namespace qltest {

// Empty when the command could not be started.
std::string CommandOutput(const std::string& command);

}  // namespace qltest
