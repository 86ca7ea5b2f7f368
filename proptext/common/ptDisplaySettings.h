// The display-setting table of a property-string library: the groups of items a user may show
// or hide. Flags start at 0 (shown) and keep the last value set for the life of the process.
#pragma once

#include <stdint.h>

#include <span>
#include <vector>

#include "ptItemTable.h"

namespace pt {

struct DisplayRow {
    int32_t propertyId;
    int32_t nameId;
};

class DisplaySettings {
public:
    explicit DisplaySettings(std::span<const DisplayRow> rows);

    int32_t last() const { return static_cast<int32_t>(m_rows.size()) - 1; }
    // -1 for an index beyond the table (a negative one included).
    int32_t propertyId(uint32_t index) const;
    // 1 when a row has the id (the first such row takes the flag), else 0.
    int32_t set(int32_t propertyId, int32_t flag);
    bool shown(int32_t row) const;
    // The row's localized name in buffer and its length; 0 and an empty text outside the table.
    int32_t name(int32_t index, char* buffer, int32_t size, Lookup lookup) const;

private:
    struct Row {
        DisplayRow row;
        int32_t flag;
    };
    std::vector<Row> m_rows;
};

}  // namespace pt
