// DevFamilyTable and the module routing of the families.
#include "LbFamilyAdapter.h"
#include "LbFamilyRoute.h"
#include "LbRawObject.h"
#include "LbStatus.h"

namespace devlibb {

namespace {

struct FamilyRow {
    uint32_t modelId;
    int32_t family;
    int32_t subGeneration;
};

// Ids are matched exactly and the first hit wins, so an id belongs in one row. The sub-generation
// also decides the size that CameraStyleBlockBytes returns.
constexpr FamilyRow kDevFamilyTable[] = {
    {0x01140000, 1, 0}, {0x70333038, 1, 0}, {0x7033304A, 2, 1}, {0x80000001, 2, 1}, {0x80000167, 2, 2},
    {0x00008000, 3, 1}, {0x01668000, 3, 1}, {0x7033304F, 3, 1}, {0x80000168, 3, 2}, {0x80000170, 3, 2},
    {0x80000174, 4, 0}, {0x80000188, 4, 1}, {0x80000175, 5, 0}, {0x80000189, 6, 0}, {0x80000213, 7, 0},
    {0x80000234, 7, 0}, {0x80000236, 7, 0}, {0x80000232, 7, 1}, {0x80000169, 7, 2}, {0x80000190, 7, 3},
    {0x80000215, 7, 4}, {0x80000176, 7, 5}, {0x80000254, 7, 6},
};

struct Family7Module {
    uint32_t modelId;
    ModuleRow row;
};

// An exact id here wins over the sub-generation rule in ModuleRowOf. 0x80000169 (family 7,
// sub-generation 2) has no row, so it falls through to kJ10.
constexpr Family7Module kFamily7Modules[] = {
    {0x80000213, kT70}, {0x80000232, kT70}, {0x80000234, kT71}, {0x80000236, kT72},
    {0x80000190, kJ11}, {0x80000215, kJ12}, {0x80000176, kJ13}, {0x80000254, kJ14},
};

}  // namespace

int32_t qlFamilyOfModel(uint32_t modelId, int32_t* family, int32_t* subGeneration)
{
    int32_t f = 0;
    int32_t s = 0;
    int32_t status = kNotSupported;
    for (const FamilyRow& row : kDevFamilyTable) {
        if (row.modelId == modelId) {
            f = row.family, s = row.subGeneration, status = kOk;
            break;
        }
    }
    // An unlisted id with the top bit set is taken as family 7, sub-generation 7: 0x80000999 gives
    // 7/7 and kOk, and ModuleRowOf then answers kJ10. An unlisted id without that bit leaves 0/0
    // and kNotSupported.
    if (status != kOk && (modelId & 0x80000000u) != 0)
        f = 7, s = 7, status = kOk;
    if (family != nullptr)
        *family = f;
    if (subGeneration != nullptr)
        *subGeneration = s;
    return status;
}

ModuleRow ModuleRowOf(int32_t family, int32_t subGeneration, uint32_t modelId)
{
    switch (family) {
    case 1: return kT10;
    case 2: return kT2X;
    case 3: return subGeneration == 1 ? kT31 : subGeneration == 2 ? kT32 : kUnroutable;
    case 4: return subGeneration == 0 ? kT40 : subGeneration == 1 ? kT41 : kUnroutable;
    case 5: return kT50;
    case 6: return kT60;
    case 7:
        for (const Family7Module& m : kFamily7Modules) {
            if (m.modelId == modelId)
                return m.row;
        }
        return subGeneration >= 2 ? kJ10 : kNoModule;
    default: return kUnroutable;
    }
}

ModuleRow ModuleRowOf(const qlDevT_RAWObject& object)
{
    return ModuleRowOf(object.family, object.subGeneration, object.modelId);
}

qlcDevelopRequest RequestOf(const qlDevT_RAWObject& o, const qlDevT_Dimension* region)
{
    if (region != nullptr)
        return {2, region->left, region->right, region->top, region->bottom, region->scale};
    // Bounds are inclusive, so a 6000 x 4000 image gives 0 to 5999 and 0 to 3999; 4096 is full
    // size in steps of 1/4096.
    return {2, 0, int32_t(ImageWidth(o)) - 1, 0, int32_t(ImageHeight(o)) - 1, 4096};
}

// Sub-generations 5 and up share the last size, including the 7 that qlFamilyOfModel gives to
// unlisted models.
uint32_t CameraStyleBlockBytes(int32_t subGeneration)
{
    if (subGeneration <= 1)
        return 49288;
    return subGeneration <= 4 ? 14144 : 15988;
}

}  // namespace devlibb
