/*
 * Works out how much memory a decoded picture may take and refuses sizes beyond it.
 * CheckDecodedSize turns a size into bytes and holds it against DecodeLimit, which answers the
 * limit that was set or else measures the machine anew at each call. The set limit is the only
 * state here, an atomic, so threads may change and read it without a lock. A check reserves
 * nothing: passing it does not lower the limit for the next one.
 */
#include "image/DecodeLimit.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#include "image/ImageFile.h"

namespace platform {

namespace {

// Bytes; 0 means that no limit is set.
std::atomic<uint64_t> g_setLimit{0};

// MemAvailable of /proc/meminfo in bytes; 0 when the system does not say.
uint64_t AvailableMemory()
{
    uint64_t kilobytes = 0;
    if (FILE* info = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, info))
            if (std::sscanf(line, "MemAvailable: %lu kB", &kilobytes) == 1)
                break;
        std::fclose(info);
    }
    if (kilobytes)
        return kilobytes * 1024;
    // Reached when the file is missing or has no such line. sysconf answers -1 on failure, so the
    // signed values are tested before the cast.
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

uint64_t SoftLimit(int resource)
{
    struct rlimit limit;
    // A failed query counts as no limit, and UINT64_MAX drops out of the minimum that
    // MachineDecodeLimit takes.
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return UINT64_MAX;
    return uint64_t(limit.rlim_cur);
}

}  // namespace

uint64_t MachineDecodeLimit()
{
    uint64_t most = std::min({AvailableMemory(), SoftLimit(RLIMIT_AS), SoftLimit(RLIMIT_DATA)});
    // A machine that tells us nothing still reads ordinary photographs.
    return most == 0 || most == UINT64_MAX ? uint64_t(1) << 30 : most / 4;
}

uint64_t DecodeLimit()
{
    // Loaded once, so that the value tested is the value returned.
    uint64_t set = g_setLimit.load();
    return set ? set : MachineDecodeLimit();
}

void SetDecodeLimit(uint64_t bytes) { g_setLimit.store(bytes); }

std::string ByteSizeText(uint64_t bytes)
{
    char text[32];
    const double kb = 1024.0, mb = kb * 1024, gb = mb * 1024;
    if (bytes >= uint64_t(gb))
        std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / gb);
    else if (bytes >= uint64_t(mb))
        std::snprintf(text, sizeof text, "%.0f MB", double(bytes) / mb);
    else
        std::snprintf(text, sizeof text, "%.0f KB", double(bytes) / kb);
    return text;
}

ImageStatus CheckDecodedSize(uint64_t width, uint64_t height, uint64_t bytesPerPixel, uint64_t extraBytes)
{
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    // Past these the product below could overflow, and no picture is that large.
    if (width > (uint64_t(1) << 31) || height > (uint64_t(1) << 31) || width * height > kMaxImagePixels)
        return ImageStatus::Fail(ImageCode::NoMemory, "is too large to be read: its " + size +
                                                          " are more than this program takes into memory");
    // 6000 x 4000 pixels of 3 bytes need 72,000,000 bytes, shown as "69 MB". The limit is taken
    // once, so the message names the number that was compared.
    const uint64_t needed = width * height * bytesPerPixel + extraBytes, limit = DecodeLimit();
    if (needed > limit)
        return ImageStatus::Fail(ImageCode::NoMemory, "is too large for the memory there is: its " + size +
                                                          " need " + ByteSizeText(needed) + ", more than the " +
                                                          ByteSizeText(limit) + " that can be spared");
    return ImageStatus::Ok();
}

}  // namespace platform
