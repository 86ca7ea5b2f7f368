/*
 * Sorts a camera into a class by scanning two small fixed tables in turn, the model id first and
 * the stored name only when no id row matches.
 */
#include "pbModelClass.h"

#include <cstring>

namespace ptb {

namespace {

struct IdClass {
    uint32_t id;
    int modelClass;
};

constexpr IdClass kById[] = {
    {0x80000520, 1},  {0x80000560, 1},  {0x80000213, 12}, {0x80000232, 12}, {0x80000234, 12},
    {0x80000236, 12}, {0x80000169, 13}, {0x80000176, 13}, {0x80000190, 13}, {0x80000215, 13},
    {0x80000254, 13}, {0x80000189, 11}, {0x80000218, 14}, {0x80000250, 14}, {0x80000252, 14},
    {0x80000261, 14}, {0x80000270, 14}, {0x80000281, 14},
};

struct NameClass {
    const char* name;
    int modelClass;
};

// The second line's cameras that report no model id, by the name they store.
constexpr NameClass kByName[] = {
    {"VK Studio 1", 2}, {"VK Studio 2", 3}, {"VK Pro 10", 4},  {"VK Pro 20", 5},   {"VK Compact 3", 6},
    {"VK Zoom 4", 7},   {"VK Zoom 4S", 7},  {"VK Zoom 5", 7},  {"VK Field 6", 8},  {"VK Field 7", 9},
    {"VK Field 8", 10}, {"VK Field 8S", 10}, {"VK Field 9", 11},
};

}  // namespace

int modelClass(uint32_t modelId, const char* modelName)
{
    for (const IdClass& row : kById) {
        if (row.id == modelId)
            return row.modelClass;
    }
    // An unlisted id with no name at all ends here as 0.
    if (modelName == nullptr || modelName[0] == '\0')
        return 0;
    for (const NameClass& row : kByName) {
        // Names match whole and by case, so "VK Zoom 4S" needs its own row beside "VK Zoom 4".
        if (std::strcmp(row.name, modelName) == 0)
            return row.modelClass;
    }
    // An unlisted id with an unlisted name shares 14 with listed ids such as 0x80000218.
    return 14;
}

}  // namespace ptb
