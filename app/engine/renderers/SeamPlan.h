// Where a full-size draw fades its photo into the panorama, row by row. The seam warp
// makes a photo meet its neighbour along the seam line, but where the registration could
// not fit the joint (a focal length far off, parallax) the two still show the same
// detail several pixels apart in parts of the fade, a translucent double. Before such a
// draw the two are compared along the seam: rows where they agree over the usual fade
// keep it; elsewhere the seam follows one path down the band through where they agree or
// differ least, fading narrowly on it where they agree and cut where they do not, so
// that no row cross-fades two photos that disagree and a near object is not broken.
#pragma once

#include <functional>
#include <vector>

// Grey levels around a seam, in panorama coordinates: columns left .. left + width - 1
// and rows top .. top + height - 1; -1 where a layer has no pixel.
struct SeamStrip {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<float> earlier;  // what the panorama holds before the draw
    std::vector<float> later;    // the photo about to be drawn
    // Their colours, three a pixel (blue, green, red), where a draw fills them in.
    std::vector<float> earlierColour, laterColour;

    void Resize(int left_, int top_, int width_, int height_);
    float& Earlier(int x, int y) { return earlier[Index(x, y)]; }
    float& Later(int x, int y) { return later[Index(x, y)]; }
    float Earlier(int x, int y) const { return earlier[Index(x, y)]; }
    float Later(int x, int y) const { return later[Index(x, y)]; }
    bool Inside(int x, int y) const
    {
        return x >= left && y >= top && x < left + width && y < top + height;
    }

private:
    size_t Index(int x, int y) const { return size_t(y - top) * size_t(width) + size_t(x - left); }
};

// A ramp half width that cuts: the new photo from one pixel past the seam on, the
// earlier pixels up to it (the seam ramp's arithmetic gives exactly that).
constexpr int kSeamCut = -1;

// One row's seam: its place relative to the row's near limit and its ramp's half width.
struct SeamLine {
    int offset = 0;
    int half = 0;
};

// The rows' seams of one draw; empty where every row keeps the usual fade.
class SeamPlan {
public:
    bool Empty() const { return m_lines.empty(); }
    // Row y's seam; only when the plan is not empty.
    const SeamLine& At(int y) const { return m_lines[size_t(y - m_top)]; }

    // The plan of rows top .. top + nearLimits.size() - 1, whose near limits are given:
    // each row's seam run covers near limit - band .. near limit + band - 1, and the
    // usual fade has half width `half`. The earlier layer reaches `reach` pixels past a
    // row's near limit. forEach(count, f) runs f(0) .. f(count - 1), on several threads
    // if it likes.
    static SeamPlan Make(const SeamStrip& strip, int top, const std::vector<int>& nearLimits,
                         int band, int half, int reach,
                         const std::function<void(int, const std::function<void(int)>&)>& forEach);

    // Whether the photos surely agree over the usual fade of every row: compared at full
    // size within two pixels at the places Make compares the usual fade, each found
    // within a pixel and a half of the other photo, or without detail to double. A strip
    // of the rows' usual fades and a patch around them is enough (kUsualReach pixels either
    // side of each near limit). False says nothing: Make decides then.
    static bool UsualFadeAgrees(const SeamStrip& strip, int top,
                                const std::vector<int>& nearLimits, int half,
                                const std::function<void(int, const std::function<void(int)>&)>& forEach);
    static int UsualReach(int half);

private:
    int m_top = 0;
    std::vector<SeamLine> m_lines;
};
