// Choosing the corner colour tables of one image of a grid panorama. An image borrows
// the tables of the corners it shares with its neighbours; the right-bottom table is
// the fallback wherever a corner has none.
#include <cstdint>

#include "dib/CDib.h"

namespace {

constexpr unsigned short QLDEF_LEFTTOP = 0;
constexpr unsigned short QLDEF_LEFTBOTTOM = 1;
constexpr unsigned short QLDEF_RIGHTBOTTOM = 2;
constexpr unsigned short QLDEF_RIGHTTOP = 3;
constexpr int kNone = -1;

enum class Where { First, Last, Inner, Any };  // a cell's place along one grid axis
enum class Needs { Nothing, LeftBottomSet, LeftBottomNull, RightTopSet, RightTopNull };

// A table, or its fallback when that one is null.
struct Pick {
    int table;
    int fallback = kNone;
};

struct Rule {
    Where x;
    Where y;
    Needs needs;
    Pick out[4];  // left-top, right-top, left-bottom, right-bottom
};

constexpr int LT = QLDEF_LEFTTOP, LB = QLDEF_LEFTBOTTOM, RB = QLDEF_RIGHTBOTTOM,
              RT = QLDEF_RIGHTTOP;

// Tested in order; the first rule that matches decides.
constexpr Rule kRules[] = {
    {Where::First, Where::First, Needs::Nothing, {{RB}, {RB}, {RB}, {RB}}},
    {Where::Last, Where::First, Needs::Nothing, {{LB, RB}, {LB, RB}, {LB, RB}, {LB, RB}}},
    {Where::First, Where::Last, Needs::Nothing, {{RT, RB}, {RT, RB}, {RT, RB}, {RT, RB}}},
    {Where::Last, Where::Last, Needs::Nothing, {{LT, RB}, {LT, RB}, {LT, RB}, {LT, RB}}},
    {Where::Inner, Where::First, Needs::LeftBottomSet, {{LB}, {RB}, {LB}, {RB}}},
    {Where::Inner, Where::First, Needs::LeftBottomNull, {{RB}, {RB}, {RB}, {RB}}},
    {Where::First, Where::Inner, Needs::RightTopSet, {{RT}, {RT}, {RB}, {RB}}},
    {Where::First, Where::Inner, Needs::RightTopNull, {{RB}, {RB}, {RB}, {RB}}},
    {Where::Last, Where::Inner, Needs::Nothing, {{LT, RB}, {LT, RB}, {LB, RB}, {LB, RB}}},
    {Where::Inner, Where::Last, Needs::RightTopSet, {{LT, RB}, {RT}, {LT, RB}, {RT}}},
    {Where::Inner, Where::Last, Needs::RightTopNull, {{LT, RB}, {LT, RB}, {LT, RB}, {LT, RB}}},
    {Where::Any, Where::Any, Needs::Nothing, {{LT}, {RT, LT}, {LB, LT}, {RB}}},
};

bool IsAt(Where where, int i, int last)
{
    switch (where) {
    case Where::First: return i == 0;
    case Where::Last: return i == last;
    case Where::Inner: return 0 < i && i < last;
    case Where::Any: return true;
    }
    return false;
}

bool Holds(Needs needs, unsigned char* const* tables)
{
    switch (needs) {
    case Needs::Nothing: return true;
    case Needs::LeftBottomSet: return tables[LB] != nullptr;
    case Needs::LeftBottomNull: return tables[LB] == nullptr;
    case Needs::RightTopSet: return tables[RT] != nullptr;
    case Needs::RightTopNull: return tables[RT] == nullptr;
    }
    return false;
}

unsigned char* Choose(const Pick& pick, unsigned char* const* tables)
{
    unsigned char* table = tables[pick.table];
    return table || pick.fallback == kNone ? table : tables[pick.fallback];
}

}  // namespace

void CDib::SetColorTable(const CPoint& cell, const int& columns, const int& rows,
                         unsigned char* const* tables, unsigned char** out)
{
    const int lastColumn = columns - 1, lastRow = rows - 1;
    for (const Rule& rule : kRules) {
        if (IsAt(rule.x, cell.x, lastColumn) && IsAt(rule.y, cell.y, lastRow) &&
            Holds(rule.needs, tables)) {
            for (int k = 0; k < 4; ++k)
                out[k] = Choose(rule.out[k], tables);
            return;
        }
    }
}
