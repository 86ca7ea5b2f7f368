#include "EngineFiles.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "files/SiblingTempFile.h"
#include "image/BmpFormat.h"

namespace stitchkit {

EngineBmpFile::EngineBmpFile(std::string path) : m_path(std::move(path)) {}

EngineBmpFile::~EngineBmpFile()
{
    Close();
    if (m_temp)
        m_temp->discard();
}

size_t EngineBmpFile::RowOffset(int y) const
{
    return platform::kBmpHeadBytes + size_t(m_height - 1 - y) * m_stride;
}

void EngineBmpFile::Close()
{
    if (m_bytes)
        munmap(m_bytes, m_length);
    m_bytes = nullptr;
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
    m_length = platform::kBmpHeadBytes + m_stride * size_t(height);
    const int fd = open(m_temp->path().c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The file's blocks are claimed now, so that a full disk fails here and not as a
    // fault while the rows are written; its pages are mapped in one go, since taking
    // them one fault at a time costs about as much as decoding into them.
    void* bytes = MAP_FAILED;
    if (posix_fallocate(fd, 0, off_t(m_length)) == 0)
        bytes = mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    close(fd);
    if (bytes == MAP_FAILED)
        return false;
    m_bytes = static_cast<uint8_t*>(bytes);
    std::memcpy(m_bytes, head, sizeof head);
    m_width = width;
    m_height = height;
    return true;
}

bool EngineBmpFile::Commit()
{
    if (!m_bytes || !m_temp)
        return false;
    Close();
    const bool committed = m_temp->commit();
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
