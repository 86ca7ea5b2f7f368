/*
 * Checks which corner tables CDib::SetColorTable picks for a grid cell. Each case makes the named
 * tables null, calls the function once and turns the four returned pointers into a string that is
 * compared with the expected one. Only addresses are compared; what the tables contain plays no
 * part.
 */
#include "dib/CDib.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tables 0 to 3 are the image's left-top, left-bottom, right-bottom and right-top
// corner tables. Expected picks read left-top, right-top, left-bottom, right-bottom;
// '-' is a null pick.
struct Case {
    int x, y, columns, rows;
    const char* missing;  // tables that are null
    const char* picks;
};

// Cell 1,0 of a 3x3 grid expects 1212, and 2222 once table 1 is null. A null is not replaced
// everywhere: the middle cell without table 0 expects a null as its first pick.
const Case kCases[] = {
    {0, 0, 1, 1, "", "2222"},
    {0, 0, 3, 3, "", "2222"},
    {2, 0, 3, 3, "", "1111"},
    {2, 0, 3, 3, "1", "2222"},
    {0, 2, 3, 3, "", "3333"},
    {0, 2, 3, 3, "3", "2222"},
    {2, 2, 3, 3, "", "0000"},
    {2, 2, 3, 3, "0", "2222"},
    {1, 0, 3, 3, "", "1212"},
    {1, 0, 3, 3, "1", "2222"},
    {0, 1, 3, 3, "", "3322"},
    {0, 1, 3, 3, "3", "2222"},
    {2, 1, 3, 3, "", "0011"},
    {2, 1, 3, 3, "0", "2211"},
    {2, 1, 3, 3, "01", "2222"},
    {1, 2, 3, 3, "", "0303"},
    {1, 2, 3, 3, "0", "2323"},
    {1, 2, 3, 3, "3", "0000"},
    {1, 2, 3, 3, "03", "2222"},
    {1, 1, 3, 3, "", "0312"},
    {1, 1, 3, 3, "13", "0002"},
    {1, 1, 3, 3, "0", "-312"},
    // A single column or row: the corner rows come first.
    {0, 2, 1, 3, "", "3333"},
    {2, 0, 3, 1, "", "1111"},
    {0, 0, 1, 3, "", "2222"},
};

TEST(DibColorTable, PicksCornerTablesByGridPosition)
{
    unsigned char storage[4] = {};
    // Its address fills the picks beforehand, so an entry the call does not write shows as '?' and
    // cannot pass for a null pick.
    unsigned char untouched = 0;
    for (const Case& c : kCases) {
        unsigned char* tables[4];
        for (int k = 0; k < 4; ++k)
            tables[k] = std::string(c.missing).find(char('0' + k)) == std::string::npos
                            ? &storage[k]
                            : nullptr;
        unsigned char* out[4] = {&untouched, &untouched, &untouched, &untouched};
        CDib::SetColorTable(CPoint(c.x, c.y), c.columns, c.rows, tables, out);

        std::string picks;
        for (unsigned char* table : out)
            picks += table == &untouched ? '?' : table ? char('0' + (table - storage)) : '-';
        EXPECT_EQ(picks, c.picks) << "cell " << c.x << "," << c.y << " of " << c.columns << "x"
                                  << c.rows << ", missing '" << c.missing << "'";
    }
}

}  // namespace
