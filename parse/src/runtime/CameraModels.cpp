/*
 * Answers yes-or-no questions about a camera from its model name, or in one case its numeric id,
 * using constant tables and no other state. Group membership goes through a table whose rows
 * choose between whole-name and prefix comparison; several other name checks share anyMatches,
 * with a stated character count per name. Comparisons are case-sensitive, and a null name matches
 * nothing.
 */
#include "runtime/CameraModels.h"

#include <cstring>
#include <iterator>

namespace {

struct ModelRow {
    uint16_t group;
    const char* name;
    bool whole;  // compare the terminator as well, else a prefix
};

// Whole comparison stops short names from claiming longer ones: as a prefix, "ORVAN P1" would also
// match "ORVAN P14". The first row doubles as the fallback for group codes without rows, so it has
// to stay first.
constexpr ModelRow kModelGroupTable[] = {
    {13, "ORVAN VK-10", false},   {13, "ORVAN VK-20", false},

    {14, "ORVAN DX10", false},    {14, "ORVAN DX20", false},   {14, "ORVAN DX30", false},
    {14, "ORVAN DX40", false},    {14, "ORVAN DX50", false},   {14, "ORVAN DX60", false},
    {14, "ORVAN DX70", false},    {14, "ORVAN DX80", false},

    {15, "ORVAN Z10", true},      {15, "ORVAN Z20", true},     {15, "ORVAN Z30", true},
    {15, "ORVAN Z40", true},

    {25, "ORVAN P1", true},       {25, "ORVAN P2", true},      {25, "ORVAN P3", true},
    {25, "ORVAN P4", true},       {25, "ORVAN P5", true},      {25, "ORVAN P6", true},
    {25, "ORVAN P7", true},       {25, "ORVAN P8", true},      {25, "ORVAN P9", true},
    {25, "ORVAN P10", true},      {25, "ORVAN P11", true},     {25, "ORVAN P12", true},
    {25, "ORVAN P13", true},

    {29, "ORVAN SX", false},      {29, "ORVAN TX", false},
};

bool matches(const char* modelName, const char* name, bool whole)
{
    // Adding 1 takes in the terminator: the 8 characters of "ORVAN P1" become 9 compared, and a
    // longer name differs at the ninth.
    const size_t n = std::strlen(name) + (whole ? 1 : 0);
    return std::strncmp(modelName, name, n) == 0;
}

// Names compared over a stated number of characters.
struct FixedName {
    const char* name;
    // A count equal to the name's length makes a prefix test; one more takes in the terminator and
    // makes a whole-name test.
    size_t compared;
};

bool anyMatches(const char* modelName, const FixedName* names, size_t count)
{
    if (!modelName)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (std::strncmp(modelName, names[i].name, names[i].compared) == 0)
            return true;
    return false;
}

constexpr const char* kSettingsModeExceptions[] = {"ORVAN Q100", "ORVAN Q200", "ORVAN Q300"};
constexpr FixedName kOldModels[] = {{"ORVAN Classic", 13}};
constexpr FixedName kFirstGeneration[] = {{"ORVAN Digital One A", 19}, {"ORVAN Digital One AB", 20}};
constexpr FixedName kHeapSettingsModeExceptions[] = {
    {"ORVAN Digital Studio 240", 24}, {"ORVAN DS-120", 12}, {"ORVAN DS-1300", 13}};
constexpr FixedName kScaledFocalLength[] = {{"ORVAN Zoom Focal 19", 19}};
// Plain TIFFs of two older models: ten characters and the terminator.
constexpr FixedName kOlderTiffModels[] = {{"Orvan RT-1", 11}, {"Orvan RT-2", 11}};

}  // namespace

int32_t qlIsModelInGroup(const char* modelName, uint16_t groupCode)
{
    if (!modelName)
        return 0;
    // Group 12 has no rows, so without this test it would be treated as an unknown code.
    if (groupCode == 12)
        return 1;
    bool known = false;
    for (const ModelRow& row : kModelGroupTable) {
        if (row.group != groupCode)
            continue;
        known = true;
        if (matches(modelName, row.name, row.whole))
            return 1;
    }
    // Separates a group without rows from one whose rows all failed: "ORVAN VK-10" gives 1 for
    // group 99 but 0 for group 14.
    if (!known)
        return matches(modelName, kModelGroupTable[0].name, false) ? 1 : 0;
    return 0;
}

bool qlmodels::isSettingsModeException(const char* modelName)
{
    if (!modelName)
        return false;
    for (const char* name : kSettingsModeExceptions)
        if (std::strcmp(modelName, name) == 0)
            return true;
    return false;
}

bool qlmodels::isVgaFocalPlaneModel(const char* modelName)
{
    return modelName && std::strcmp(modelName, "ORVAN VGA 100") == 0;
}

bool qlmodels::isOldModel(const char* modelName)
{
    return anyMatches(modelName, kOldModels, std::size(kOldModels));
}

bool qlmodels::isFirstGeneration(const char* modelName)
{
    return anyMatches(modelName, kFirstGeneration, std::size(kFirstGeneration));
}

bool qlmodels::isHeapSettingsModeException(const char* modelName)
{
    return anyMatches(modelName, kHeapSettingsModeExceptions, std::size(kHeapSettingsModeExceptions));
}

bool qlmodels::isScaledFocalLengthModel(const char* modelName)
{
    return anyMatches(modelName, kScaledFocalLength, std::size(kScaledFocalLength));
}

bool qlmodels::isOlderTiffModel(const char* modelName)
{
    return anyMatches(modelName, kOlderTiffModels, std::size(kOlderTiffModels));
}

bool qlmodels::isSecondLineModelId(uint32_t id)
{
    // The signed comparison accepts every id with the top bit set, 0x80000000 and up.
    return static_cast<int32_t>(id) < 0 || id == 0x01140000 || id == 0x01668000;
}
