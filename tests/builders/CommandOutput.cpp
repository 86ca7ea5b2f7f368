/*
 * Runs the command through the shell, collects its standard output to the end, then strips all
 * trailing newlines and carriage returns, blank last lines included.
 */
#include "CommandOutput.h"

#include <cstdio>

namespace qltest {

std::string CommandOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

}  // namespace qltest
