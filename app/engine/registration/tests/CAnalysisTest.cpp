/*
 * Builds lists of point pairs with chosen displacements and checks how CAnalysis groups them,
 * reduces a list to one group, counts pairs near a group, measures spread and drops pairs that
 * disagree with a geometry. The analysis works on the caller's list and leaves its marks in the
 * pairs: m_nIndex holds the list position of the seed that took the pair, m_nFlag on a cluster's
 * seed holds the member count, and -1 means free. Expected seeds therefore depend on the order in
 * which pairs are added. Reductions are run on copies, so the analysed list stays complete.
 */
#include "registration/CAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Units.h"

namespace {

struct Disp {
    int dx;
    int dy;
};

// A pair at a grid position whose first point lies (dx, dy) beyond its second one.
void AddPair(CTwoPointList& list, Disp d, int value = 0)
{
    // The count before appending picks the grid place, nine to a row: pair 10 gets its second
    // point at (17, 21). Places differ while displacements repeat, so grouping has to come from
    // the displacement and not from the position.
    const int n = list.GetCount();
    auto* pair = new CTwoPoint<int>;
    pair->m_ptSnd = CPoint(10 + 7 * (n % 9), 10 + 11 * (n / 9));
    pair->m_ptFst = CPoint(pair->m_ptSnd.x + d.dx, pair->m_ptSnd.y + d.dy);
    pair->m_nValue = value;
    list.AddTail(pair);
}

void AddPairs(CTwoPointList& list, const std::vector<Disp>& disps)
{
    for (Disp d : disps)
        AddPair(list, d);
}

std::vector<Disp> Repeat(Disp d, int count)
{
    return std::vector<Disp>(count, d);
}

// Ends at the first null, so it relies on GetCluster returning null for the index just past the
// last cluster.
std::vector<int> Seeds(const CAnalysis& analysis)
{
    std::vector<int> seeds;
    for (int k = 0; analysis.GetCluster(k); ++k)
        seeds.push_back(analysis.GetCluster(k)->nSeed);
    return seeds;
}

// Flow types: a displacement is compared as dx and dy, or as length and angle in degrees.
const int kCartesian = 0;
const int kPolar = 1;

// Ten pairs displaced by (12, -5) give or take a pixel, between scattered outliers.
class AnalysisDominantShift : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Disp outliers[] = {{-30, 4}, {2, 40}, {25, 25}, {-8, -33}, {45, -2}, {0, 0}};
        const Disp shift[] = {{12, -5}, {13, -5}, {11, -4}, {12, -6}, {12, -5},
                              {12, -4}, {11, -5}, {13, -6}, {12, -5}, {12, -5}};
        // An outlier goes in before shift pairs 0, 2, 4, 6 and 8, and the sixth goes in at the
        // end. List position 0 is thus an outlier and position 1 the first shift pair, which the
        // tests expect as the seed.
        int o = 0;
        for (int i = 0; i < 10; ++i) {
            if (i % 2 == 0 && o < 6)
                AddPair(list, outliers[o++], 1000);
            AddPair(list, shift[i], 100 + i);
        }
        while (o < 6)
            AddPair(list, outliers[o++], 1000);
    }

    bool IsShiftPair(const CTwoPoint<int>& p) const
    {
        const int dx = p.m_ptFst.x - p.m_ptSnd.x, dy = p.m_ptFst.y - p.m_ptSnd.y;
        return std::abs(dx - 12) <= 1 && std::abs(dy + 5) <= 1;
    }

    CTwoPointList list;
};

TEST_F(AnalysisDominantShift, CartesianClusterIsTheShift)
{
    CAnalysis analysis(&list, 3, 3, kCartesian, 0);
    ASSERT_TRUE(analysis.MakeCluster(0));
    EXPECT_EQ(analysis.m_nCluster, 1);
    const tagDISP_CLUSTER* c = analysis.GetCluster(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->nSeed, 1);  // the first shift pair, behind an outlier
    EXPECT_EQ(c->nMember, 10);
    // The ten shifts average exactly (12, -5), which is also the seed's own displacement, so this
    // check holds for either reading. The polar test, with its 1e-9 tolerance, is the one that
    // pins the value to the seed.
    EXPECT_DOUBLE_EQ(c->dbFlow1, 12);
    EXPECT_DOUBLE_EQ(c->dbFlow2, -5);
    // The values sum to 1045, and the mean of 104.5 is cut to an integer.
    EXPECT_EQ(c->nValue, 104);  // mean of 100..109; the outliers score 1000
    const CTwoPoint<int>* seed = list[1];
    EXPECT_DOUBLE_EQ(c->dbFstX, seed->m_ptFst.x);
    EXPECT_DOUBLE_EQ(c->dbSndY, seed->m_ptSnd.y);
    // The seed carries the member count, while each member's m_nIndex below names the seed's list
    // position, 1.
    EXPECT_EQ(seed->m_nFlag, 10);

    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const CTwoPoint<int>& p = *list.NextRecord(pos);
        if (IsShiftPair(p))
            EXPECT_EQ(p.m_nIndex, 1);
        else
            EXPECT_NE(p.m_nIndex, 1);
    }

    CTwoPointList dominant;
    dominant = list;
    ASSERT_EQ(analysis.GetClusterAt(0, 3, 3, &dominant), &dominant);
    EXPECT_EQ(dominant.GetCount(), 10);
    for (POSITION pos = dominant.GetHeadPosition(); pos;)
        EXPECT_TRUE(IsShiftPair(*dominant.NextRecord(pos)));
}

TEST_F(AnalysisDominantShift, PolarClusterIsTheShiftInBothDirections)
{
    // The length is 13. Direction 0 takes the angle as atan(dy / dx), about -22.6 degrees, and
    // direction 1 as atan(dx / dy), about -67.4.
    const double length = std::sqrt(12.0 * 12 + 5 * 5);
    struct Case {
        int direction;
        double angle;
    } cases[] = {{0, RADtoDEG(std::atan(-5.0 / 12))}, {1, RADtoDEG(std::atan(12.0 / -5))}};
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.direction);
        // The tolerances must admit all ten pairs: (13, -6) is about 1.32 longer than the seed,
        // and (12, -4) lies about 4.2 degrees off it.
        CAnalysis analysis(&list, 1.5, 6, kPolar, cs.direction);
        ASSERT_TRUE(analysis.MakeCluster(0));
        const tagDISP_CLUSTER* c = analysis.GetCluster(0);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->nSeed, 1);
        EXPECT_NEAR(c->dbFlow1, length, 1e-9);
        EXPECT_NEAR(c->dbFlow2, cs.angle, 1e-9);
        EXPECT_DOUBLE_EQ(list[1]->m_dbLength, length);  // displacement left in the pair

        CTwoPointList dominant;
        // A fresh copy for each direction; reducing the list itself would take the outliers away
        // from the second case.
        dominant = list;
        analysis.GetClusterAt(0, 1.5, 6, &dominant);
        EXPECT_EQ(dominant.GetCount(), 10);
        for (POSITION pos = dominant.GetHeadPosition(); pos;)
            EXPECT_TRUE(IsShiftPair(*dominant.NextRecord(pos)));
    }
}

TEST(CAnalysisClusters, NeedMoreThanThreeMembers)
{
    // Three and four members lie on either side of the limit: with three, MakeCluster finds
    // nothing and returns false.
    for (int members : {3, 4}) {
        SCOPED_TRACE(members);
        CTwoPointList list;
        AddPairs(list, Repeat({5, 5}, members));
        CAnalysis analysis(&list, 1, 1, kCartesian, 0);
        EXPECT_EQ(analysis.MakeCluster(0), members > 3);
        EXPECT_EQ(analysis.m_nCluster, members > 3 ? 1 : 0);
        // Either way the group keeps its seed's mark.
        for (POSITION pos = list.GetHeadPosition(); pos;)
            EXPECT_EQ(list.NextRecord(pos)->m_nIndex, 0);
    }
}

TEST(CAnalysisClusters, SmallGroupsKeepTheirPairsFromLaterSeeds)
{
    // Seed 0 takes the two 11s but stays a group of 3; seed 3 would reach them, yet only
    // gets itself and the three 13s.
    CTwoPointList list;
    // With tolerance 1, the seed at 12 would reach both 11s and all three 13s, six pairs in all.
    // The 11s already belong to seed 0, so four remain.
    AddPairs(list, {{10, 0}, {11, 0}, {11, 0}, {12, 0}, {13, 0}, {13, 0}, {13, 0}});
    CAnalysis analysis(&list, 1, 1, kCartesian, 0);
    ASSERT_TRUE(analysis.MakeCluster(0));
    ASSERT_EQ(analysis.m_nCluster, 1);
    EXPECT_EQ(analysis.GetCluster(0)->nSeed, 3);
    EXPECT_EQ(analysis.GetCluster(0)->nMember, 4);
    const int expected[] = {0, 0, 0, 3, 3, 3, 3};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(list[i]->m_nIndex, expected[i]) << i;
    EXPECT_EQ(list[0]->m_nFlag, -1);  // no cluster, no count
}

TEST(CAnalysisClusters, LargestFirstEqualSizesInSeedOrder)
{
    CTwoPointList list;
    AddPairs(list, Repeat({10, 0}, 5));
    AddPairs(list, Repeat({30, 0}, 7));
    AddPairs(list, Repeat({50, 0}, 5));
    AddPairs(list, Repeat({70, 0}, 6));
    CAnalysis analysis(&list, 2, 2, kCartesian, 0);
    ASSERT_TRUE(analysis.MakeCluster(0));
    EXPECT_EQ(analysis.m_nCluster, 4);
    // The groups start at positions 0, 5, 12 and 17 with 5, 7, 5 and 6 members. Sorting by size
    // gives 5, 17, and then the two fives in seed order, 0 before 12.
    EXPECT_EQ(Seeds(analysis), (std::vector<int>{5, 17, 0, 12}));

    // A rebuild gives the same clusters, not duplicates.
    ASSERT_TRUE(analysis.MakeCluster(0));
    EXPECT_EQ(Seeds(analysis), (std::vector<int>{5, 17, 0, 12}));
}

TEST(CAnalysisClusters, ToleranceIsInclusive)
{
    CTwoPointList list;
    // Around the seed (10, 0), the pairs (13, 0) and (10, -3) lie exactly 3 away and belong; (14,
    // 0) and (10, 4) lie 4 away and do not.
    AddPairs(list, {{10, 0}, {10, 0}, {13, 0}, {10, -3}, {14, 0}, {10, 4}});
    CAnalysis analysis(&list, 3, 3, kCartesian, 0);
    ASSERT_TRUE(analysis.MakeCluster(0));
    EXPECT_EQ(analysis.GetCluster(0)->nMember, 4);

    CTwoPointList kept;
    kept = list;
    analysis.GetClusterAt(0, 3, 3, &kept);
    ASSERT_EQ(kept.GetCount(), 4);
    // The survivors keep their list order, so positions 2 and 3 are still the two borderline
    // pairs.
    EXPECT_EQ(kept[2]->m_ptFst.x - kept[2]->m_ptSnd.x, 13);
    EXPECT_EQ(kept[3]->m_ptFst.y - kept[3]->m_ptSnd.y, -3);
}

TEST(CAnalysisClusters, MarksFromAnEarlierPassDoNotBlockClustering)
{
    CTwoPointList list;
    AddPairs(list, Repeat({4, 4}, 5));
    // Any index other than -1 reads as taken, so MakeCluster has to clear old marks before it
    // looks for seeds.
    list.ReSetIndex(2);  // as a copy of a clustered list carries them
    CAnalysis analysis(&list, 1, 1, kCartesian, 0);
    ASSERT_TRUE(analysis.MakeCluster(0));
    EXPECT_EQ(analysis.GetCluster(0)->nMember, 5);
}

TEST(CAnalysisClusters, DestructionFreesEveryMark)
{
    CTwoPointList list;
    AddPairs(list, Repeat({4, 4}, 5));
    AddPairs(list, {{20, 0}});
    {
        CAnalysis analysis(&list, 1, 1, kCartesian, 0);
        ASSERT_TRUE(analysis.MakeCluster(0));
        ASSERT_EQ(list[0]->m_nFlag, 5);
    }
    // Run after the inner scope has closed, since it is the destructor that resets the marks. The
    // lone pair at the end must be freed too, although it joined no cluster.
    auto expectFree = [&list] {
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            const CTwoPoint<int>& p = *list.NextRecord(pos);
            EXPECT_EQ(p.m_nFlag, -1);
            EXPECT_EQ(p.m_nIndex, -1);
        }
    };
    expectFree();

    // Also when it never clustered.
    list.ReSetIndex(7);
    list.ReSetFlag(7);
    { CAnalysis unused(&list, 1, 1, kCartesian, 0); }
    expectFree();
}

TEST(CAnalysisCount, PolarAngleOnlyCountsEveryTakenPairOfThatAngle)
{
    CTwoPointList list;
    AddPairs(list, Repeat({20, 0}, 5));   // cluster 0, angle 0
    AddPairs(list, Repeat({40, 1}, 4));   // cluster 1, angle 1.4
    AddPairs(list, Repeat({0, 30}, 4));   // cluster 2, angle 90
    AddPairs(list, {{60, 0}, {30, 2}});   // lone pairs, angles 0 and 3.8
    AddPairs(list, {{0, 0}});             // coincident points: no angle, never taken
    CAnalysis analysis(&list, 3, 3, kPolar, 0);
    // No MakeCluster call is needed first: counting does the clustering itself, as the cluster
    // count checked next shows. A tolerance of 0 switches its test off, so here only the angle
    // decides, and the lone pair (60, 0) counts as well.
    EXPECT_EQ(analysis.PntCntInCluster(0, 0, 2.0), 5 + 4 + 1);
    EXPECT_EQ(analysis.m_nCluster, 3);
    EXPECT_EQ(analysis.PntCntInCluster(0, 3, 0), 5);    // length within 3 of 20
    // With no test left, all pairs but the coincident one count: 5 + 4 + 4 + 2.
    EXPECT_EQ(analysis.PntCntInCluster(1, 0, 0), 15);   // both tests off
    EXPECT_EQ(analysis.PntCntInCluster(3, 0, 0), 0);    // no such cluster
    EXPECT_EQ(analysis.PntCntInCluster(-1, 0, 0), 0);
}

TEST(CAnalysisCount, NothingWithoutACluster)
{
    CTwoPointList list;
    // Three equal pairs are one short of a cluster, so there is no reference displacement to count
    // against.
    AddPairs(list, Repeat({20, 0}, 3));
    CAnalysis analysis(&list, 3, 3, kPolar, 0);
    EXPECT_EQ(analysis.PntCntInCluster(0, 0, 2.0), 0);

    CAnalysis none(nullptr, 3, 3, kPolar, 0);
    EXPECT_FALSE(none.MakeCluster(0));
    EXPECT_EQ(none.PntCntInCluster(0, 0, 0), 0);
}

TEST(CAnalysisReduce, IndexBeyondTheLastMeansTheLast)
{
    CTwoPointList list;
    AddPairs(list, Repeat({10, 0}, 6));
    AddPairs(list, Repeat({30, 0}, 4));
    CAnalysis analysis(&list, 1, 1, kCartesian, 0);
    ASSERT_TRUE(analysis.MakeCluster(0));

    CTwoPointList reduced;
    reduced = list;
    // Only clusters 0 and 1 exist; index 5 falls back to cluster 1, the four pairs displaced by
    // 30.
    ASSERT_NE(analysis.GetClusterAt(5, 1, 1, &reduced), nullptr);
    ASSERT_EQ(reduced.GetCount(), 4);
    EXPECT_EQ(reduced[0]->m_ptFst.x - reduced[0]->m_ptSnd.x, 30);
}

TEST(CAnalysisReduce, NullLeavesTheListAlone)
{
    CTwoPointList list;
    AddPairs(list, Repeat({10, 0}, 3));
    AddPairs(list, {{40, 0}});
    CTwoPointList copy;
    copy = list;

    CAnalysis analysis(&list, 1, 1, kCartesian, 0);
    EXPECT_EQ(analysis.GetClusterAt(0, 1, 1, &copy), nullptr);  // before any clustering
    EXPECT_FALSE(analysis.MakeCluster(0));
    EXPECT_EQ(analysis.GetClusterAt(0, 1, 1, &copy), nullptr);  // no cluster formed
    EXPECT_EQ(analysis.GetClusterAt(0, 1, 1, nullptr), nullptr);
    EXPECT_EQ(copy.GetCount(), 4);

    CAnalysis none(nullptr, 1, 1, kCartesian, 0);
    EXPECT_EQ(none.GetClusterAt(0, 1, 1, &copy), nullptr);
}

// The variances divide by n - 1. For dx 1, 2, 3, 4 the mean is 2.5 and the squares sum to 5,
// giving 5/3; for dy 0, 0, 0, 8 the mean is 2 and the sum 48, giving 16.
TEST(CAnalysisSpread, SampleVariances)
{
    CTwoPointList list;
    AddPairs(list, {{1, 0}, {2, 0}, {3, 0}, {4, 8}});  // var dx 5/3, var dy 16
    CTwoPointList line;
    AddPairs(line, {{3, 4}, {6, 8}, {9, 12}});         // lengths 5, 10, 15, one angle
    CTwoPointList turn;
    AddPairs(turn, {{10, 0}, {10, 10}});               // angles 0 and 45
    // For two values, the sample variance is half their squared difference; the lengths are 10 and
    // about 14.14.
    const double turnLength = (std::sqrt(200.0) - 10) * (std::sqrt(200.0) - 10) / 2;

    struct Case {
        CTwoPointList* list;
        int flowType;
        int direction;
        double first;
        double second;
    } cases[] = {
        {&list, kCartesian, 0, 5.0 / 3, 16},
        {&list, kCartesian, 1, 16, 5.0 / 3},
        {&line, kPolar, 0, 25, 0},
        {&line, kPolar, 1, 25, 0},
        {&turn, kPolar, 0, turnLength, 45 * 45 / 2.0},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(testing::Message() << cs.flowType << "/" << cs.direction);
        CAnalysis analysis(cs.list, 1, 1, cs.flowType, 0);
        double first = -1, second = -1;
        analysis.GetBunsan(*cs.list, &first, &second, cs.direction);
        EXPECT_NEAR(first, cs.first, 1e-9);
        EXPECT_NEAR(second, cs.second, 1e-9);
    }
}

TEST(CAnalysisSpread, UndefinedCasesWriteNothingOrInfinity)
{
    CTwoPointList list;
    AddPairs(list, {{1, 0}, {2, 0}});
    struct Case {
        int flowType;
        int direction;
    } silent[] = {{kCartesian, 2}, {2, 0}, {-1, 1}};
    // The -1 written beforehand must survive, which shows that an unknown flow type or direction
    // leaves the outputs untouched. A caller has to initialise them.
    for (const Case& cs : silent) {
        CAnalysis analysis(&list, 1, 1, cs.flowType, 0);
        double first = -1, second = -1;
        analysis.GetBunsan(list, &first, &second, cs.direction);
        EXPECT_EQ(first, -1);
        EXPECT_EQ(second, -1);
    }

    CTwoPointList single;
    AddPairs(single, {{3, 4}});
    CTwoPointList empty;
    // Fewer than two pairs have no sample variance; the result is infinity, which compares above
    // every finite spread. Starting from 0 proves that it was written.
    for (CTwoPointList* l : {&single, &empty}) {
        for (int flowType : {kCartesian, kPolar}) {
            CAnalysis analysis(l, 1, 1, flowType, 0);
            double first = 0, second = 0;
            analysis.GetBunsan(*l, &first, &second, 0);
            EXPECT_EQ(first, std::numeric_limits<double>::infinity());
            EXPECT_EQ(second, std::numeric_limits<double>::infinity());
        }
    }
}

// Carries a first point onto the plane by a fixed shift.
class ShiftGeometry : public CGeometry {
public:
    using CGeometry::GetPoint;
    // Declaring this overload would hide other GetPoint overloads of the base, hence the using
    // line above.
    int GetPoint(const CDoublePoint& p, CDoublePoint* out, const int& mapping) const override
    {
        lastMapping = mapping;
        out->x = p.x - 12;
        out->y = p.y + 5;
        return 1;
    }
    // Mutable because the const GetPoint records the mapping it was asked for.
    mutable int lastMapping = -1;
};

TEST(CAnalysisConsistency, RemovesExactlyThePairsOutsideTheTolerances)
{
    // Second points relative to where the shift puts them.
    struct Case {
        Disp miss;
        bool kept;
    } cases[] = {
        {{0, 0}, true},  {{2, 0}, true},  {{-2, 3}, true},   {{3, 0}, false},
        {{0, 4}, false}, {{0, -4}, false}, {{-3, -1}, false}, {{1, -3}, true},
    };
    CTwoPointList list;
    for (const Case& cs : cases) {
        auto* pair = new CTwoPoint<int>;
        pair->m_ptFst = CPoint(50 + list.GetCount(), 40);
        // The shift sends (50, 40) to (38, 45), so miss is exactly the pair's error against the
        // geometry. Limits of 2 in x and 3 in y are inclusive: (-2, 3) stays and (3, 0) goes.
        pair->m_ptSnd = CPoint(pair->m_ptFst.x - 12 + cs.miss.dx, 45 + cs.miss.dy);
        // The value numbers the pairs, so the survivors can be identified after the removal.
        pair->m_nValue = list.GetCount();
        list.AddTail(pair);
    }
    ShiftGeometry g;
    CAnalysis analysis(&list, 1, 1, kCartesian, 0);
    EXPECT_TRUE(analysis.RemoveInconsistent(list, &g, 2.0, 3.0));
    EXPECT_EQ(g.lastMapping, 3);  // the plane

    std::vector<int> kept;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        kept.push_back(list.NextRecord(pos)->m_nValue);
    std::vector<int> expected;
    for (int i = 0; i < int(std::size(cases)); ++i)
        if (cases[i].kept)
            expected.push_back(i);
    EXPECT_EQ(kept, expected);

    // Without a geometry there is nothing to compare with: the call succeeds and keeps every pair,
    // even at zero tolerance.
    EXPECT_TRUE(analysis.RemoveInconsistent(list, nullptr, 0, 0));
    EXPECT_EQ(list.GetCount(), int(expected.size()));
}

} // namespace
