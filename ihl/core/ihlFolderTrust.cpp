/*
 * Answers from file type, owner and mode bits whether a path qualifies; a path that cannot be
 * examined is refused. Both public checks end in the same helper, and the bundle check compares
 * the paths as text before it touches the disk.
 */
#include "ihlFolderTrust.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace ihl {

namespace {

namespace fs = std::filesystem;

enum class Entry { Folder, File };

// lstat, so that a link is judged as a link and refused rather than followed.
bool isTrusted(const std::string& path, Entry entry)
{
    struct stat info {};
    if (path.empty() || lstat(path.c_str(), &info) != 0)
        return false;
    const bool rightType = entry == Entry::Folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
    const bool ownedByUs = info.st_uid == geteuid() || info.st_uid == 0;
    const bool othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return rightType && ownedByUs && !othersMayWrite;
}

}  // namespace

bool IsTrustedFolder(const std::string& folder)
{
    return isTrusted(folder, Entry::Folder);
}

bool IsTrustedBundle(const platform::BundleInfo& bundle, const std::string& folder)
{
    const fs::path bundleFolder(bundle.folder);
    // The comparison is lexical: /a/b/X has the parent /a/b, so a folder passed as /a/b/ compares
    // unequal and the bundle is refused.
    if (bundleFolder.parent_path() != fs::path(folder))
        return false;
    return isTrusted(bundle.folder, Entry::Folder) && isTrusted(bundle.folder + "/Info", Entry::File) &&
           isTrusted(bundle.folder + "/" + bundle.executable, Entry::File);
}

}  // namespace ihl
