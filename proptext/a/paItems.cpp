/*
 * Defines the image items and the shooting-parameter items, together with the tables that turn
 * their codes into text ids. An item's position in its array is the index used by the setters and
 * the getters, so entries cannot be reordered or inserted without changing those numbers too. Each
 * code row gives a first code, a last code and the text id of the first, with ids counting up from
 * there. The accessors at the end hand out one shared table each.
 */
#include "paItems.h"

namespace pta {

namespace {

using pt::CodeTable;
using pt::ItemEntry;

// clang-format off
const CodeTable kModes{
    {0, 4, 2000}, {100, 110, 2008}, {111, 111, 2024}, {112, 112, 2019}, {113, 113, 2022}, {114, 114, 2023},
    {116, 129, 2026}, {130, 131, 2045}, {136, 137, 2051}, {357, 361, 2040}, {132, 135, 2047}, {139, 148, 2053},
    {363, 365, 2063}, {149, 152, 2066}, {32, 32, 2020}, {48, 48, 2021}};
// Codes 10 and 11 have no text, yet the ids run on without a gap: 9 gives 6809 and 12 gives 6810.
const CodeTable kCodes4{{0, 9, 6800}, {12, 15, 6810}};
const CodeTable kCodes5{{0, 7, 5900}};
const CodeTable kCodes8{{0, 5, 2600}};
const CodeTable kCodes15{{0, 4, 3710}};
const CodeTable kCodes17{{1, 5, 3000}};
const CodeTable kCodes21{{0, 0, 5301}, {1, 1, 5300}};
const CodeTable kCodes22{{1, 3, 5310}};
const CodeTable kCodes24{{0, 1, 5400}};
// Single-code rows, because several codes share a text: 1, 2 and 4 use 3200, while 3, 5 and 6 use
// 3201. A wider row would move on to the next id.
const CodeTable kCodes25{{1, 1, 3200}, {2, 2, 3200}, {3, 3, 3201}, {4, 4, 3200}, {5, 5, 3201}, {6, 6, 3201}};
const CodeTable kCodes26{{1, 1, 6900}};
// These codes are met after the setter has added 100 for records with prop12FromProp18 equal to 1.
// A code of 8 then becomes 108 and finds 2306; without the flag, 8 has no row.
const CodeTable kCodes29{{100, 101, 2304}, {108, 108, 2306}, {116, 116, 2307}};
const CodeTable kCodes30{{0, 0, 5502}, {1, 7, 5501}};
const CodeTable kCodes31{{1, 1, 3711}};
// Code 3 is also what the setter substitutes when prop19Code is missing and settingsMode is 1.
const CodeTable kCodes32{{3, 3, 6100}, {5, 5, 6101}, {7, 7, 6102}, {10, 11, 6103}};
// 65534 and 65535 are -2 and -1 as 16-bit words, so the ids rise from 6300 for -2 to 6304 for 2.
// This is why a missing setting is 0x7FFF and not 0xFFFF, which is a real code here.
const CodeTable kCodes34{{65534, 65535, 6300}, {0, 2, 6302}};
const CodeTable kCodes35{{65534, 65535, 6400}, {0, 2, 6402}};
const CodeTable kCodes36{{65534, 65535, 6500}, {0, 2, 6502}};
const CodeTable kCodes37{{1, 2, 6700}};
const CodeTable kCodes38{{1, 1, 7050}};
const CodeTable kCodes41{{0, 1, 3600}, {2, 3, 3603}, {16, 16, 3602}};
const CodeTable kShootingModes{{0, 8, 2700}, {14, 17, 2714}};
const CodeTable kImageSizes{{0, 2, 2900}, {5, 5, 2904}, {6, 6, 2903}, {7, 7, 2905}};
const CodeTable kCodes11{{0, 6, 2800}};
const CodeTable kNone;

// Kind 3 entries hold a text and have no code table; kind 2 entries hold a code. Items 18 and 33
// have size 0 because they are headings for the unnamed items (-1) that follow them.
const ItemEntry kItems[] = {
    {1051, 3, 260, -1, nullptr}, {1052, 3, 64, -1, nullptr}, {1053, 3, 64, -1, nullptr},
    {1000, 2, 0, -1, &kModes}, {1078, 2, 0, -1, &kCodes4}, {1071, 2, 0, -1, &kCodes5},
    {1001, 3, 16, -1, nullptr}, {1002, 3, 16, -1, nullptr}, {1007, 2, 0, -1, &kCodes8},
    {1005, 3, 16, -1, nullptr}, {1006, 3, 16, -1, nullptr}, {1054, 3, 32, -1, nullptr},
    {1009, 3, 16, 5701, nullptr}, {1010, 3, 16, 5701, nullptr}, {1055, 3, 16, -1, nullptr},
    {1056, 2, 0, -1, &kCodes15}, {1012, 3, 16, -1, nullptr}, {1013, 2, 0, -1, &kCodes17},
    {1057, 3, 0, -1, nullptr}, {-1, 3, 64, -1, nullptr}, {-1, 3, 64, -1, nullptr},
    {1011, 2, 0, -1, &kCodes21}, {1060, 2, 0, -1, &kCodes22}, {1004, 3, 32, -1, nullptr},
    {1061, 2, 0, -1, &kCodes24}, {1015, 2, 0, -1, &kCodes25}, {1022, 2, 0, -1, &kCodes26},
    {1008, 3, 64, -1, nullptr}, {1080, 3, 16, -1, nullptr}, {1003, 2, 0, -1, &kCodes29},
    {1062, 2, 0, -1, &kCodes30}, {1075, 2, 0, -1, &kCodes31}, {1073, 2, 0, -1, &kCodes32},
    {1016, 3, 0, -1, nullptr}, {-1, 2, 0, -1, &kCodes34}, {-1, 2, 0, -1, &kCodes35},
    {-1, 2, 0, -1, &kCodes36}, {1074, 2, 0, -1, &kCodes37}, {1079, 2, 0, -1, &kCodes38},
    {1063, 3, 32, 5702, nullptr}, {1064, 3, 16, -1, nullptr}, {1017, 2, 0, -1, &kCodes41},
    {1018, 3, 32, -1, nullptr},
};
// Catches an added or dropped entry, but not two that have changed places.
static_assert(sizeof kItems / sizeof kItems[0] == 43);

// Shares name ids with the image items but not positions: 1003 is item 3 here and item 29 above,
// so an index is valid for one table only.
const ItemEntry kShooting[] = {
    {1000, 2, 0, -1, &kModes}, {1001, 2, 0, -1, &kNone}, {1002, 2, 0, -1, &kNone}, {1003, 2, 0, -1, &kNone},
    {1004, 2, 0, -1, &kNone}, {1005, 2, 0, -1, &kNone}, {1006, 2, 0, -1, &kNone}, {1007, 2, 0, -1, &kCodes8},
    {1008, 2, 0, -1, &kShootingModes}, {1009, 3, 32, 5701, nullptr}, {1010, 3, 32, 5701, nullptr},
    {1011, 2, 0, -1, &kCodes11}, {1012, 2, 0, -1, &kImageSizes}, {1013, 2, 0, -1, &kCodes17},
    {1015, 2, 0, -1, &kCodes25}, {1016, 2, 0, -1, nullptr}, {-1, 2, 0, -1, &kNone}, {-1, 2, 0, -1, &kNone},
    {-1, 2, 0, -1, &kNone}, {1017, 2, 0, -1, &kCodes41}, {1018, 3, 32, -1, nullptr},
};
static_assert(sizeof kShooting / sizeof kShooting[0] == 21);
// clang-format on

}  // namespace

// Built on first use and kept until the process ends, so what a setter writes is what later getter
// calls find.
pt::ItemTable& imageItems()
{
    static pt::ItemTable table(kItems);
    return table;
}

pt::ItemTable& shootingItems()
{
    static pt::ItemTable table(kShooting);
    return table;
}

const pt::CodeTable& shootingModeCodes()
{
    return kShootingModes;
}

const pt::CodeTable& imageSizeCodes()
{
    return kImageSizes;
}

}  // namespace pta
