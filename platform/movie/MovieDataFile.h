// A movie file written front to back: a media data atom that grows as samples arrive,
// its size filled in when it is closed, and fields patched in place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

class MovieDataFile {
public:
    MovieDataFile() = default;
    ~MovieDataFile();
    MovieDataFile(const MovieDataFile&) = delete;
    MovieDataFile& operator=(const MovieDataFile&) = delete;

    // Creates or empties the file.
    bool Create(const std::string& path);
    uint64_t position() const { return m_position; }
    bool ok() const { return m_file && m_ok; }
    int error() const { return m_error; }

    bool Write(const void* data, size_t size);
    bool Write(const std::vector<uint8_t>& data) { return Write(data.data(), data.size()); }
    // Copies `size` bytes at `offset` of another file to the end of this one.
    bool CopyFrom(const std::string& path, uint64_t offset, uint64_t size);

    // A media data atom: an 8-byte 'wide' placeholder then the 'mdat' header, so that
    // the atom can take a 64-bit size over both if its data passes 4 GB.
    bool BeginMediaData();
    bool EndMediaData();
    // Where the sample bytes of the open media data start.
    uint64_t mediaDataStart() const { return m_mediaStart + 16; }

    // Flushes and closes; false when anything failed on the way.
    bool Close();

private:
    bool Patch(uint64_t at, const std::vector<uint8_t>& bytes);

    FILE* m_file = nullptr;
    uint64_t m_position = 0;
    uint64_t m_mediaStart = 0;
    bool m_ok = true;
    int m_error = 0;
};

}  // namespace platform
