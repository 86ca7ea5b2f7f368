// The image handling library fills its second-line function table by name from this library:
// every develop name it binds resolves in the bundle, apart from the two names no develop
// library of this line offers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "LbPlugInFolder.h"
#include "ihlLineTables.h"

namespace {

TEST(LbFunctionTable, EveryDevelopSlotOfTheSecondLineIsBound)
{
    lbtest::PlugInFolder folder({"parselibB", "codecB"});
    const std::set<std::string> elsewhere = {"QLDevelopRotateImage", "QLDevelopSetDevelopBehavior"};
    int count = 0;
    const ihl::SlotName* names = ihl::SlotNames(&count);
    int checked = 0;
    for (int i = 0; i < count; ++i) {
        if (names[i].library != ihl::LibraryKind::Develop || elsewhere.count(names[i].name) != 0)
            continue;
        EXPECT_NE(folder.Function<void*>(names[i].name), nullptr) << names[i].name;
        ++checked;
    }
    EXPECT_GT(checked, 25);
}

}  // namespace
