/*
 * Walks the tree under a root folder and sets folders and owner-executable files to 0755 and other
 * entries to 0644, so the umask leaves no trace.
 */
#include "InstalledModes.h"

#include <filesystem>

#include <sys/stat.h>

namespace qltest {

void SettleInstalledModes(const std::string& root)
{
    namespace fs = std::filesystem;
    chmod(root.c_str(), 0755);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const bool folder = entry.is_directory();
        const bool program = !folder && (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
        chmod(entry.path().c_str(), folder || program ? 0755 : 0644);
    }
}

}  // namespace qltest
