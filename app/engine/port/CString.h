// CString: an immutable text, shared between copies. A CString made from null holds
// no text at all, which callers can tell from an empty one.
#pragma once

#include <memory>
#include <string>

class CString {
public:
    CString() = default;
    CString(const char* text)
        : m_text(text ? std::make_shared<const std::string>(text) : nullptr) {}
    CString(const std::string& text) : m_text(std::make_shared<const std::string>(text)) {}

    bool IsNull() const { return !m_text; }
    bool IsEmpty() const { return !m_text || m_text->empty(); }
    int GetLength() const { return m_text ? int(m_text->size()) : 0; }
    // Never null, so that it can go straight to the C library.
    const char* GetString() const { return m_text ? m_text->c_str() : ""; }
    operator const char*() const { return GetString(); }
    const char* RawText() const { return m_text ? m_text->c_str() : nullptr; }

private:
    std::shared_ptr<const std::string> m_text;
};
