// The local model choice for a row or a column of panning shots.
#include <cmath>

#include "geometry/CGeometry.h"
#include "geometry/Units.h"
#include "registration/CMergeTwo.h"
#include "registration/LocalModelRules.h"

namespace {

// Parameter sets of the model choice (count, then indexes): a row fits the pan (1) and
// the vertical shift (4), a column the tilt (0) and the horizontal shift (3).
struct ModelSets {
    int r[6];
    int a[3];
    int b[5];
    int b2[4];
    int c[6];
    // The correction of a second look: pan (tilt), roll, the shift across and the
    // magnification. The shift along the pair would trade places with the pan over a
    // narrow overlap, and the two together throw the panorama's layout off.
    int correction[5];
    int rotation;     // C's parameter measured against the angle of view
    int translation;  // C's parameter measured against the sensor extent
};

constexpr ModelSets kRowSets{{5, 1, 2, 3, 4, 5}, {2, 1, 4}, {4, 1, 3, 4, 5}, {3, 1, 2, 4},
                             {5, 1, 2, 3, 4, 5}, {4, 1, 2, 4, 5}, 1, 3};
constexpr ModelSets kColumnSets{{5, 0, 2, 3, 4, 5}, {2, 0, 3}, {4, 0, 3, 4, 5}, {3, 0, 2, 3},
                                {5, 0, 2, 3, 4, 5}, {4, 0, 2, 3, 5}, 0, 4};

// The estimators take non-const lists; they only read them.
int* Set(const int* s) { return const_cast<int*>(s); }

}  // namespace

void CMergeTwo::ChooseLocalModel(CGeometry& local, const CGeometry& initial,
                                 const CTwoPointList& list,
                                 const LocalModelRules& rules) const
{
    const bool row = m_wMergeDir == QLDEF_HDIR;
    const ModelSets& sets = row ? kRowSets : kColumnSets;

    if (initial.GetParamAt(2) != 0) {
        // The search found a roll: it is fitted at once.
        local.EstParam2(list, rules.fitAllWhenRolled ? nullptr : Set(sets.r));
        return;
    }

    CGeometry a(local);
    const double rA = a.EstParam2(list, Set(sets.a));
    CGeometry b(local);
    const double rB = b.EstParam2(list, Set(sets.b));
    CGeometry c(b);
    c.Multiply2(&initial, &b);

    double snrWidth = 0, snrHeight = 0;
    c.GetSnrSize(&snrWidth, &snrHeight);
    const double extent = row ? snrWidth : snrHeight;
    const double focal = c.GetSnrFocal();
    const double shiftPercent = std::fabs(c.GetParamAt(sets.translation)) / extent * 100;
    const double turnPercent = std::fabs(c.GetParamAt(sets.rotation)) /
                               (2 * std::atan((extent / 2) / focal)) * 100;

    const double gain = rA - rB;
    const bool tryRoll = (!rules.hasLowerGain || gain > rules.lowerGain) &&
                         gain < rules.upperGain && turnPercent > shiftPercent &&
                         shiftPercent <= 20;
    if (tryRoll) {
        const double rC = c.EstParam2(list, Set(sets.c));
        const double roll = RADtoDEG(c.GetParamAt(2));
        const bool keepC = rB - rC > rules.keepRollGain && std::fabs(roll) <= m_dbMaxRole;
        local = keepC ? c : b;
    } else {
        const double rB2 = b.EstParam2(list, Set(sets.b2));
        const double roll = RADtoDEG(b.GetParamAt(2));
        const bool keepB = rA - rB2 > rules.keepShiftGain && std::fabs(roll) <= m_dbMaxRole;
        local = keepB ? b : a;
    }
}

void CMergeTwo::FitCorrection(CGeometry& correction, const CTwoPointList& list) const
{
    const ModelSets& sets = m_wMergeDir == QLDEF_HDIR ? kRowSets : kColumnSets;
    correction.EstParam2(list, Set(sets.correction));
}
