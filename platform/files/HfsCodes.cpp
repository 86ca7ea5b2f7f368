/*
 * Keeps a file's type and creator codes in the first eight bytes of one extended attribute,
 * telling a file system that cannot hold it from a real failure when writing.
 */
#include "files/HfsCodes.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace platform {

namespace {

bool FileSystemRefuses(int error)
{
    // No user attributes on this file system or for this kind of file: a best-effort
    // attribute simply is not there.
    return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM;
}

}  // namespace

AttributeStatus SetHfsCodes(const std::string& path, const std::string& type, const std::string& creator)
{
    if (type.size() != 4 || creator.size() != 4)
        return {AttributeResult::Failed, "type and creator codes have four characters"};
    unsigned char info[32] = {};
    std::memcpy(info, type.data(), 4);
    std::memcpy(info + 4, creator.data(), 4);
    // Flags of 0 create the attribute or replace it whole, so the zeros after the codes overwrite
    // any earlier Finder information.
    if (setxattr(path.c_str(), kFinderInfoAttribute, info, sizeof info, 0) == 0)
        return {};
    // Copied at once, before another library call can change errno.
    int error = errno;
    if (FileSystemRefuses(error))
        return {AttributeResult::NotSupported, std::strerror(error)};
    return {AttributeResult::Failed, std::strerror(error)};
}

bool GetHfsCodes(const std::string& path, std::string& type, std::string& creator)
{
    unsigned char info[32] = {};
    ssize_t got = getxattr(path.c_str(), kFinderInfoAttribute, info, sizeof info);
    // A failed getxattr answers -1, so this test covers a missing attribute as well as one too
    // short for both codes; type and creator then stay unchanged.
    if (got < 8)
        return false;
    type.assign(reinterpret_cast<char*>(info), 4);
    creator.assign(reinterpret_cast<char*>(info) + 4, 4);
    return true;
}

}  // namespace platform
