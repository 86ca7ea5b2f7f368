// A text value of UTF-16 units with the search operations the component code uses. Indexes are
// unit positions; -1 means none.
#pragma once

#include <cstdint>
#include <string>

// Owns its units and copies them on construction and assignment, so a value does not depend on the
// text it was made from. Searches take a start that is included or an end that is excluded, where
// end -1 means the whole text.
class CipUnicodeString {
public:
    using PlatformString = std::u16string;

    CipUnicodeString() = default;
    CipUnicodeString(const CipUnicodeString& other) = default;
    // Null gives an empty text; the bytes must otherwise end with a zero.
    explicit CipUnicodeString(const char* utf8);
    explicit CipUnicodeString(const PlatformString& text);
    CipUnicodeString& operator=(const CipUnicodeString& other);
    CipUnicodeString& operator=(const char* utf8);
    CipUnicodeString& operator=(const PlatformString& text);

    // Declaration order fixes the slot numbers noted here, so inserting, removing or moving a
    // virtual method breaks callers built against the present order.
    virtual ~CipUnicodeString();                                                      // slots 0, 1
    virtual int32_t Length() const;                                                   // 2
    virtual void Clear();                                                             // 3
    virtual char16_t CharacterAt(int32_t index) const;                                // 4
    // A null argument is equal to nothing, not even to an empty text.
    virtual bool IsEqual(const CipUnicodeString* other, bool ignoreCase) const;       // 5
    virtual bool IsEqual(const PlatformString* other, bool ignoreCase) const;         // 6
    virtual int32_t Find(const CipUnicodeString* pattern, int32_t start) const;       // 7
    virtual int32_t Find(const PlatformString* pattern, int32_t start) const;         // 8
    virtual int32_t FindCharacter(char16_t unit, int32_t start) const;                // 9
    virtual int32_t FindLast(const CipUnicodeString* pattern, int32_t end) const;     // 10
    virtual int32_t FindLast(const PlatformString* pattern, int32_t end) const;       // 11
    virtual int32_t FindLastCharacter(char16_t unit, int32_t end) const;              // 12
    virtual int32_t SkipCharacter(char16_t unit, int32_t start) const;                // 13
    virtual int32_t SkipCharacterBackward(char16_t unit, int32_t end) const;          // 14
    // Returns an independent copy, which is empty when start is outside the text or count is not
    // positive.
    virtual CipUnicodeString Substring(int32_t start, int32_t count) const;           // 15
    virtual CipUnicodeString Left(int32_t count) const;                               // 16
    virtual CipUnicodeString Mid(int32_t start) const;                                // 17

    // Refers to the live member, so later changes to this object show through it and it must not
    // outlive the object.
    const PlatformString& Text() const { return m_text; }
    std::string ToUTF8() const;

private:
    PlatformString m_text;
};
