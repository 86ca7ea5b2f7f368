// A private folder (mode 0700) under $TMPDIR (an absolute one, else /tmp) for the work files of one
// process or one job, named "prefix-PID-XXXXXX"; it goes, with everything in it, when the
// object goes.
#pragma once

#include <string>

namespace platform {

class PrivateTempFolder {
public:
    // prefix: the start of the folder's name, such as "panoquilt"; base: the folder it is
    // made in, when not the default one.
    explicit PrivateTempFolder(const std::string& prefix = "panoquilt", const std::string& base = "");
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    // False when the folder could not be made; error() says why.
    bool ok() const { return !m_path.empty(); }
    const std::string& error() const { return m_error; }
    const std::string& path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    // The folder of this process, made on first use and removed at exit.
    static PrivateTempFolder& Process();

    // Removes the folders of this prefix, under the same base, that processes of this
    // user left behind when they ended without removing them (killed, crashed): those
    // whose process no longer exists. Answers how many went. base as for the constructor.
    static int RemoveStale(const std::string& prefix, const std::string& base = "");

private:
    std::string m_path;
    std::string m_error;
};

}  // namespace platform
