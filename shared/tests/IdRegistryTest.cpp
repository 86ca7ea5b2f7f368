/*
 * Checks that ids resolve to their registered pointer until released, and that null and unknown
 * ids are harmless.
 */
#include "ids/qlIdRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(IdRegistry, IdsStandForTheirPointerUntilReleased)
{
    int table[4] = {};
    double other = 0;
    const uint32_t a = qlIdRegister(table);
    const uint32_t b = qlIdRegister(&other);
    const uint32_t again = qlIdRegister(table);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(a, again) << "every registration is an id of its own";
    EXPECT_EQ(qlIdLookup(a), table);
    EXPECT_EQ(qlIdLookup(b), &other);
    // Releasing one id leaves the other id of the same pointer valid.
    qlIdRelease(a);
    EXPECT_EQ(qlIdLookup(a), nullptr);
    EXPECT_EQ(qlIdLookup(again), table);
    qlIdRelease(again);
    qlIdRelease(b);
    // A repeated release is tolerated.
    qlIdRelease(b);
    EXPECT_EQ(qlIdRegister(nullptr), 0u);
    EXPECT_EQ(qlIdLookup(0), nullptr);
    EXPECT_EQ(qlIdLookup(0xFFFFFFF0u), nullptr);
}

}  // namespace
