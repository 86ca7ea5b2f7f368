// CFile: a file over a buffered standard stream. Opening an existing file for writing
// updates it in place; whoever needs a fresh file writes a new one.
#pragma once

#include <cstdio>

class CFileException;

class CFile {
public:
    enum OpenFlags : unsigned int {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyWrite = 0x0020,
        modeCreate = 0x1000,
    };
    enum SeekPosition : unsigned int { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Does not close the stream: callers always Close or Abort first.
    virtual ~CFile();

    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual const char* GetFilePath() const { return m_pszPath; }
    virtual bool Open(const char* path, unsigned int flags, CFileException* error = nullptr);
    // A seek past the end stops at the end; -1 for a bad origin or no stream.
    virtual long Seek(long offset, unsigned int from);
    virtual unsigned long GetLength() const;
    virtual unsigned int Read(void* buffer, unsigned int count);
    virtual void Write(const void* buffer, unsigned int count);
    // Closes and deletes the file; returns the result of the deletion (0 on success).
    virtual int Abort();
    virtual void Close();

    unsigned long ReadHuge(void* buffer, unsigned long count);
    void WriteHuge(const void* buffer, unsigned long count);
    // Whether every byte written so far reached the stream.
    bool WriteFailed() const { return m_bWriteFailed; }

private:
    char* m_pszPath = nullptr;
    std::FILE* m_pStream = nullptr;
    bool m_bWriteFailed = false;
};
