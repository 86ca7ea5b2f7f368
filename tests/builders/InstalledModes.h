// Copies of bundles made under any umask get the modes an installation has (nobody else may
// write), since the libraries load code only from folders and files nobody else may change.
#pragma once

#include <string>

namespace qltest {

void SettleInstalledModes(const std::string& root);

}  // namespace qltest
