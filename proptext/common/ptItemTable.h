// The item table a setter fills and the text getters read: per item a name string id, a value
// kind (1 or 2: a string id chosen through the item's code table; 3: the item's own text), the
// value (-1 none), a unit string id and, for kind 3, a bounded text buffer. Every index a caller
// passes is checked; an index outside the table is an item without value.
#pragma once

#include <stdint.h>

#include <initializer_list>
#include <span>
#include <vector>

namespace pt {

constexpr int32_t kNoValue = -1;
constexpr int32_t kNoId = -1;
enum ValueKind : int32_t { kCodeKind1 = 1, kCodeKind = 2, kTextKind = 3 };

struct CodePair {
    int32_t code;
    int32_t stringId;
};

// Codes first..last give the string ids firstId.. in order; one code is {code, code, id}.
struct CodeRun {
    int32_t first;
    int32_t last;
    int32_t firstId;
};

class CodeTable {
public:
    CodeTable() = default;
    CodeTable(std::initializer_list<CodeRun> runs);
    explicit CodeTable(std::span<const CodeRun> runs);
    // The string id of the first pair with that code, or -1.
    int32_t find(int32_t code) const;
    bool empty() const { return m_pairs.empty(); }

private:
    std::vector<CodePair> m_pairs;
};

struct ItemEntry {
    int32_t nameId;
    int32_t kind;
    uint32_t textSize;  // kind 3: bytes of the text buffer, 0 for a heading without one
    int32_t unitId;
    const CodeTable* table;
};

// A localized lookup of a string id into a caller's buffer; the getters use only what it leaves
// in the buffer, never its status.
using Lookup = int32_t (*)(int32_t id, char* buffer, int32_t size);

class ItemTable {
public:
    explicit ItemTable(std::span<const ItemEntry> entries);

    int32_t last() const { return static_cast<int32_t>(m_items.size()) - 1; }
    bool valid(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(m_items.size()); }

    void clearValues();
    int32_t value(int32_t index) const;
    void setValue(int32_t index, int32_t value);
    // The value becomes the item's code lookup of code (-1 when the code is not listed).
    void setCode(int32_t index, int32_t code);
    int32_t lookupCode(int32_t index, int32_t code) const;
    void setName(int32_t index, int32_t nameId);
    void setUnit(int32_t index, int32_t unitId);
    void setSecondary(int32_t index, int32_t id);
    int32_t secondary(int32_t index) const;

    // The item's text buffer, empty (and writes ignored) for items without one.
    char* text(int32_t index);
    uint32_t textSize(int32_t index) const;
    void clearText(int32_t index);
    // Copies text, cut to the buffer; the value becomes 0 when the copy is not empty.
    void copy(int32_t index, const char* text);
    void setText(int32_t index, const char* text) { clearText(index), copyText(index, text); }
    void appendText(int32_t index, const char* text);
    void printText(int32_t index, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool textEmpty(int32_t index) const;

    int32_t nameText(int32_t index, char* buffer, int32_t size, Lookup lookup) const;
    int32_t valueText(int32_t index, char* buffer, int32_t size, Lookup lookup) const;
    int32_t unitText(int32_t index, char* buffer, int32_t size, Lookup lookup) const;

private:
    struct Item {
        ItemEntry desc;
        int32_t value;
        int32_t secondaryId;
        std::vector<char> text;
    };
    void copyText(int32_t index, const char* text);

    std::vector<Item> m_items;
};

// The localized text of a code through a code table into buffer, and its length; 0 (buffer
// untouched) when the table does not list the code.
int32_t codeText(const CodeTable& table, int32_t code, char* buffer, int32_t size, Lookup lookup);

// The length of the terminated text in buffer, at most size - 1.
int32_t textLength(const char* buffer, int32_t size);

}  // namespace pt
