/*
 * Writes time-stamped messages, hex dumps and raw record files to the user's state folder, and
 * writes nothing while logging is switched off. The variadic functions format their text and pass
 * it to one process-wide log, which opens, writes and closes the file within a call, so no
 * descriptor is held between calls. Two flags remember whether the first line and the first dump
 * have already emptied the log since the last Configure. A missing folder or a failed open or
 * write is silent: the caller gets no sign of it.
 */
#include "LooksetDebugLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace devlibb {
namespace {

// Counts the terminating null. The stamp takes 16 bytes of a second buffer of this size, so a
// logged message keeps at most 495 of its 511 bytes.
constexpr size_t kLineLimit = 512;

std::string StateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    // A relative value is ignored in favour of HOME. If that is not absolute either, the empty
    // result makes OpenLog and WriteFile refuse.
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/')
            return {};
        base = std::string(home) + "/.local/state";
    }
    return base + "/panoquilt";
}

// Creates each missing folder of the path, private to the user.
bool MakeFolders(const std::string& path)
{
    // Starting at 1 skips the root slash, and the extra step at the end takes the last folder:
    // "/a/b" creates "/a", then "/a/b".
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

void WriteAll(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        // An error drops the rest of the text; a short write goes on from where it stopped.
        if (n <= 0)
            return;
        p += n;
        left -= size_t(n);
    }
}

std::string FormatMessage(const char* format, va_list args)
{
    char message[kLineLimit];
    std::vsnprintf(message, sizeof message, format, args);
    return message;
}

}  // namespace

LooksetDebugLog& LooksetDebugLog::Process()
{
    static LooksetDebugLog log;
    return log;
}

void LooksetDebugLog::Configure()
{
    const char* flag = std::getenv("PANOQUILT_LOOKSET_LOG");
    m_enabled = flag != nullptr && flag[0] != '\0' && std::strcmp(flag, "0") != 0;
    m_folder = StateFolder();
    m_lineEmptied = false;
    m_dumpEmptied = false;
}

int LooksetDebugLog::OpenLog(bool empty) const
{
    if (!m_enabled || m_folder.empty() || !MakeFolders(m_folder))
        return -1;
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (empty ? O_TRUNC : O_APPEND);
    return open(LogPath().c_str(), flags, 0600);
}

int LooksetDebugLog::OpenEmptiedOnce(bool& emptied) const
{
    if (!emptied) {
        // Set before the attempt, so the file is emptied at most once per flag, even if this open
        // fails.
        emptied = true;
        int fd = OpenLog(true);
        if (fd >= 0)
            close(fd);
    }
    return OpenLog(false);
}

void LooksetDebugLog::Line(const char* message)
{
    if (!m_enabled)
        return;
    int fd = OpenEmptiedOnce(m_lineEmptied);
    if (fd < 0)
        return;
    WriteAll(fd, "#" + FormatStampedLine(message) + "\n");
    close(fd);
}

void LooksetDebugLog::Dump(const void* data, size_t length, const char* title)
{
    if (!m_enabled)
        return;
    // The dump has its own flag: after two lines, the first dump empties the file and removes
    // them, and later lines append after it.
    int fd = OpenEmptiedOnce(m_dumpEmptied);
    if (fd < 0)
        return;
    WriteAll(fd, "#" + FormatStampedLine(title) + "\n" + FormatHexDump(data, length));
    // Waits until the dump is handed to the disk; plain lines are left to the system's cache.
    fsync(fd);
    close(fd);
}

void LooksetDebugLog::WriteFile(const char* name, const void* data, size_t length)
{
    // A name with a slash is refused, which keeps the file directly inside the folder.
    if (!m_enabled || m_folder.empty() || std::strchr(name, '/') != nullptr || !MakeFolders(m_folder))
        return;
    std::string path = m_folder + "/" + name;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    WriteAll(fd, std::string(static_cast<const char*>(data), length));
    close(fd);
}

std::string FormatStampedLine(const char* message)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char line[kLineLimit];
    std::snprintf(line, sizeof line, "%02d/%02d,%02d:%02d:%02d  %s", local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec, message);
    return line;
}

std::string FormatHexDump(const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string out;
    char cell[16];
    for (size_t row = 0; row < length; row += 16) {
        std::snprintf(cell, sizeof cell, "  %04x : ", unsigned(row));
        out += cell;
        // 20 bytes give two rows: the second starts at 0010, has a count of 4 and pads the other
        // 12 cells.
        size_t count = length - row < 16 ? length - row : 16;
        std::string text;
        for (size_t i = 0; i < 16; ++i) {
            if (i < count) {
                uint8_t b = bytes[row + i];
                std::snprintf(cell, sizeof cell, "%02x", b);
                out += cell;
                // The byte is unsigned, as isprint needs; a negative char would be undefined
                // there.
                text += (b != 0 && std::isprint(b)) ? char(b) : '.';
            } else {
                out += "  ";
            }
            if (i % 4 == 3 && i != 15)
                out += ' ';
        }
        // A short row is padded with a space after its last group as well, then " | ", so that
        // its bar stands in the column of a full row's "  | ".
        out += "  | ";
        out += text;
        out += '\n';
    }
    return out;
}

void DebugLog(const CCodecMng*, const char* format, ...)
{
    LooksetDebugLog& log = LooksetDebugLog::Process();
    // Checked before formatting, so a disabled log does not format the arguments.
    if (!log.Enabled())
        return;
    va_list args;
    va_start(args, format);
    std::string message = FormatMessage(format, args);
    va_end(args);
    log.Line(message.c_str());
}

void DebugDump(const CCodecMng*, uint32_t, const void* data, size_t length, const char* format, ...)
{
    LooksetDebugLog& log = LooksetDebugLog::Process();
    if (!log.Enabled())
        return;
    va_list args;
    va_start(args, format);
    std::string title = FormatMessage(format, args);
    va_end(args);
    log.Dump(data, length, title.c_str());
}

void DebugWriteFile(const CCodecMng*, const char* name, const void* data, size_t length)
{
    LooksetDebugLog::Process().WriteFile(name, data, length);
}

}  // namespace devlibb
