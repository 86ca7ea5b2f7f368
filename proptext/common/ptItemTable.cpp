/*
 * Holds the items' values and texts by index and turns them into display text through a lookup the
 * caller passes in. Setters store a string id, a text or both; nameText, valueText and unitText
 * read them back. A value of -1 hides an item of the known kinds: the getters then return 0 and
 * leave the caller's buffer alone. Calling clearValues before a refill therefore keeps items of
 * the previous fill from showing.
 */
#include "ptItemTable.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace pt {

CodeTable::CodeTable(std::initializer_list<CodeRun> runs) : CodeTable(std::span<const CodeRun>(runs.begin(), runs.size()))
{
}

CodeTable::CodeTable(std::span<const CodeRun> runs)
{
    // Each run is expanded to one pair per code: {3, 5, 100} gives 3 to 100, 4 to 101 and 5 to
    // 102. A run whose last is below its first adds nothing.
    for (const CodeRun& run : runs) {
        for (int32_t code = run.first; code <= run.last; ++code)
            m_pairs.push_back({code, run.firstId + (code - run.first)});
    }
}

int32_t CodeTable::find(int32_t code) const
{
    // The scan goes in the order the runs were given, so where runs overlap the earlier one wins.
    for (const CodePair& pair : m_pairs) {
        if (pair.code == code)
            return pair.stringId;
    }
    return -1;
}

int32_t textLength(const char* buffer, int32_t size)
{
    if (buffer == nullptr || size < 1)
        return 0;
    return static_cast<int32_t>(strnlen(buffer, static_cast<size_t>(size)));
}

int32_t codeText(const CodeTable& table, int32_t code, char* buffer, int32_t size, Lookup lookup)
{
    const int32_t id = table.find(code);
    if (id == -1 || buffer == nullptr || size < 1)
        return 0;
    lookup(id, buffer, size);
    return textLength(buffer, size);
}

ItemTable::ItemTable(std::span<const ItemEntry> entries)
{
    m_items.reserve(entries.size());
    // The entry is copied, so setName and setUnit change this table only, but its code table is
    // kept by pointer and must outlive the items. Only kind 3 gets a buffer, which makes text
    // writes to other kinds do nothing.
    for (const ItemEntry& desc : entries)
        m_items.push_back({desc, kNoValue, 0, std::vector<char>(desc.kind == kTextKind ? desc.textSize : 0, '\0')});
}

void ItemTable::clearValues()
{
    // Texts and secondary ids stay; valueText ignores a leftover text while the value is -1.
    for (Item& item : m_items)
        item.value = kNoValue;
}

int32_t ItemTable::value(int32_t index) const
{
    return valid(index) ? m_items[index].value : kNoValue;
}

void ItemTable::setValue(int32_t index, int32_t value)
{
    if (valid(index))
        m_items[index].value = value;
}

int32_t ItemTable::lookupCode(int32_t index, int32_t code) const
{
    if (!valid(index))
        return -1;
    const ItemEntry& desc = m_items[index].desc;
    if ((desc.kind != kCodeKind1 && desc.kind != kCodeKind) || desc.table == nullptr)
        return -1;
    return desc.table->find(code);
}

void ItemTable::setCode(int32_t index, int32_t code)
{
    // An unlisted code gives -1, the same number as kNoValue, so it hides the item instead of
    // keeping the old value.
    setValue(index, lookupCode(index, code));
}

void ItemTable::setName(int32_t index, int32_t nameId)
{
    if (valid(index))
        m_items[index].desc.nameId = nameId;
}

void ItemTable::setUnit(int32_t index, int32_t unitId)
{
    if (valid(index))
        m_items[index].desc.unitId = unitId;
}

void ItemTable::setSecondary(int32_t index, int32_t id)
{
    if (valid(index))
        m_items[index].secondaryId = id;
}

int32_t ItemTable::secondary(int32_t index) const
{
    return valid(index) ? m_items[index].secondaryId : 0;
}

char* ItemTable::text(int32_t index)
{
    // Items without a buffer share this one byte, which is emptied on each call. Callers that
    // write through the pointer must limit themselves to textSize, which is 0 here.
    static char none[1];
    if (!valid(index) || m_items[index].text.empty()) {
        none[0] = '\0';
        return none;
    }
    return m_items[index].text.data();
}

uint32_t ItemTable::textSize(int32_t index) const
{
    return valid(index) ? static_cast<uint32_t>(m_items[index].text.size()) : 0;
}

void ItemTable::clearText(int32_t index)
{
    if (valid(index))
        std::fill(m_items[index].text.begin(), m_items[index].text.end(), '\0');
}

void ItemTable::copyText(int32_t index, const char* text)
{
    const uint32_t size = textSize(index);
    if (size == 0 || text == nullptr)
        return;
    char* buffer = m_items[index].text.data();
    // One byte is kept for the terminator: an 8-byte buffer takes "ABCDEFGHIJ" as "ABCDEFG". The
    // check for size 0 above keeps size - 1 from wrapping.
    const size_t n = strnlen(text, size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

void ItemTable::copy(int32_t index, const char* text)
{
    setText(index, text);
    // An empty copy leaves the value as it was, so a hidden item stays hidden.
    if (!textEmpty(index))
        setValue(index, 0);
}

void ItemTable::appendText(int32_t index, const char* text)
{
    const uint32_t size = textSize(index);
    if (size == 0 || text == nullptr)
        return;
    char* buffer = m_items[index].text.data();
    // used is at most size - 1, so the room left cannot wrap below zero. With 8 bytes holding
    // "ABCDE", appending "XYZ" copies 2 bytes and gives "ABCDEXY".
    const size_t used = strnlen(buffer, size - 1);
    const size_t n = strnlen(text, size - 1 - used);
    std::memcpy(buffer + used, text, n);
    buffer[used + n] = '\0';
}

void ItemTable::printText(int32_t index, const char* format, ...)
{
    const uint32_t size = textSize(index);
    if (size == 0)
        return;
    va_list args;
    va_start(args, format);
    // Output that is too long is cut and still terminated. The arguments must not point into this
    // item's own buffer, since the formatting overwrites it.
    vsnprintf(m_items[index].text.data(), size, format, args);
    va_end(args);
}

bool ItemTable::textEmpty(int32_t index) const
{
    return textSize(index) == 0 || m_items[index].text[0] == '\0';
}

int32_t ItemTable::nameText(int32_t index, char* buffer, int32_t size, Lookup lookup) const
{
    if (!valid(index) || buffer == nullptr || size < 1)
        return 0;
    const Item& item = m_items[index];
    if (item.desc.nameId == kNoId || item.value == kNoValue)
        return 0;
    lookup(item.desc.nameId, buffer, size);
    return textLength(buffer, size);
}

int32_t ItemTable::valueText(int32_t index, char* buffer, int32_t size, Lookup lookup) const
{
    if (!valid(index) || buffer == nullptr || size < 1)
        return 0;
    const Item& item = m_items[index];
    switch (item.desc.kind) {
    case kCodeKind1:
    case kCodeKind:
        if (item.value == kNoValue)
            return 0;
        // For the code kinds the value is itself the string id, already translated by setCode.
        lookup(item.value, buffer, size);
        return textLength(buffer, size);
    case kTextKind: {
        if (item.value == kNoValue || item.text.empty())
            return 0;
        // The copy is bounded by both the item's buffer and the caller's size less the terminator.
        const size_t n = strnlen(item.text.data(), std::min<size_t>(item.text.size(), static_cast<size_t>(size) - 1));
        std::memcpy(buffer, item.text.data(), n);
        buffer[n] = '\0';
        return static_cast<int32_t>(n);
    }
    default:
        // A kind outside 1 to 3 is reported as -1, apart from the 0 that means no text.
        return -1;
    }
}

int32_t ItemTable::unitText(int32_t index, char* buffer, int32_t size, Lookup lookup) const
{
    if (!valid(index) || buffer == nullptr || size < 1)
        return 0;
    const Item& item = m_items[index];
    if (item.desc.unitId == kNoId || item.value == kNoValue)
        return 0;
    lookup(item.desc.unitId, buffer, size);
    return textLength(buffer, size);
}

}  // namespace pt
