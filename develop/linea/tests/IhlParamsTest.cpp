// Through the image handling library: a client opens a RAW file of the fixture kit, lists the
// develop parameters of its RAW object and sets them, with this library, the real parse library
// and the RAW modules in one plug-ins folder.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "IhlClient.h"

namespace devtest {
namespace {

class ThroughIhl : public IhlClient {
protected:
    uintptr_t Open(const std::string& codec) { return IhlClient::Open(KitFile(codec)); }
};

using WalkFn = int32_t (*)(uintptr_t, uint32_t*);
using ValueWalkFn = int32_t (*)(uintptr_t, uint32_t, int32_t*);
using GetFn = int32_t (*)(uintptr_t, int32_t, uint32_t, int32_t*);
using SetFn = int32_t (*)(uintptr_t, uint32_t, intptr_t);

TEST_F(ThroughIhl, ListsAndSetsTheParametersOfARawFile)
{
    const uintptr_t image = Open("EC119");
    std::vector<uint32_t> items;
    uint32_t item = 0;
    ASSERT_EQ(Fn<WalkFn>("IHL_GetSupportParamItemHead")(image, &item), 0);
    while (item != 0 && items.size() < 32) {
        items.push_back(item);
        ASSERT_EQ(Fn<WalkFn>("IHL_GetSupportParamItemNext")(image, &item), 0);
    }
    EXPECT_EQ(items, (std::vector<uint32_t>{0x1001, 0x7002, 0x1007, 0x2008, 0x2009, 0x200a, 0x400b, 0x400d, 0x5017}));
    int32_t value = 0;
    ASSERT_EQ(Fn<ValueWalkFn>("IHL_GetSupportParamValueHead")(image, 0x2008, &value), 0);
    EXPECT_EQ(value, -1);
    ASSERT_EQ(Fn<SetFn>("IHL_SetParamValue")(image, 0x2008, 1), 0);
    ASSERT_EQ(Fn<GetFn>("IHL_GetParamValue")(image, 1, 0x2008, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(Fn<SetFn>("IHL_SetParamValue")(image, 0x2008, 2), 96) << "outside the range";
}

TEST_F(ThroughIhl, CurvesGoByPointer)
{
    const uintptr_t image = Open("EC140");
    uint16_t curves[100] = {};
    const uint16_t master[] = {3, 64, 80, 128, 140, 192, 200};
    std::memcpy(curves, master, sizeof master);
    ASSERT_EQ(Fn<SetFn>("IHL_SetParamValue")(image, 0x5017, reinterpret_cast<intptr_t>(curves)), 0);
    uint16_t stored[100] = {};
    ASSERT_EQ(Fn<GetFn>("IHL_GetParamValue")(image, 1, 0x5017, reinterpret_cast<int32_t*>(stored)), 0);
    EXPECT_EQ(0, std::memcmp(stored, master, sizeof master));
}

}  // namespace
}  // namespace devtest
