// The setters' tests read item values through a lookup that names each string id ("#10330"), so
// an expected localized value is written as the id the rule chooses.
#pragma once

#include <string>

#include "ptItemTable.h"
#include "ptLocalizedText.h"

namespace pttest {

inline int32_t idLookup(int32_t id, char* buffer, int32_t size)
{
    return pt::fillBuffer(buffer, size, "#" + std::to_string(id));
}

inline std::string valueOf(pt::ItemTable& items, int32_t index)
{
    char text[512] = {};
    if (items.valueText(index, text, sizeof text, idLookup) <= 0)
        return "";
    return text;
}

}  // namespace pttest
