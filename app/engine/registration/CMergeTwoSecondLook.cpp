// The pair geometry found at the search size, looked at again at the size of the
// records' own images. One pixel of the 160-pixel search copy is several of the
// panorama's, and a model chosen there may miss a roll of a few degrees or sit a
// search pixel off in the overlap's far corners: where the seam fades one photo into
// the other, the viewer then sees a double. Matching at the larger size around where
// the geometry puts every template measures what it misses; a small correction of the
// pair's model is fitted to that, and what is left after it is what no model of the
// pair can mend (a focal length other than the lens had, most often).
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/CGeometry.h"
#include "geometry/CTwoPointList.h"
#include "geometry/Mapping.h"
#include "records/CParamBox.h"
#include "registration/BorrowedDib.h"
#include "registration/CMergeTwo.h"
#include "registration/CProcImage.h"
#include "registration/CTmpltMatchFine.h"

namespace {

// Where the geometry already puts every match this close (root mean square, pixels of
// the records' images) the pair agrees, and a stitch that agrees is not moved by the
// matching noise of a second look.
constexpr double kAgreesAlready = 0.75;
// The larger images must be this much larger than the search copy to tell more.
constexpr double kLeastGain = 1.5;
// The first look reaches as far as a search pixel's error carried to the larger size
// and a roll the search missed; the second, around the corrected geometry, only as far
// as the first look's fit may still be off.
constexpr int kFirstRange = 10;
constexpr int kSecondRange = 4;
// Fewer matches than this cannot be trusted to correct a model over a whole overlap.
constexpr int kLeastMatches = 12;
// A match whose remainder after a fit exceeds this many times the median one (and a
// pixel and a half) shows something else than the two photos' common scene: a
// parallax, a moving figure, a repeated pattern; it is left out.
constexpr double kOutlierFactor = 3.0;
constexpr double kOutlierFloor = 1.5;

CDoublePoint FirstPoint(const CTwoPoint<int>& pair)
{
    return CDoublePoint(pair.m_ptFst.x + pair.m_dbFstFracX, pair.m_ptFst.y + pair.m_dbFstFracY);
}

// How far the correction leaves each pair's points apart: a pair holds a point of the
// first image and where the geometry matched against puts its match, in the first
// image's frame.
std::vector<double> Remainders(const CTwoPointList& pairs, const CGeometry* correction)
{
    std::vector<double> apart;
    for (POSITION pos = pairs.GetHeadPosition(); pos;) {
        const CTwoPoint<int>& pair = *pairs.NextRecord(pos);
        const CDoublePoint first = FirstPoint(pair);
        CDoublePoint moved = first;
        if (correction && !correction->GetPoint(first, &moved, MAPPING_PLANE))
            moved = first;
        apart.push_back(std::hypot(moved.x - pair.m_ptSnd.x, moved.y - pair.m_ptSnd.y));
    }
    return apart;
}

double RootMeanSquare(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x * x;
    return v.empty() ? 0 : std::sqrt(s / double(v.size()));
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void CopyFrame(const CTwoPointList& from, CTwoPointList* to)
{
    to->RemoveAll();
    to->m_sizeFst = from.m_sizeFst;
    to->m_sizeSnd = from.m_sizeSnd;
    to->m_sizeStep = from.m_sizeStep;
}

// The pairs whose remainder is within the outlier bound.
void KeepConsistent(const CTwoPointList& pairs, const std::vector<double>& apart,
                    CTwoPointList* kept)
{
    const double bound = std::max(kOutlierFloor, kOutlierFactor * Median(apart));
    CopyFrame(pairs, kept);
    size_t i = 0;
    for (POSITION pos = pairs.GetHeadPosition(); pos; ++i) {
        const CTwoPoint<int>& pair = *pairs.NextRecord(pos);
        if (apart[i] <= bound)
            kept->AddTail(new CTwoPoint<int>(pair));
    }
}

// A peak on the border of its search window is no peak: the match lies further out or
// nowhere.
void DropBorderPeaks(const CTwoPointList& pairs, int range, CTwoPointList* kept)
{
    CopyFrame(pairs, kept);
    for (POSITION pos = pairs.GetHeadPosition(); pos;) {
        const CTwoPoint<int>& pair = *pairs.NextRecord(pos);
        const CPoint d = pair.m_ptFst - pair.m_ptSnd;
        if (std::abs(d.x) < range && std::abs(d.y) < range)
            kept->AddTail(new CTwoPoint<int>(pair));
    }
}

// Each match's point in either photo: the first image's point as matched, the second's where
// the geometry the matches were made around carries the template's place.
FocalFit FitFocalOf(const CTwoPointList& pairs, const CGeometry& around, const CSize& size, double focal)
{
    std::vector<CDoublePoint> first, second;
    for (POSITION pos = pairs.GetHeadPosition(); pos;) {
        const CTwoPoint<int>& pair = *pairs.NextRecord(pos);
        const CDoublePoint place(pair.m_ptSnd.x + pair.m_dbSndFracX, pair.m_ptSnd.y + pair.m_dbSndFracY);
        CDoublePoint inSecond;
        if (!around.GetPoint(place, &inSecond, MAPPING_PLANE))
            continue;
        first.push_back(FirstPoint(pair));
        second.push_back(inSecond);
    }
    return FitFocalLength(first, second, size, focal * std::hypot(double(size.cx), double(size.cy)));
}

}  // namespace

bool CMergeTwo::LookAgain(CProcImage& first, CProcImage& second, const CGeometry& model,
                          const CSize& size, int range, CTwoPointList* consistent,
                          CGeometry* correction, CTwoPointList* found) const
{
    CTwoPointList matches;
    matches.m_sizeFst = size;
    matches.m_sizeSnd = size;
    {
        CGeometry around(model);
        CTmpltMatchFine matcher(&first, &second, CSize(9, 9), m_wPairDir, CSize(range, range));
        matcher.GetMatchList(&around, &matches);
    }
    CTwoPointList inside;
    DropBorderPeaks(matches, range, &inside);
    if (found) {
        CopyFrame(inside, found);
        for (POSITION pos = inside.GetHeadPosition(); pos;)
            found->AddTail(new CTwoPoint<int>(*inside.NextRecord(pos)));
    }
    if (inside.GetCount() < kLeastMatches)
        return false;
    // Fitted once to every match, then again to those the first fit explains.
    CTwoPointList kept;
    KeepConsistent(inside, Remainders(inside, nullptr), &kept);
    if (kept.GetCount() < kLeastMatches)
        return false;
    CGeometry firstFit;
    firstFit.SetDimensions(size, m_pdbFocal);
    FitCorrection(firstFit, kept);
    KeepConsistent(inside, Remainders(inside, &firstFit), consistent);
    if (consistent->GetCount() < kLeastMatches)
        return false;
    correction->SetDimensions(size, m_pdbFocal);
    FitCorrection(*correction, *consistent);
    return true;
}

void CMergeTwo::SecondLook(const CGeometry& local, PairSecondLook* result) const
{
    PairSecondLook& look = *result;
    if (IsScan() || m_wShootingMode != QLDEF_SHOOT_PAN
        || (m_wMergeDir != QLDEF_HDIR && m_wMergeDir != QLDEF_VDIR))
        return;
    const CSize size = BorrowedDib(m_ppParamBox[0]->m_hDib).Size();
    const CSize searched = local.GetDimensions();
    if (size.cx <= 0 || size != BorrowedDib(m_ppParamBox[1]->m_hDib).Size() || searched.cx <= 0
        || std::max(size.cx, size.cy) < kLeastGain * std::max(searched.cx, searched.cy))
        return;

    // Both looks match the same grey copies, which only the matching reads.
    CProcImage first, second;
    {
        BorrowedDib firstDib(m_ppParamBox[0]->m_hDib);
        BorrowedDib secondDib(m_ppParamBox[1]->m_hDib);
        if (!first.Create(*firstDib.get(), size) || !second.Create(*secondDib.get(), size))
            return;
    }
    CGeometry model(local);
    model.SetDimensions(size, m_pdbFocal);
    CTwoPointList firstMatches, firstFound;
    CGeometry firstCorrection;
    if (!LookAgain(first, second, model, size, kFirstRange, &firstMatches, &firstCorrection, &firstFound))
        return;
    // The widest look, before any fit at the focal length used chose among its matches, is
    // the one that can show another focal length.
    look.focal = FitFocalOf(firstFound, model, size, *m_pdbFocal);
    look.before = RootMeanSquare(Remainders(firstMatches, nullptr));
    look.measured = true;

    CGeometry corrected(firstCorrection);
    ComposeWithInitial(corrected, model);
    CTwoPointList secondMatches;
    CGeometry secondCorrection;
    if (!LookAgain(first, second, corrected, size, kSecondRange, &secondMatches,
                   &secondCorrection)) {
        look.after = RootMeanSquare(Remainders(firstMatches, &firstCorrection));
        return;
    }
    look.after = RootMeanSquare(Remainders(secondMatches, &secondCorrection));
    ComposeWithInitial(secondCorrection, corrected);
    look.refined = secondCorrection;
    look.refined.SetDimensions(searched, m_pdbFocal);
    look.corrected = true;
}

double CMergeTwo::LookAgainAndCorrect(CGeometry& local, const PairSecondLook* taken, FocalFit* focal) const
{
    PairSecondLook own;
    if (!taken)
        SecondLook(local, &own);
    const PairSecondLook& look = taken ? *taken : own;
    if (!look.measured)
        return -1;
    double apart = look.before;
    if (look.corrected && look.before >= kAgreesAlready && look.after < look.before) {
        local = look.refined;
        apart = look.after;
    }
    const CSize reduced = BorrowedDib(m_ppParamBox[0]->m_hDib).Size();
    const double toFull = m_sizeOrg.cx > 0 ? double(m_sizeOrg.cx) / reduced.cx : 1.0;
    *focal = look.focal;
    focal->apartUsed *= toFull;
    focal->apartBest *= toFull;
    return apart * toFull;
}
