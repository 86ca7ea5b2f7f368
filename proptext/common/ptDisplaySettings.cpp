/*
 * Keeps the display rows in their given order, each with a flag. Callers address rows by index,
 * except set, which searches by property id; a row is shown only while its flag is 0, so any other
 * value hides it.
 */
#include "ptDisplaySettings.h"

namespace pt {

DisplaySettings::DisplaySettings(std::span<const DisplayRow> rows)
{
    for (const DisplayRow& row : rows)
        m_rows.push_back({row, 0});
}

int32_t DisplaySettings::propertyId(uint32_t index) const
{
    return index < m_rows.size() ? m_rows[index].row.propertyId : -1;
}

int32_t DisplaySettings::set(int32_t propertyId, int32_t flag)
{
    for (Row& row : m_rows) {
        if (row.row.propertyId == propertyId) {
            row.flag = flag;
            return 1;
        }
    }
    return 0;
}

bool DisplaySettings::shown(int32_t row) const
{
    return row >= 0 && row < static_cast<int32_t>(m_rows.size()) && m_rows[row].flag == 0;
}

int32_t DisplaySettings::name(int32_t index, char* buffer, int32_t size, Lookup lookup) const
{
    if (buffer == nullptr || size < 1)
        return 0;
    if (index < 0 || index >= static_cast<int32_t>(m_rows.size())) {
        buffer[0] = '\0';
        return 0;
    }
    lookup(m_rows[index].row.nameId, buffer, size);
    // The length is measured in the buffer after the lookup, whose own result is not used.
    return textLength(buffer, size);
}

}  // namespace pt
