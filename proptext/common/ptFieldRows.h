// The plain rules of the image-property setters as data: an item that is a copy of one text field
// of the record, or the code of one number field, gated by its display-setting row. Each setter
// lists its plain rows in a table and writes only its composed rules as code.
#pragma once

#include <stdint.h>

#include <string>

#include "ptDisplaySettings.h"
#include "ptItemTable.h"

namespace pt {

// A row of kAlways is formatted whatever the display settings say (the older setters have none).
constexpr int32_t kAlways = -1;

template <class Record>
struct FieldRow {
    int32_t row;
    int32_t item;
    std::string (*text)(const Record&);  // the copy rule, or null
    int32_t (*code)(const Record&);      // the code rule when there is no text
};

template <class Record, size_t N>
void applyFieldRows(ItemTable& items, const DisplaySettings* rows, const Record& record,
                    const FieldRow<Record> (&table)[N])
{
    for (const FieldRow<Record>& f : table) {
        if (f.row != kAlways && (rows == nullptr || !rows->shown(f.row)))
            continue;
        if (f.text != nullptr)
            items.copy(f.item, f.text(record).c_str());
        else if (f.code != nullptr)
            items.setCode(f.item, f.code(record));
    }
}

}  // namespace pt

// Table entries: the copy of a text field, and the code of an expression of the record r.
#define PT_COPY_ROW(Record, row, item, fieldName) \
    pt::FieldRow<Record> { (row), (item), [](const Record& r) { return pt::field(r.fieldName); }, nullptr }
#define PT_CODE_ROW(Record, row, item, expression) \
    pt::FieldRow<Record> { (row), (item), nullptr, [](const Record& r) -> int32_t { return (expression); } }
