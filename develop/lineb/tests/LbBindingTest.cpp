#include <gtest/gtest.h>
TEST(LbPlaceholder, Builds) {}
