/*
 * Keeps a text as UTF-16 units, decoding UTF-8 on the way in and encoding it on the way out, with
 * malformed input replaced in both directions. The public searches come in overloads for both
 * string types, which hand a pointer to the units, or null, to shared helpers, so the rules for
 * null, empty and out-of-range arguments live in one place. Positions count units, not characters,
 * and bad arguments yield -1, 0, false or an empty text.
 */
#include "CipUnicodeString.h"

#include <algorithm>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Malformed sequences become U+FFFD, one per offending byte, so no input is ever skipped over.
std::u16string fromUTF8(const char* utf8)
{
    std::u16string out;
    if (utf8 == nullptr)
        return out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s != 0) {
        const unsigned char lead = *s;
        int extra = 0;
        uint32_t code = 0;
        // The smallest code that needs this sequence length; anything below it is an overlong
        // form.
        uint32_t least = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, least = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++s;
            continue;
        }
        int taken = 0;
        // The terminating zero is no continuation byte, so a sequence cut off by the end of the
        // text stops here and nothing is read past it.
        while (taken < extra && (s[1 + taken] & 0xC0) == 0x80) {
            code = (code << 6) | (s[1 + taken] & 0x3F);
            ++taken;
        }
        // Refuses cut-off and overlong sequences, codes above U+10FFFF and encoded surrogates.
        // Only the lead byte is consumed, so the bytes after it are examined again: C0 80 decodes
        // to 0, below 0x80, and becomes two replacements, one for each byte.
        if (taken < extra || code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++s;
            continue;
        }
        s += 1 + extra;
        if (code >= 0x10000) {
            // Splits the code into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D
            // give D83D and whose lower ten bits 0x200 give DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

// Writes one code in the shortest form that holds it, such as E2 82 AC for U+20AC. It does not
// check for surrogates, so the caller has to replace unpaired ones first.
void appendUTF8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Case folding of the letters the component's texts (paths, property names) use: Basic Latin,
// Latin-1, Greek and Cyrillic capitals.
char16_t folded(char16_t unit)
{
    // These capitals lie 0x20 below their small letters. 0xD7 is the multiplication sign and 0x3A2
    // is unassigned, so both stay as they are.
    if ((unit >= u'A' && unit <= u'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7) ||
        (unit >= 0x391 && unit <= 0x3AB && unit != 0x3A2) || (unit >= 0x410 && unit <= 0x42F))
        return static_cast<char16_t>(unit + 0x20);
    // This Cyrillic block lies 0x50 below its small letters: 0x401 becomes 0x451.
    if (unit >= 0x400 && unit <= 0x40F)
        return static_cast<char16_t>(unit + 0x50);
    return unit;
}

// Unlike the standard find, an empty pattern is never found, not even at the start position.
int32_t findIn(const std::u16string& text, const std::u16string* pattern, int32_t start)
{
    if (pattern == nullptr || pattern->empty() || text.empty() || start < 0 ||
        static_cast<size_t>(start) >= text.size())
        return -1;
    const size_t at = text.find(*pattern, static_cast<size_t>(start));
    return at == std::u16string::npos ? -1 : static_cast<int32_t>(at);
}

// The end of a backward search: -1 and anything past the text mean the whole text.
size_t searchEnd(const std::u16string& text, int32_t end)
{
    return (end < 0 || static_cast<size_t>(end) > text.size()) ? text.size() : static_cast<size_t>(end);
}

// The end is exclusive: searching "a/b/c" backward for "/" with end 3 skips the slash at 3 and
// returns 1. An end below -1 finds nothing.
int32_t findLastIn(const std::u16string& text, const std::u16string* pattern, int32_t end)
{
    if (pattern == nullptr || pattern->empty() || text.empty() || end < -1)
        return -1;
    // The size test that follows also keeps the unsigned subtraction in the search from wrapping
    // around.
    const size_t limit = searchEnd(text, end);
    if (pattern->size() > limit)
        return -1;
    // An occurrence must lie wholly before the end.
    const size_t at = text.rfind(*pattern, limit - pattern->size());
    return at == std::u16string::npos ? -1 : static_cast<int32_t>(at);
}

bool equalText(const std::u16string& a, const std::u16string& b, bool ignoreCase)
{
    if (!ignoreCase)
        return a == b;
    // Sizes are compared first because std::equal reads as many units from b as a has. Folding
    // maps one unit to one unit, so texts of different sizes cannot match.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return folded(x) == folded(y); });
}

}  // namespace

CipUnicodeString::CipUnicodeString(const char* utf8) : m_text(fromUTF8(utf8)) {}

CipUnicodeString::CipUnicodeString(const PlatformString& text) : m_text(text) {}

CipUnicodeString& CipUnicodeString::operator=(const CipUnicodeString& other)
{
    m_text = other.m_text;
    return *this;
}

// A null pointer decodes to an empty text, so assigning it clears the value.
CipUnicodeString& CipUnicodeString::operator=(const char* utf8)
{
    m_text = fromUTF8(utf8);
    return *this;
}

CipUnicodeString& CipUnicodeString::operator=(const PlatformString& text)
{
    m_text = text;
    return *this;
}

CipUnicodeString::~CipUnicodeString() = default;

// A character outside the basic plane counts as two, one for each surrogate.
int32_t CipUnicodeString::Length() const
{
    return static_cast<int32_t>(m_text.size());
}

void CipUnicodeString::Clear()
{
    m_text.clear();
}

// Returns 0 outside the text; a zero unit stored in the text looks the same, so loops should be
// bounded by Length.
char16_t CipUnicodeString::CharacterAt(int32_t index) const
{
    return (index < 0 || static_cast<size_t>(index) >= m_text.size()) ? 0 : m_text[static_cast<size_t>(index)];
}

bool CipUnicodeString::IsEqual(const CipUnicodeString* other, bool ignoreCase) const
{
    return other != nullptr && equalText(m_text, other->m_text, ignoreCase);
}

bool CipUnicodeString::IsEqual(const PlatformString* other, bool ignoreCase) const
{
    return other != nullptr && equalText(m_text, *other, ignoreCase);
}

int32_t CipUnicodeString::Find(const CipUnicodeString* pattern, int32_t start) const
{
    return findIn(m_text, pattern != nullptr ? &pattern->m_text : nullptr, start);
}

int32_t CipUnicodeString::Find(const PlatformString* pattern, int32_t start) const
{
    return findIn(m_text, pattern, start);
}

// Searches with a one-unit pattern, which gives it the range rules of Find.
int32_t CipUnicodeString::FindCharacter(char16_t unit, int32_t start) const
{
    const std::u16string pattern(1, unit);
    return findIn(m_text, &pattern, start);
}

int32_t CipUnicodeString::FindLast(const CipUnicodeString* pattern, int32_t end) const
{
    return findLastIn(m_text, pattern != nullptr ? &pattern->m_text : nullptr, end);
}

int32_t CipUnicodeString::FindLast(const PlatformString* pattern, int32_t end) const
{
    return findLastIn(m_text, pattern, end);
}

int32_t CipUnicodeString::FindLastCharacter(char16_t unit, int32_t end) const
{
    const std::u16string pattern(1, unit);
    return findLastIn(m_text, &pattern, end);
}

// Gives the first position from start on that holds a different unit: in "aab", skipping 'a' from
// 0 gives 2. When only that unit remains, or start is past the text, the result is -1.
int32_t CipUnicodeString::SkipCharacter(char16_t unit, int32_t start) const
{
    if (start < 0)
        return -1;
    for (size_t i = static_cast<size_t>(start); i < m_text.size(); ++i)
        if (m_text[i] != unit)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t CipUnicodeString::SkipCharacterBackward(char16_t unit, int32_t end) const
{
    if (end < -1)
        return -1;
    // The index runs one ahead of the unit examined, so the unsigned counter can stop at 0 without
    // wrapping. For "a//", skipping '/' from the whole text returns 0.
    for (size_t i = searchEnd(m_text, end); i > 0; --i)
        if (m_text[i - 1] != unit)
            return static_cast<int32_t>(i - 1);
    return -1;
}

CipUnicodeString CipUnicodeString::Substring(int32_t start, int32_t count) const
{
    // The start must be checked here because substr throws when it lies past the end; a count that
    // is too large is simply cut to what remains.
    if (start < 0 || count <= 0 || static_cast<size_t>(start) >= m_text.size())
        return CipUnicodeString();
    return CipUnicodeString(m_text.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

CipUnicodeString CipUnicodeString::Left(int32_t count) const
{
    return Substring(0, count);
}

// The whole length is at least what remains after start, and Substring cuts it down.
CipUnicodeString CipUnicodeString::Mid(int32_t start) const
{
    return Substring(start, Length());
}

std::string CipUnicodeString::ToUTF8() const
{
    std::string out;
    for (size_t i = 0; i < m_text.size(); ++i) {
        uint32_t code = m_text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < m_text.size() && m_text[i + 1] >= 0xDC00 &&
            m_text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair, reversing the split made in decoding: D83D DE00 gives
            // 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of the index keeps the low half
            // from being encoded again.
            code = 0x10000 + ((code - 0xD800) << 10) + (m_text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form, so it is written as U+FFFD.
            code = kReplacement;
        }
        appendUTF8(out, code);
    }
    return out;
}
