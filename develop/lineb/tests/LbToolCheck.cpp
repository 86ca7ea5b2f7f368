#include "LbToolCheck.h"

#include <atomic>
#include <cstdio>
#include <fstream>

#include "temp/qlTempFiles.h"

namespace lbtest {

std::string ToolOutput(const std::string& command, const std::vector<uint8_t>& bytes, const std::string& suffix)
{
    static std::atomic<int> counter{0};
    const std::string path = ql::privateTempFolder() + "/lbtool" + std::to_string(++counter) + suffix;
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string output;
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

}  // namespace lbtest
