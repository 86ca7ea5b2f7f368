// The Lookset data manager's debug log. It is off unless the environment variable
// PANOQUILT_LOOKSET_LOG is set to a value other than "0" (or a caller turns it on); it then goes
// to debug.log in the user's state folder for Panoquilt ($XDG_STATE_HOME/panoquilt, else
// ~/.local/state/panoquilt), never to the working folder, and the file is opened without
// following a symbolic link and created readable by its owner only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace devlibb {

class CCodecMng;

class LooksetDebugLog {
public:
    // The log of the process, configured from the environment at its first use.
    static LooksetDebugLog& Process();

    // Reads the switch and the folder from the environment again and starts a new process
    // history: the next line and the next dump each empty the file once more.
    void Configure();
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool Enabled() const { return m_enabled; }
    // The folder that holds the log and the written records.
    const std::string& Folder() const { return m_folder; }
    std::string LogPath() const { return m_folder + "/debug.log"; }

    void Line(const char* message);
    void Dump(const void* data, size_t length, const char* title);
    // name: a plain file name inside the folder.
    void WriteFile(const char* name, const void* data, size_t length);

private:
    LooksetDebugLog() { Configure(); }
    int OpenLog(bool empty) const;
    // The first line and the first dump after Configure each empty the log; later writes append.
    int OpenEmptiedOnce(bool& emptied) const;

    bool m_enabled = false;
    std::string m_folder;
    bool m_lineEmptied = false;
    bool m_dumpEmptied = false;
};

// The manager's three writers; the manager argument is not used. Messages are limited to 511
// bytes, longer texts are cut.
void DebugLog(const CCodecMng* manager, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DebugDump(const CCodecMng* manager, uint32_t unused, const void* data, size_t length,
               const char* format, ...) __attribute__((format(printf, 5, 6)));
void DebugWriteFile(const CCodecMng* manager, const char* name, const void* data, size_t length);

// The stamped line's text, "MM/DD,hh:mm:ss  message", and the hex dump's rows, exposed for tests.
std::string FormatStampedLine(const char* message);
std::string FormatHexDump(const void* data, size_t length);

}  // namespace devlibb
