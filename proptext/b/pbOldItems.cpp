/*
 * Defines three item tables as constant rows, where a row can give a label id, a text size and a
 * code table that turns codes into string ids. A row's position is its item number, which the
 * setters use directly. The code tables are set up during static initialisation in the order they
 * stand, ahead of the rows that point at them. The accessors build their item table on the first
 * call and hand out the same one after that.
 */
#include "pbOldItems.h"

#include <vector>

#include "pbItems.h"

namespace ptb {

namespace {

using pt::CodeRun;
using pt::CodeTable;
using pt::ItemEntry;

// Codes listed one by one, each giving the next string id from first.
CodeTable consecutiveIds(const std::vector<int32_t>& codes, int32_t first)
{
    // Each code becomes a run of length one. Codes 24, 21 and 20 from 10258 give 10258, 10259 and
    // 10260, so the list order decides the string.
    std::vector<CodeRun> runs;
    for (size_t i = 0; i < codes.size(); ++i)
        runs.push_back({codes[i], codes[i], first + static_cast<int32_t>(i)});
    return CodeTable(std::span<const CodeRun>(runs));
}

std::vector<int32_t> shutterCodes()
{
    // Begins 4, 16, 19, 20, 21, 24 and ends at 168: 78 codes, which take ids 10118 to 10195, right
    // up to the first aperture id.
    std::vector<int32_t> codes{4};
    for (int k = 2; k <= 20; ++k)
        codes.insert(codes.end(), {8 * k, 8 * k + 3, 8 * k + 4, 8 * k + 5});
    codes.push_back(168);
    return codes;
}

std::vector<int32_t> apertureCodes()
{
    // The same pattern from 8 to 112, 53 codes for ids 10196 to 10248.
    std::vector<int32_t> codes;
    for (int k = 1; k <= 13; ++k)
        codes.insert(codes.end(), {8 * k, 8 * k + 3, 8 * k + 4, 8 * k + 5});
    codes.push_back(112);
    return codes;
}

// Goes from 24 down through 0 to the negative steps held as bytes: 253 is 256 - 3 and 232 is 256 -
// 24. Code 0 is thirteenth and gets 10270, and 253 gets 10271. kSteps reads this vector during
// static initialisation, so the vector must stay above it.
const std::vector<int32_t> kStepCodes{24, 21, 20, 19, 16, 13, 12, 11, 8, 5, 4, 3, 0, 253, 252, 251, 248, 245, 244, 243, 240, 237, 236, 235, 232};

// clang-format off
const CodeTable kShutter = consecutiveIds(shutterCodes(), 10118);
const CodeTable kAperture = consecutiveIds(apertureCodes(), 10196);
// A run counts up in both code and id, so 2 gives 10251.
const CodeTable kMetering{{0, 0, 10257}, {1, 3, 10250}};
const CodeTable kSteps = consecutiveIds(kStepCodes, 10258);
// The codes of kStepCodes from 24 to 0 only, with strings of their own, 10283 to 10295.
const CodeTable kFlashSteps = consecutiveIds({24, 21, 20, 19, 16, 13, 12, 11, 8, 5, 4, 3, 0}, 10283);
const CodeTable kCodes7{{0, 5, 10296}};
const CodeTable kCodes11{{0, 6, 10320}};
const CodeTable kImageSizes{{0, 2, 10327}, {5, 7, 10330}};
const CodeTable kCodes13{{1, 5, 10333}, {6, 6, 10629}, {8, 10, 10681}};
const CodeTable kCodes14{{4096, 4096, 10338}, {12288, 12292, 10339}};
// Six codes share two strings: 1, 2 and 4 give 10344, while 3, 5 and 6 give 10345.
const CodeTable kCodes15{{1, 1, 10344}, {2, 2, 10344}, {3, 3, 10345}, {4, 4, 10344}, {5, 5, 10345}, {6, 6, 10345}};
const CodeTable kCodes17{{65534, 65534, 10549}, {65535, 65535, 10550}, {0, 2, 10551}};
const CodeTable kCodes18{{0, 5, 10391}};
// Ids fall as codes rise here, 0 to 10361 and 2 to 10359, so one run can't cover them.
const CodeTable kCodes19{{65534, 65534, 10357}, {65535, 65535, 10358}, {0, 0, 10361}, {1, 1, 10360}, {2, 2, 10359}};
const CodeTable kCodes34{{0, 0, 10362}, {1, 1, 10363}, {2, 5, 10365}, {16, 16, 10364}, {6, 6, 10369}};
const CodeTable kCodes37{{0, 1, 10374}};

// The calls to imageItemCodes and shootingModeCodes happen during static initialisation, so both
// must be able to answer that early.
const ItemEntry kShootingItems[] = {
    {10000, 2, 0, -1, imageItemCodes(7)}, {10001, 2, 0, -1, &kShutter}, {10002, 2, 0, -1, &kAperture},
    {10003, 2, 0, -1, &kMetering}, {10004, 2, 0, -1, &kSteps}, {10005, 2, 0, -1, &kSteps},
    {10006, 2, 0, -1, &kFlashSteps}, {10007, 2, 0, -1, &kCodes7}, {10008, 2, 0, -1, &shootingModeCodes()},
    {10009, 3, 32, 10531, nullptr}, {10011, 3, 32, 10531, nullptr}, {10012, 2, 0, -1, &kCodes11},
    {10013, 2, 0, -1, &kImageSizes}, {10014, 2, 0, -1, &kCodes13}, {10015, 2, 0, -1, &kCodes14},
    {10016, 2, 0, -1, &kCodes15}, {10017, 2, 0, -1, nullptr}, {-1, 2, 0, -1, &kCodes17},
    {-1, 2, 0, -1, &kCodes18}, {-1, 2, 0, -1, &kCodes19}, {10023, 2, 0, -1, nullptr},
    {10053, 2, 0, -1, imageItemCodes(95)}, {10054, 2, 0, -1, imageItemCodes(96)}, {10055, 2, 0, -1, imageItemCodes(97)},
    {10056, 2, 0, -1, imageItemCodes(98)}, {10057, 2, 0, -1, imageItemCodes(99)}, {10058, 2, 0, -1, imageItemCodes(100)},
    {10059, 2, 0, -1, imageItemCodes(101)}, {10060, 2, 0, -1, imageItemCodes(102)}, {10061, 2, 0, -1, imageItemCodes(103)},
    {10062, 2, 0, -1, imageItemCodes(104)}, {10063, 2, 0, -1, imageItemCodes(105)}, {10064, 2, 0, -1, imageItemCodes(106)},
    {10065, 2, 0, -1, imageItemCodes(107)}, {10018, 2, 0, -1, &kCodes34}, {10020, 3, 64, -1, nullptr},
    {10021, 3, 32, -1, nullptr}, {10022, 2, 0, -1, &kCodes37},
};
// Counts rows only; two swapped rows would pass and still change the item numbers.
static_assert(std::size(kShootingItems) == 38);

const CodeTable kOld6{{0, 5, 10296}};
const CodeTable kOld13{{0, 0, 10376}, {1, 1, 10377}};
const CodeTable kOld19{{0, 0, 10516}, {1, 1, 10515}};
const CodeTable kOld20{{1, 3, 10517}, {4, 7, 10644}};
const CodeTable kOld23{{0, 2, 10520}};
// Codes from 100 up are prop12Code values that setOldImageProp raised because property 0x18
// supplied them: 8 arrives as 108 and gives 10255.
const CodeTable kOld25{{0, 0, 10249}, {1, 3, 10250}, {100, 100, 10253}, {101, 101, 10254}, {108, 108, 10255}, {116, 116, 10256}};
const CodeTable kOld28{{65536, 65536, 10346}, {65535, 65535, 10347}, {0, 0, 10351}, {1, 1, 10349}};
const CodeTable kOld29{{65535, 65535, 10352}, {1, 1, 10354}, {0, 0, 10356}};
const CodeTable kOld30{{65535, 65535, 10357}, {1, 1, 10359}, {0, 0, 10361}};
const CodeTable kOld47{{0, 0, 10362}, {1, 1, 10363}, {2, 2, 10365}, {4, 6, 10366}};

// Rows 34 to 46 have to stay together and in this order, as the setter reaches them as 33 + k.
const ItemEntry kOldItems[] = {
    {10028, 3, 260, -1, nullptr}, {10029, 3, 64, -1, nullptr}, {10030, 3, 64, -1, nullptr},
    {10000, 2, 0, -1, imageItemCodes(7)}, {10001, 3, 16, -1, nullptr}, {10002, 3, 16, -1, nullptr},
    {10007, 2, 0, -1, &kOld6}, {10005, 3, 16, -1, nullptr}, {10006, 3, 16, -1, nullptr},
    {10031, 3, 16, -1, nullptr}, {10009, 3, 64, 10531, nullptr}, {10011, 3, 16, 10531, nullptr},
    {10032, 3, 16, -1, nullptr}, {10033, 2, 0, -1, &kOld13}, {10013, 3, 16, -1, nullptr},
    {10014, 2, 0, -1, imageItemCodes(29)}, {10034, 2, 0, -1, nullptr}, {0, 3, 32, -1, nullptr},
    {0, 3, 64, -1, nullptr}, {10012, 2, 0, -1, &kOld19}, {10037, 2, 0, -1, &kOld20},
    {10004, 3, 16, -1, nullptr}, {10016, 2, 0, -1, imageItemCodes(38)}, {10038, 2, 0, -1, &kOld23},
    {10008, 2, 0, -1, &shootingModeCodes()}, {10003, 2, 0, -1, &kOld25}, {10039, 2, 0, -1, imageItemCodes(47)},
    {10017, 2, 0, -1, nullptr}, {-1, 2, 0, -1, &kOld28}, {-1, 2, 0, -1, &kOld29},
    {-1, 2, 0, -1, &kOld30}, {10040, 3, 16, -1, nullptr}, {10041, 3, 16, -1, nullptr},
    {10023, 2, 0, -1, nullptr},
    {10053, 2, 0, -1, imageItemCodes(95)}, {10054, 2, 0, -1, imageItemCodes(96)}, {10055, 2, 0, -1, imageItemCodes(97)},
    {10056, 2, 0, -1, imageItemCodes(98)}, {10057, 2, 0, -1, imageItemCodes(99)}, {10058, 2, 0, -1, imageItemCodes(100)},
    {10059, 2, 0, -1, imageItemCodes(101)}, {10060, 2, 0, -1, imageItemCodes(102)}, {10061, 2, 0, -1, imageItemCodes(103)},
    {10062, 2, 0, -1, imageItemCodes(104)}, {10063, 2, 0, -1, imageItemCodes(105)}, {10064, 2, 0, -1, imageItemCodes(106)},
    {10065, 2, 0, -1, imageItemCodes(107)},
    {10018, 2, 0, -1, &kOld47}, {10042, 2, 0, -1, &kOld13}, {10043, 2, 0, -1, &kOld13},
    {10020, 3, 32, -1, nullptr}, {10021, 3, 43, -1, nullptr},
};
static_assert(std::size(kOldItems) == 52);

// Covers just the codes setSimpleImageProp sends, 1 to 7 and 255 for the others.
const CodeTable kSimpleModes{{3, 3, 10585}, {2, 2, 10586}, {1, 1, 10587}, {4, 4, 10588}, {7, 7, 10589}, {5, 5, 10590}, {6, 6, 10591}, {255, 255, 10592}};
const ItemEntry kSimpleItems[] = {
    {0, 3, 260, -1, nullptr}, {0, 3, 64, -1, nullptr}, {0, 3, 64, -1, nullptr}, {0, 3, 64, -1, nullptr},
    {0, 3, 16, -1, nullptr}, {0, 3, 16, -1, nullptr}, {0, 3, 16, -1, nullptr}, {0, 2, 0, -1, &kSimpleModes},
    {0, 3, 16, -1, nullptr},
};
// clang-format on

}  // namespace

// The first call reads kShootingItems, so it must not come before that array is initialised.
pt::ItemTable& shootingItems()
{
    static pt::ItemTable table(kShootingItems);
    return table;
}

pt::ItemTable& oldImageItems()
{
    static pt::ItemTable table(kOldItems);
    return table;
}

pt::ItemTable& simpleItems()
{
    static pt::ItemTable table(kSimpleItems);
    return table;
}

// The same object that item 12 of kShootingItems points to.
const pt::CodeTable& imageSizeCodes()
{
    return kImageSizes;
}

}  // namespace ptb
