/*
 * Hands bytes to command-line programs through files in the private temporary folder, and reports
 * either what the program printed or whether two pictures decode alike. Both helpers number their
 * files with an atomic counter of their own, so calls within one process do not share a name, and
 * both remove their files before returning.
 */
#include "LbToolCheck.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "temp/qlTempFiles.h"

namespace lbtest {

std::string ToolOutput(const std::string& command, const std::vector<uint8_t>& bytes, const std::string& suffix)
{
    static std::atomic<int> counter{0};
    const std::string path = ql::privateTempFolder() + "/lbtool" + std::to_string(++counter) + suffix;
    {
        // The inner block closes the stream, so the bytes are on disk before the tool opens the
        // file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string output;
    // Error output is merged into the text. If the pipe cannot be opened, the result is an empty
    // string.
    if (FILE* pipe = popen((command + " '" + path + "' 2>&1").c_str(), "r")) {
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
            output.append(chunk, n);
        pclose(pipe);
    }
    std::remove(path.c_str());
    return output;
}

bool SamePixelsAsJpegtran(const std::vector<uint8_t>& original, const std::vector<uint8_t>& turned, int degrees)
{
    static std::atomic<int> counter{0};
    const std::string base = ql::privateTempFolder() + "/lbturn" + std::to_string(++counter);
    auto put = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    put(base + "a.jpg", original);
    put(base + "b.jpg", turned);
    // Each step runs only if the one before succeeded, so a tool that is absent or fails at the
    // end of a step gives false, just as differing pixels do.
    const std::string command = "jpegtran -rotate " + std::to_string(degrees) + " '" + base + "a.jpg' | djpeg -pnm > '" +
                                base + "a.pnm' && djpeg -pnm '" + base + "b.jpg' > '" + base + "b.pnm' && cmp -s '" +
                                base + "a.pnm' '" + base + "b.pnm'";
    const bool same = std::system(command.c_str()) == 0;
    for (const char* suffix : {"a.jpg", "b.jpg", "a.pnm", "b.pnm"})
        std::remove((base + suffix).c_str());
    return same;
}

}  // namespace lbtest
