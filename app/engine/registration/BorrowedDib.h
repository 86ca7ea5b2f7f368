// A CDib view over a DIB handle that belongs to someone else (a parameter record):
// the view reads the image and detaches itself on every way out, so the handle is
// never freed with it.
#pragma once

#include "dib/CDib.h"

class BorrowedDib {
public:
    explicit BorrowedDib(unsigned long hDib) { m_size = m_dib.SetDibHandle(hDib); }
    ~BorrowedDib() { m_dib.EmptyDIB(); }

    BorrowedDib(const BorrowedDib&) = delete;
    BorrowedDib& operator=(const BorrowedDib&) = delete;

    CDib* operator->() { return &m_dib; }
    CDib* get() { return &m_dib; }
    const CSize& Size() const { return m_size; }
    bool IsEmpty() const { return m_size.cx <= 0 || m_size.cy <= 0; }

private:
    CDib m_dib;
    CSize m_size;
};
