#include "EngineFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <unistd.h>

#include "files/SiblingTempFile.h"
#include "image/BmpFormat.h"

namespace stitchkit {

namespace {

// A band's rows fit the cache with the decoder's own buffers, and its few pages cost
// little to touch for the first time; a band of a few rows at least, so that a wide
// photo is not written a row at a time.
constexpr size_t kBandBytes = size_t(32) << 10;
constexpr size_t kBandRowsAtLeast = 4;

bool WriteAt(int fd, const uint8_t* bytes, size_t count, off_t at)
{
    while (count > 0) {
        const ssize_t written = pwrite(fd, bytes, count, at);
        if (written <= 0)
            return false;
        bytes += written;
        count -= size_t(written);
        at += off_t(written);
    }
    return true;
}

}  // namespace

EngineBmpFile::EngineBmpFile(std::string path) : m_path(std::move(path)) {}

EngineBmpFile::~EngineBmpFile()
{
    Close();
    if (m_temp)
        m_temp->discard();
}

void EngineBmpFile::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

bool EngineBmpFile::Start(int width, int height)
{
    uint8_t head[platform::kBmpHeadBytes];
    if (m_temp || !platform::EncodeBmpHead(width, height, head).ok())
        return false;
    m_temp = std::make_unique<platform::SiblingTempFile>(m_path);
    if (!m_temp->ok())
        return false;
    m_stride = (size_t(width) * 3 + 3) / 4 * 4;
    const size_t length = platform::kBmpHeadBytes + m_stride * size_t(height);
    m_fd = open(m_temp->path().c_str(), O_RDWR | O_CLOEXEC);
    // The file's blocks are claimed now, so that a full disk fails here and not while
    // the rows are written.
    if (m_fd < 0 || posix_fallocate(m_fd, 0, off_t(length)) != 0 ||
        !WriteAt(m_fd, head, sizeof head, 0)) {
        Close();
        return false;
    }
    m_bandRows = int(std::min(std::max(kBandBytes / m_stride, kBandRowsAtLeast), size_t(height)));
    try {
        // Zeroed once: the decoder writes only the pixels, so the rows' padding stays 0.
        m_band.assign(size_t(m_bandRows) * m_stride, 0);
    } catch (const std::bad_alloc&) {
        Close();
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

uint8_t* EngineBmpFile::Row(int y)
{
    const int band = y / m_bandRows;
    if (band != m_bandIndex) {
        Flush();
        m_bandIndex = band;
    }
    const int top = band * m_bandRows;
    const int rows = std::min(m_bandRows, m_height - top);
    return m_band.data() + size_t(rows - 1 - (y - top)) * m_stride;
}

// The band's rows, bottom-up in the buffer as in the file, in one write.
void EngineBmpFile::Flush()
{
    if (m_bandIndex < 0)
        return;
    const int top = m_bandIndex * m_bandRows;
    const int rows = std::min(m_bandRows, m_height - top);
    const off_t at = off_t(platform::kBmpHeadBytes + size_t(m_height - top - rows) * m_stride);
    if (!m_failed && !WriteAt(m_fd, m_band.data(), size_t(rows) * m_stride, at))
        m_failed = true;
    m_bandIndex = -1;
}

bool EngineBmpFile::Commit()
{
    if (m_fd < 0 || !m_temp)
        return false;
    Flush();
    Close();
    const bool committed = !m_failed && m_temp->commit();
    if (!committed)
        m_temp->discard();
    m_temp.reset();
    return committed;
}

bool WriteEngineBmp(const platform::RgbImage& image, const std::string& path)
{
    // Written through a stream rather than a mapping: the pixels are in memory already,
    // and a second photograph-sized span of addresses is not needed for them.
    platform::SiblingTempFile temp(path);
    if (!temp.ok())
        return false;
    std::FILE* file = std::fopen(temp.path().c_str(), "wb");
    if (!file) {
        temp.discard();
        return false;
    }
    const bool written = platform::WriteBmp(image, file).ok();
    if (std::fclose(file) != 0 || !written) {
        temp.discard();
        return false;
    }
    return temp.commit();
}

}  // namespace stitchkit
