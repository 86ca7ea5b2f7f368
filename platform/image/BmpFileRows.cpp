/*
 * Serves the rows of a 24-bit BMP file top down, whichever way the file stores them. Open checks
 * the headers against the file's length once, and the later offset arithmetic rests on that.
 * ReadBand changes no member and fills the caller's vectors, while Row keeps one band in the
 * object and so belongs to a single thread.
 */
#include "image/BmpFileRows.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

#include "image/BmpFileHeader.h"

namespace platform {

namespace {

// Rows read from the file at once: few reads, and a band small next to a panorama.
const size_t kBandBytes = size_t(4) << 20;

}  // namespace

BmpFileRows::~BmpFileRows()
{
    if (m_map)
        munmap(const_cast<uint8_t*>(m_map), m_mapBytes);
    if (m_file)
        std::fclose(m_file);
}

bool BmpFileRows::Open(const std::string& path, std::string& reason)
{
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) {
        reason = "cannot be opened";
        return false;
    }
    unsigned char head[BmpFileHeader::kSize + 40];
    const bool whole = std::fread(head, 1, sizeof head, m_file) == sizeof head &&
                       std::fseek(m_file, 0, SEEK_END) == 0;
    // -1 also stands for a short read or a failed seek, so one test below refuses them all.
    const long length = whole ? std::ftell(m_file) : -1;
    const BmpFileHeader file = BmpFileHeader::Decode(head);
    const unsigned char* info = head + BmpFileHeader::kSize;
    const int32_t width = int32_t(qlLoadLE32(info + 4));
    const int32_t height = int32_t(qlLoadLE32(info + 8));
    if (length < 0 || file.bfType != BmpFileHeader::kType || qlLoadLE32(info) != 40) {
        reason = "is not a BMP file";
        return false;
    }
    if (qlLoadLE16(info + 14) != 24 || qlLoadLE32(info + 16) != 0) {
        reason = "is not an uncompressed 24-bit BMP file";
        return false;
    }
    // Negated in 64 bits, because -INT32_MIN does not fit in 32; the resulting 2^31 rows are
    // refused below.
    const uint64_t rows = height < 0 ? uint64_t(-int64_t(height)) : uint64_t(height);
    // Rows are padded to four bytes: width 5 takes 15 bytes, stored as 16.
    const uint64_t stride = (uint64_t(width > 0 ? width : 0) * 3 + 3) / 4 * 4;
    if (width <= 0 || rows == 0 || rows > uint64_t(INT32_MAX) ||
        file.bfOffBits < sizeof head || file.bfOffBits + stride * rows > uint64_t(length)) {
        reason = "is damaged or truncated";
        return false;
    }
    m_width = width;
    m_height = int(rows);
    m_topDown = height < 0;
    m_rowsOffset = file.bfOffBits;
    m_stride = size_t(stride);
    // A stride of 12000 bytes gives 4194304 / 12000 = 349 rows; a row wider than the band size
    // still gets a band of one.
    m_bandRows = int(std::max<size_t>(1, std::min<size_t>(rows, kBandBytes / m_stride)));
    // Bands are read straight from the file's pages where it can be mapped: copying a
    // panorama out of them costs about as much as encoding it.
    void* map = mmap(nullptr, size_t(length), PROT_READ, MAP_SHARED, fileno(m_file), 0);
    // A failed mapping is no error: m_map stays null and ReadBand uses pread.
    if (map != MAP_FAILED) {
        m_map = static_cast<const uint8_t*>(map);
        m_mapBytes = size_t(length);
    }
    return true;
}

bool BmpFileRows::ReadBand(int first, int count, std::vector<uint8_t>& buffer,
                           std::vector<const uint8_t*>& rows) const
{
    if (!m_file || first < 0 || count <= 0 || count > m_height - first)
        return false;
    // In a bottom-up file of 10 rows, rows 2 to 4 are file rows 7 to 5, so the band starts at 10 -
    // 2 - 3 = 5 and is walked backwards below.
    const uint64_t fileRow = m_topDown ? uint64_t(first) : uint64_t(m_height - first - count);
    rows.resize(size_t(count));
    if (m_map) {
        const uint8_t* band = m_map + m_rowsOffset + fileRow * m_stride;
#ifdef MADV_POPULATE_READ
        // The band's pages in one call rather than one fault each; only speed depends on it.
        const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        // madvise wants a page-aligned start, so the length grows by the bytes in front of the
        // band.
        const uintptr_t start = uintptr_t(band) / page * page;
        madvise(reinterpret_cast<void*>(start), uintptr_t(band) + size_t(count) * m_stride - start,
                MADV_POPULATE_READ);
#endif
        for (int i = 0; i < count; ++i)
            rows[size_t(i)] = band + size_t(m_topDown ? i : count - 1 - i) * m_stride;
        return true;
    }
    // pread leaves the stream's own position alone, so bands may be read side by side.
    buffer.resize(size_t(count) * m_stride);
    const int fd = fileno(m_file);
    for (size_t done = 0; done < buffer.size();) {
        const ssize_t got = pread(fd, buffer.data() + done, buffer.size() - done,
                                  off_t(m_rowsOffset + fileRow * m_stride + done));
        // A short read is continued; zero means the file ended early.
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    for (int i = 0; i < count; ++i)
        rows[size_t(i)] = buffer.data() + size_t(m_topDown ? i : count - 1 - i) * m_stride;
    return true;
}

const uint8_t* BmpFileRows::Row(int y)
{
    if (!m_file || y < 0 || y >= m_height)
        return nullptr;
    // No rows are held at first, so the first call loads a band. Each band starts at the row asked
    // for, which suits reading downwards.
    if (y < m_bandFirst || y >= m_bandFirst + int(m_bandRowsAt.size())) {
        if (!ReadBand(y, std::min(m_bandRows, m_height - y), m_band, m_bandRowsAt)) {
            // The buffer may have changed under the old pointers, so none may be served again.
            m_bandRowsAt.clear();
            return nullptr;
        }
        m_bandFirst = y;
    }
    return m_bandRowsAt[size_t(y - m_bandFirst)];
}

}  // namespace platform
