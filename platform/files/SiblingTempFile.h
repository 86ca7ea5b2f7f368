// Writing a file safely: the content goes to a new file beside the target, which only
// replaces the target once it is complete. A failed or abandoned write leaves the old
// file (or no file) in place, never a half-written one; what a killed writer left is
// found by a later one (RemoveStale).
#pragma once

#include <string>

namespace platform {

class SiblingTempFile {
public:
    // Creates an empty, exclusive temporary file in the target's folder.
    explicit SiblingTempFile(std::string target);
    ~SiblingTempFile();

    SiblingTempFile(const SiblingTempFile&) = delete;
    SiblingTempFile& operator=(const SiblingTempFile&) = delete;

    bool ok() const { return !m_tempPath.empty(); }
    const std::string& path() const { return m_tempPath; }
    const std::string& target() const { return m_target; }

    // Moves the temporary file over the target; false (and the target untouched)
    // when that fails.
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void discard();

    // Removes the temporary files a killed writer left beside the target: those of its name
    // that no living writer holds (each holds a lock on its own while it lives). The number
    // removed.
    static int RemoveStale(const std::string& target);

private:
    void release();

    std::string m_target;
    std::string m_tempPath;
    int m_lock = -1;  // the open temporary file, locked for as long as this object has it
};

}  // namespace platform
