// CColorAdjust: turns colour sample pairs from the overlap of two images into a
// 768-byte colour table (channel 0 at bytes 0..255, 1 at 256..511, 2 at 512..767) whose
// entry v maps a second-image value v onto the matching first-image value.
//
// Each channel is a weighted quadratic f(t) = a t^2 + b t + d through the samples,
// softly pinned to f(0) = 0 and f(255) = 255, refitted with its vertex at 0 or 255 when
// the parabola turns inside the sampled range, and continued by straight ramps to 0
// and 255 outside that range. Coefficients are (a, b, d); a failed fit is the
// identity (0, 1, 0).
#pragma once

class CTwoPointList;

class CColorAdjust {
public:
    explicit CColorAdjust(CTwoPointList* colorList);
    virtual ~CColorAdjust();

    CColorAdjust(const CColorAdjust&) = delete;
    CColorAdjust& operator=(const CColorAdjust&) = delete;

    void SetColorList(CTwoPointList* colorList);

    // Fills out (768 bytes). With a prior table (768 bytes, or null) the samples are
    // fitted onto (1 - w) prior[first value] + w first value. A channel without
    // samples gets the identity.
    void GetColorTable(unsigned char* out, unsigned char* prior, const double& w);
    // Weights for channel c in each sample's m_nIndex: a sample takes, and counts, the
    // unweighted samples within 4 of it in both images; the taken ones get 0.
    void SetCluster(const int& c);
    // Smallest and largest second-image value of channel c (INT_MAX and INT_MIN for an
    // empty list).
    void GetRange(int* lo, int* hi, const int& c);
    // The free quadratic, the one with its vertex at 0 (a > 0) and the one with its
    // vertex at 255 (a < 0): three doubles (a, b, d) into coef.
    void EstParam(double* coef, const int& c, unsigned char* prior, const double& w);
    void EstParam2(double* coef, const int& c, unsigned char* prior, const double& w);
    void EstParam3(double* coef, const int& c, unsigned char* prior, const double& w);

    CTwoPointList* m_pColorList;

private:
    void FitWithVertexAt(double* coef, const int& c, unsigned char* prior, const double& w,
                         double vertex);
};
