#include "port/CFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "threads/LinePool.h"

namespace {

// Reads that span more than one huge page are photographs and panoramas: they are read
// in pieces that end on the huge pages' bounds, one piece to a thread, since one thread
// copying from the page cache is the limit, and a fresh block's pages are then faulted
// in side by side, none of them by two threads at once.
constexpr unsigned long kReadPiece = 2ul << 20;
constexpr unsigned long kParallelRead = 1ul << 20;

}  // namespace

CFile::~CFile()
{
    std::free(m_pszPath);
}

bool CFile::Open(const char* path, unsigned int flags, CFileException*)
{
    std::free(m_pszPath);
    m_pszPath = strdup(path);
    m_bWriteFailed = false;
    bool writing = (flags & (modeWrite | modeReadWrite)) != 0;
    m_pStream = std::fopen(path, writing ? "rb+" : "rb");
    if (!m_pStream && writing && (flags & modeCreate))
        m_pStream = std::fopen(path, "wb+");
    return m_pStream != nullptr;
}

long CFile::Seek(long offset, unsigned int from)
{
    static const int origins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!m_pStream || from > 2)
        return -1;
    std::fseek(m_pStream, offset, origins[from]);
    long position = std::ftell(m_pStream);
    if (position >= 0 && static_cast<unsigned long>(position) < GetLength())
        return position;
    std::fseek(m_pStream, 0, SEEK_END);
    return std::ftell(m_pStream);
}

unsigned long CFile::GetLength() const
{
    if (!m_pStream)
        return 0;
    long old = std::ftell(m_pStream);
    std::fseek(m_pStream, 0, SEEK_END);
    long length = std::ftell(m_pStream);
    std::fseek(m_pStream, old, SEEK_SET);
    return length > 0 ? static_cast<unsigned long>(length) : 0;
}

unsigned int CFile::Read(void* buffer, unsigned int count)
{
    return static_cast<unsigned int>(ReadHuge(buffer, count));
}

unsigned long CFile::ReadHuge(void* buffer, unsigned long count)
{
    if (!m_pStream)
        return 0;
    // The bytes up to the first huge page bound of the buffer, then whole huge pages.
    const unsigned long lead = kReadPiece - (unsigned long)(reinterpret_cast<uintptr_t>(buffer) % kReadPiece);
    const long start = count >= kParallelRead && count > lead ? std::ftell(m_pStream) : -1;
    if (start < 0)
        return std::fread(buffer, 1, count, m_pStream);
    // The pieces are read at their offsets, past the stream's buffer; the stream is then
    // set behind the last byte read, as one fread would leave it.
    const int fd = fileno(m_pStream);
    const int pieces = 1 + int((count - lead + kReadPiece - 1) / kReadPiece);
    auto pieceStart = [&](int i) { return i == 0 ? 0ul : lead + (unsigned long)(i - 1) * kReadPiece; };
    auto pieceLength = [&](int i) {
        const unsigned long end = i + 1 < pieces ? pieceStart(i + 1) : count;
        return end - pieceStart(i);
    };
    std::vector<unsigned long> got(size_t(pieces), 0);
    platform::LinePool::Shared().DrawAll([&](int i) {
        const unsigned long from = pieceStart(i);
        const unsigned long want = pieceLength(i);
        unsigned long& done = got[size_t(i)];
        while (done < want) {
            const ssize_t n = pread(fd, static_cast<char*>(buffer) + from + done, want - done,
                                    off_t(start) + off_t(from + done));
            if (n <= 0)
                break;
            done += (unsigned long)(n);
        }
    }, pieces, 1);
    // A short piece means the file ended there: nothing past it is counted, as with fread.
    unsigned long read = 0;
    for (int i = 0; i < pieces; ++i) {
        read += got[size_t(i)];
        if (got[size_t(i)] < pieceLength(i))
            break;
    }
    std::fseek(m_pStream, start + long(read), SEEK_SET);
    return read;
}

void CFile::Write(const void* buffer, unsigned int count)
{
    WriteHuge(buffer, count);
}

void CFile::WriteHuge(const void* buffer, unsigned long count)
{
    if (!m_pStream)
        return;
    if (std::fwrite(buffer, 1, count, m_pStream) != count)
        m_bWriteFailed = true;
}

int CFile::Abort()
{
    if (m_pStream) {
        std::fclose(m_pStream);
        m_pStream = nullptr;
    }
    return m_pszPath ? std::remove(m_pszPath) : -1;
}

void CFile::Close()
{
    if (m_pStream) {
        if (std::fclose(m_pStream) != 0)
            m_bWriteFailed = true;
        m_pStream = nullptr;
    }
}
