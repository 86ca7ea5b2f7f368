#include "port/CFile.h"

#include <cstdlib>
#include <cstring>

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
    return std::fread(buffer, 1, count, m_pStream);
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
