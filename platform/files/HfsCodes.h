// HFS type and creator codes kept as an extended attribute, so that the desktop's other
// programs (and a copy to a Mac) can still tell what wrote a file and what it holds.
// The attribute is the 32-byte Finder information block of the original platform:
// type, creator, then zeros.
#pragma once

#include <string>

namespace platform {

constexpr const char* kFinderInfoAttribute = "user.com.apple.FinderInfo";

enum class AttributeResult {
    Stored,
    NotSupported,  // the file system keeps no user attributes here: nothing to report
    Failed,        // it should have been stored and was not (disk full, I/O error)
};

struct AttributeStatus {
    AttributeResult result = AttributeResult::Stored;
    std::string reason;
};

// type and creator: four characters each, such as "BMP " with its trailing blank.
AttributeStatus SetHfsCodes(const std::string& path, const std::string& type, const std::string& creator);
// False when the file has no such attribute.
bool GetHfsCodes(const std::string& path, std::string& type, std::string& creator);

}  // namespace platform
