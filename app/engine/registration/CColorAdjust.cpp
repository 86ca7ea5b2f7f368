#include "registration/CColorAdjust.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/CTwoPointList.h"
#include "numerics/LinearSolvers.h"

namespace {

const double kIdentity[3] = {0.0, 1.0, 0.0};

// Samples whose two values both lie within this of a sample's cluster with it.
constexpr int kNear = 4;
// The clustering's cells of colour values, 8 wide: a sample's neighbours lie within two
// by two of them.
constexpr int kCellValues = 8;
constexpr int kCells = 256 / kCellValues;

// Channel c of a packed colour: 2 in bits 0-7, 1 in bits 8-15, anything else 16-23.
int ChannelValue(int packed, int c)
{
    if (c == 2)
        return packed & 0xff;
    if (c == 1)
        return (packed >> 8) & 0xff;
    return (packed >> 16) & 0xff;
}

// The 256-entry block of a table that belongs to channel c, read the same way as the
// packed bits, so no channel number reaches outside the 768 bytes.
int TableChannel(int c)
{
    return (c == 1 || c == 2) ? c : 0;
}

double Target(const CTwoPoint<int>& sample, int c, const unsigned char* prior, double w)
{
    const int s = ChannelValue(sample.m_nColorFst, c);
    if (!prior)
        return s;
    return (1.0 - w) * prior[256 * TableChannel(c) + s] + w * s;
}

void SetCoef(double* coef, const double* value)
{
    for (int i = 0; i < 3; ++i)
        coef[i] = value[i];
}

// Rows of a design matrix in the 1-based single-precision layout of lfit.
class DesignRows {
public:
    DesignRows(int rowCount, int ma)
        : m_nRows(rowCount), m_nMa(ma), m_pX(vector(1, rowCount * ma)),
          m_pY(vector(1, rowCount)), m_nNext(0)
    {
    }
    ~DesignRows()
    {
        if (m_pX)
            free_vector(m_pX, 1, m_nRows * m_nMa);
        if (m_pY)
            free_vector(m_pY, 1, m_nRows);
    }
    DesignRows(const DesignRows&) = delete;
    DesignRows& operator=(const DesignRows&) = delete;

    bool Valid() const { return m_pX && m_pY; }
    void Add(const double* basis, double target)
    {
        for (int j = 0; j < m_nMa; ++j)
            m_pX[m_nNext * m_nMa + j + 1] = float(basis[j]);
        m_pY[m_nNext + 1] = float(target);
        ++m_nNext;
    }

    // False for a system that has no unique solution, exactly or within single
    // precision: the normal matrix (built in double from the float rows) then has a
    // determinant that vanishes against the product of its diagonal, and the float
    // elimination would return noise instead of failing.
    bool WellPosed() const
    {
        double n[3][3] = {};
        for (int r = 0; r < m_nNext; ++r) {
            const float* row = m_pX + r * m_nMa + 1;
            for (int i = 0; i < m_nMa; ++i)
                for (int j = 0; j < m_nMa; ++j)
                    n[i][j] += double(row[i]) * double(row[j]);
        }
        double det, diag;
        if (m_nMa == 2) {
            det = n[0][0] * n[1][1] - n[0][1] * n[1][0];
            diag = n[0][0] * n[1][1];
        } else {
            det = n[0][0] * (n[1][1] * n[2][2] - n[1][2] * n[2][1]) -
                  n[0][1] * (n[1][0] * n[2][2] - n[1][2] * n[2][0]) +
                  n[0][2] * (n[1][0] * n[2][1] - n[1][1] * n[2][0]);
            diag = n[0][0] * n[1][1] * n[2][2];
        }
        return diag > 0 && det > kMinRelativeDeterminant * diag;
    }

    // Least squares with every sigma 1; false when the fit fails.
    bool Fit(double* solution) const
    {
        if (!WellPosed())
            return false;
        float* sig = vector(1, m_nRows);
        float* a = vector(1, m_nMa);
        int* lista = ivector(1, m_nMa);
        float** covar = matrix(1, m_nMa, 1, m_nMa);
        bool ok = sig && a && lista && covar;
        if (ok) {
            for (int i = 1; i <= m_nRows; ++i)
                sig[i] = 1.0f;
            for (int j = 1; j <= m_nMa; ++j)
                lista[j] = j;
            float chisq = 0;
            ok = lfit(m_pX, m_pY, sig, m_nRows, a, m_nMa, lista, m_nMa, covar, &chisq) != 0;
            for (int j = 0; ok && j < m_nMa; ++j) {
                solution[j] = a[j + 1];
                ok = std::isfinite(solution[j]);
            }
        }
        if (covar)
            free_matrix(covar, 1, m_nMa, 1, m_nMa);
        if (lista)
            free_ivector(lista, 1, m_nMa);
        if (a)
            free_vector(a, 1, m_nMa);
        if (sig)
            free_vector(sig, 1, m_nRows);
        return ok;
    }

private:
    static constexpr double kMinRelativeDeterminant = 1e-12;

    int m_nRows;
    int m_nMa;
    float* m_pX;
    float* m_pY;
    int m_nNext;
};

// Table entry: above 255 gives 255, below 0 (or not a number) 0, else truncated.
unsigned char TableValue(double v)
{
    if (v > 255.0)
        return 255;
    if (!(v >= 0.0))
        return 0;
    return static_cast<unsigned char>(v);
}

} // namespace

CColorAdjust::CColorAdjust(CTwoPointList* colorList) : m_pColorList(colorList) {}

CColorAdjust::~CColorAdjust() = default;

void CColorAdjust::SetColorList(CTwoPointList* colorList)
{
    m_pColorList = colorList;
}

void CColorAdjust::SetCluster(const int& c)
{
    if (!m_pColorList)
        return;
    // Each sample in turn takes every sample not yet taken (itself among them) whose two
    // colours lie within 4 of its own, and keeps their count; a taken one counts 0 unless
    // its own turn comes later. A turn takes all the untaken samples of its box, in
    // whatever order it meets them, so they are kept by cell of their two values and a
    // taken one leaves its cell: a turn looks at its own neighbours only.
    std::vector<CTwoPoint<int>*> samples;
    samples.reserve(size_t(m_pColorList->GetCount()));
    for (POSITION pos = m_pColorList->GetHeadPosition(); pos;)
        samples.push_back(m_pColorList->NextRecord(pos));
    const size_t n = samples.size();
    std::vector<int> fst(n), snd(n), index(n, -1);
    for (size_t i = 0; i < n; ++i) {
        fst[i] = ChannelValue(samples[i]->m_nColorFst, c);
        snd[i] = ChannelValue(samples[i]->m_nColorSnd, c);
    }
    const auto cellOf = [&](size_t i) {
        return (fst[i] / kCellValues) * kCells + snd[i] / kCellValues;
    };
    // The samples of each cell, untaken first: cell k holds ids[start[k]] onwards, its
    // untaken ones the first live[k].
    std::vector<int> start(kCells * kCells + 1, 0), live(kCells * kCells, 0);
    for (size_t i = 0; i < n; ++i)
        ++live[size_t(cellOf(i))];
    for (int k = 0; k < kCells * kCells; ++k)
        start[size_t(k) + 1] = start[size_t(k)] + live[size_t(k)];
    std::vector<int> ids(n), filled(start.begin(), start.end() - 1);
    for (size_t i = 0; i < n; ++i)
        ids[size_t(filled[size_t(cellOf(i))]++)] = int(i);
    const auto cells = [](int v, int* lo, int* hi) {
        *lo = std::max(0, v - kNear) / kCellValues;
        *hi = std::min(255, v + kNear) / kCellValues;
    };
    for (size_t i = 0; i < n; ++i) {
        int count = 0, f0, f1, s0, s1;
        cells(fst[i], &f0, &f1);
        cells(snd[i], &s0, &s1);
        for (int cf = f0; cf <= f1; ++cf) {
            for (int cs = s0; cs <= s1; ++cs) {
                const size_t k = size_t(cf * kCells + cs);
                int* first = ids.data() + start[k];
                int untaken = live[k];
                for (int m = 0; m < untaken;) {
                    const size_t j = size_t(first[m]);
                    if (std::abs(fst[j] - fst[i]) <= kNear && std::abs(snd[j] - snd[i]) <= kNear) {
                        index[j] = 0;
                        ++count;
                        first[m] = first[--untaken];
                    } else {
                        ++m;
                    }
                }
                live[k] = untaken;
            }
        }
        index[i] = count;
    }
    for (size_t i = 0; i < n; ++i)
        samples[i]->m_nIndex = index[i];
}

void CColorAdjust::GetRange(int* lo, int* hi, const int& c)
{
    int low = INT_MAX;
    int high = INT_MIN;
    if (m_pColorList) {
        for (POSITION pos = m_pColorList->GetHeadPosition(); pos;) {
            const int t = ChannelValue(m_pColorList->NextRecord(pos)->m_nColorSnd, c);
            if (t < low)
                low = t;
            if (t > high)
                high = t;
        }
    }
    *lo = low;
    *hi = high;
}

void CColorAdjust::EstParam(double* coef, const int& c, unsigned char* prior, const double& w)
{
    SetCoef(coef, kIdentity);
    const int n = m_pColorList ? m_pColorList->GetCount() : 0;
    if (n == 0)
        return;
    DesignRows rows(3 * n, 3);
    if (!rows.Valid())
        return;
    for (POSITION pos = m_pColorList->GetHeadPosition(); pos;) {
        const CTwoPoint<int>& sample = *m_pColorList->NextRecord(pos);
        const double t = ChannelValue(sample.m_nColorSnd, c);
        const double k = sample.m_nIndex;
        const double weighted[3] = {t * t * k, t * k, k};
        const double top[3] = {255.0 * t, t, t / 255.0};
        const double bottom[3] = {0.0, 0.0, (255.0 - t) / 255.0};
        rows.Add(weighted, Target(sample, c, prior, w) * k);
        rows.Add(top, t);
        rows.Add(bottom, 0.0);
    }
    double abd[3];
    if (rows.Fit(abd))
        SetCoef(coef, abd);
}

// The quadratic a (t - v)^2 + d - a v^2 with its vertex held at v: one basis function
// t^2 - 2 v t besides the constant, pinned to 0 at 0 and 255 at 255 like the free fit.
void CColorAdjust::FitWithVertexAt(double* coef, const int& c, unsigned char* prior,
                                   const double& w, double vertex)
{
    SetCoef(coef, kIdentity);
    const int n = m_pColorList ? m_pColorList->GetCount() : 0;
    if (n == 0)
        return;
    DesignRows rows(3 * n, 2);
    if (!rows.Valid())
        return;
    const double top[2] = {255.0 * 255.0 - 2.0 * vertex * 255.0, 1.0};
    const double bottom[2] = {0.0, 1.0};
    for (POSITION pos = m_pColorList->GetHeadPosition(); pos;) {
        const CTwoPoint<int>& sample = *m_pColorList->NextRecord(pos);
        const double t = ChannelValue(sample.m_nColorSnd, c);
        const double k = sample.m_nIndex;
        const double weighted[2] = {(t * t - 2.0 * vertex * t) * k, k};
        rows.Add(weighted, Target(sample, c, prior, w) * k);
        rows.Add(top, 255.0);
        rows.Add(bottom, 0.0);
    }
    double ad[2];
    if (rows.Fit(ad)) {
        const double result[3] = {ad[0], -2.0 * vertex * ad[0], ad[1]};
        SetCoef(coef, result);
    }
}

void CColorAdjust::EstParam2(double* coef, const int& c, unsigned char* prior, const double& w)
{
    FitWithVertexAt(coef, c, prior, w, 0.0);
}

void CColorAdjust::EstParam3(double* coef, const int& c, unsigned char* prior, const double& w)
{
    FitWithVertexAt(coef, c, prior, w, 255.0);
}

void CColorAdjust::GetColorTable(unsigned char* out, unsigned char* prior, const double& w)
{
    double coef[3];
    for (int c = 0; c < 3; ++c) {
        unsigned char* table = out + 256 * c;
        int lo, hi;
        GetRange(&lo, &hi, c);
        if (lo > hi) {
            // No samples: nothing to fit, the channel passes through.
            for (int i = 0; i < 256; ++i)
                table[i] = static_cast<unsigned char>(i);
            continue;
        }
        SetCluster(c);
        EstParam(coef, c, prior, w);

        if (coef[0] != 0.0) {
            const double vertex = coef[1] / (-2.0 * coef[0]);
            if (lo < vertex && vertex < hi) {
                if (coef[0] < 0)
                    EstParam3(coef, c, prior, w);
                else
                    EstParam2(coef, c, prior, w);
            }
        }

        const double a = coef[0], b = coef[1], d = coef[2];
        auto f = [a, b, d](double t) { return a * t * t + b * t + d; };
        if (lo != 0) {
            const double slope = f(lo) / lo;
            for (int i = 0; i <= lo; ++i)
                table[i] = TableValue(slope * i);
        }
        for (int i = lo; i <= hi; ++i)
            table[i] = TableValue(f(i));
        if (hi != 255) {
            const double slope = (255.0 - f(hi)) / (255.0 - hi);
            for (int i = hi; i <= 255; ++i)
                table[i] = TableValue(slope * (i - 255) + 255.0);
        }
    }
}
