/*
 * Sets an external RAW converter beside our own develops: it wraps sensor samples in a minimal
 * DNG, finds the program, and times it on that file. DngLayout gathers the tag entries and turns
 * them into bytes in one pass, patching in the position of the samples last, because that depends
 * on the size of everything before them. TimePeer then runs the program in a child process with
 * arguments from PeerArguments. Failures come back as false, an empty result or a negative time,
 * which callers have to check.
 */
#include "LibRawPeer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

// A little-endian TIFF of one IFD: entries are added in ascending tag order, values longer than
// four bytes go after the IFD, and the strip last.
class DngLayout {
public:
    // The count is in elements of the type, not bytes: two shorts have count 2 and a 4-byte value.
    // Entries are written in the order of these calls, as build does not sort them.
    void add(uint16_t tag, uint16_t type, uint32_t count, const std::vector<uint8_t>& value)
    {
        entries_.push_back({tag, type, count, value});
    }
    void shorts(uint16_t tag, std::initializer_list<uint16_t> v)
    {
        std::vector<uint8_t> b;
        for (uint16_t x : v)
            put(b, x, 2);
        add(tag, 3, uint32_t(v.size()), b);
    }
    void longs(uint16_t tag, std::initializer_list<uint32_t> v)
    {
        std::vector<uint8_t> b;
        for (uint32_t x : v)
            put(b, x, 4);
        add(tag, 4, uint32_t(v.size()), b);
    }
    void bytes(uint16_t tag, std::initializer_list<uint8_t> v) { add(tag, 1, uint32_t(v.size()), v); }
    void ascii(uint16_t tag, const char* text)
    {
        // The terminating NUL is part of a TIFF ASCII value and of its count, hence the + 1.
        std::vector<uint8_t> b(text, text + std::strlen(text) + 1);
        add(tag, 2, uint32_t(b.size()), b);
    }
    void rationals(uint16_t tag, uint16_t type, std::initializer_list<int32_t> pairs)
    {
        std::vector<uint8_t> b;
        for (int32_t x : pairs)
            put(b, uint32_t(x), 4);
        // Each rational is a numerator and a denominator, so six integers make a count of 3 and 24
        // bytes of value.
        add(tag, type, uint32_t(pairs.size() / 2), b);
    }

    // The file, with the strip's offset written into the entry tagged stripOffsetTag.
    std::vector<uint8_t> build(uint16_t stripOffsetTag, const std::vector<uint8_t>& strip) const
    {
        std::vector<uint8_t> out = {'I', 'I', 42, 0};
        put(out, 8, 4);
        const size_t n = entries_.size();
        // Where the long values begin: the 8-byte header, the 2-byte entry count, 12 bytes an
        // entry and the 4-byte link to the next IFD. With 2 entries that is 38.
        size_t extra = 8 + 2 + 12 * n + 4;
        std::vector<uint8_t> tail;
        put(out, uint32_t(n), 2);
        size_t stripField = 0;
        for (const Entry& e : entries_) {
            put(out, e.tag, 2);
            put(out, e.type, 2);
            put(out, e.count, 4);
            // Remembers where this entry's value field starts. The tag must have been added with a
            // value of at most four bytes; if it is absent, stripField stays 0 and the patch below
            // would overwrite the file header.
            if (e.tag == stripOffsetTag)
                stripField = out.size();
            if (e.value.size() <= 4) {
                std::vector<uint8_t> v = e.value;
                v.resize(4, 0);
                out.insert(out.end(), v.begin(), v.end());
            } else {
                put(out, uint32_t(extra + tail.size()), 4);
                tail.insert(tail.end(), e.value.begin(), e.value.end());
                // Keeps the next value on an even offset, as TIFF requires; the pad byte is not in
                // the entry's count.
                if (tail.size() % 2)
                    tail.push_back(0);
            }
        }
        // A zero link marks this as the last IFD.
        put(out, 0, 4);
        out.insert(out.end(), tail.begin(), tail.end());
        const uint32_t at = uint32_t(out.size());
        std::memcpy(&out[stripField], &at, 4);
        out.insert(out.end(), strip.begin(), strip.end());
        return out;
    }

private:
    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        std::vector<uint8_t> value;
    };
    static void put(std::vector<uint8_t>& b, uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    }
    std::vector<Entry> entries_;
};

}  // namespace

bool WriteMosaicDng(const std::string& path, const qltest::SensorPlane& plane, const ActiveArea& active)
{
    std::vector<uint8_t> strip(plane.samples.size() * 2);
    for (size_t i = 0; i < plane.samples.size(); ++i) {
        // Low byte first, to match the II header: 4095 becomes FF 0F.
        strip[2 * i] = uint8_t(plane.samples[i]);
        strip[2 * i + 1] = uint8_t(plane.samples[i] >> 8);
    }
    const auto w = uint32_t(plane.width), h = uint32_t(plane.height);
    DngLayout dng;
    dng.longs(254, {0});
    dng.longs(256, {w});
    dng.longs(257, {h});
    dng.shorts(258, {16});
    dng.shorts(259, {1});
    dng.shorts(262, {32803});  // a colour filter array
    dng.ascii(271, "Panoquilt");
    dng.ascii(272, "Bench fixture");
    // Holds the place of the strip offset, which build fills in.
    dng.longs(273, {0});
    dng.shorts(274, {1});
    dng.shorts(277, {1});
    // As many rows per strip as the image has, so the whole plane is a single strip.
    dng.longs(278, {h});
    dng.longs(279, {uint32_t(strip.size())});
    dng.shorts(284, {1});
    dng.shorts(33421, {2, 2});
    dng.bytes(33422, {0, 1, 1, 2});  // R G / G B from the active area's top left
    dng.bytes(50706, {1, 4, 0, 0});
    dng.ascii(50708, "Panoquilt bench fixture");
    dng.shorts(50714, {128});
    dng.shorts(50717, {4095});
    // An sRGB-like XYZ-to-camera matrix and a neutral as shot: the peer's colour work costs the
    // same whatever the values are.
    dng.rationals(50721, 10,
                  {3241, 1000, -1537, 1000, -499, 1000, -969, 1000, 1876, 1000, 42, 1000, 56, 1000, -204, 1000,
                   1057, 1000});
    dng.rationals(50728, 5, {1, 1, 1, 1, 1, 1});
    dng.shorts(50778, {21});
    // Top, left, bottom, right, with the last two exclusive: top 10 and height 100 give a bottom
    // of 110.
    dng.longs(50829, {uint32_t(active.top), uint32_t(active.left), uint32_t(active.top + active.height),
                      uint32_t(active.left + active.width)});
    const std::vector<uint8_t> file = dng.build(273, strip);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose stands first so that the file is closed even after a short write; it also reports
    // data that failed to reach the file on the final flush.
    return std::fclose(f) == 0 && ok;
}

std::string FindDcrawEmu()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        // The last directory has no colon after it; taking the end of the string moves start past
        // dirs.size() and ends the loop.
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/dcraw_emu";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

std::vector<std::string> PeerArguments(const std::string& develop)
{
    if (develop == "full")
        return {"-4", "-T", "-q", "3"};
    if (develop == "eighth")
        return {"-h", "-4", "-T"};
    // The thumbnail ends up here, and the benchmarks skip the peer when the list is empty.
    return {};
}

double TimePeer(const std::string& program, const std::vector<std::string>& arguments, const std::string& dng,
                int threads)
{
    const std::string team = std::to_string(threads);
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back(dng);
    // These pointers lead into the strings of all, so all must stay unchanged until the exec.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Started before the fork, so the time includes process start-up, reading the DNG and writing
    // the result.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        // With 0 threads the variable is left as inherited, and the peer picks its own team size.
        if (threads > 0)
            setenv("OMP_NUM_THREADS", team.c_str(), 1);
        execv(argv[0], argv.data());
        // Reached only if execv fails. The 127 makes the parent return -1, and _exit keeps the
        // child from flushing its copy of the parent's buffered output.
        _exit(127);
    }
    int status = 0;
    // Death by a signal counts as failure too, so a run cut short never passes for a fast one.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
