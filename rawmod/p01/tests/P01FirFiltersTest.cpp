// The FIR line filters of the EC404_301 develop, each against a direct sum of its taps with the
// scaling, clamp, centres and line ends it promises, on random lines and line-queue windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "memory/qlHandleMemory.h"
#include "qlP01FirFilters.h"
#include "qlP01WideLines.h"

namespace p01_fir_filters_test {

using namespace p01;

// Forty samples leave the longest filter here, eleven taps, 30 centres with 5 end samples on
// either side. The line queues below use the same width.
constexpr uint16_t kLength = 40;
// Destinations are prefilled with this value, so a sample the filter leaves alone can be told from
// one it sets to 0 or copies.
constexpr int16_t kMarker = 12345;

// Draws from lo to hi, both included, with a generator seeded afresh on each call, so the same
// arguments give the same values and a failing seed can be run again.
std::vector<int32_t> kernelOf(int taps, uint32_t seed, int lo, int hi)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(lo, hi);
    std::vector<int32_t> k(static_cast<size_t>(taps));
    for (int32_t& c : k)
        c = d(rng);
    return k;
}

// Samples stay in 32 bits so that one type can carry both 65535 and -32768; the callers narrow
// them to the signed or unsigned 16 bits a filter takes.
std::vector<int32_t> samplesOf(size_t n, uint32_t seed, int lo, int hi)
{
    return kernelOf(int(n), seed, lo, hi);
}

// Integer division cuts toward zero, where an arithmetic right shift would round down: -33 / 32 is
// -1, but -33 >> 5 is -2. The expected values rest on that difference for negative sums.
int64_t towardZero(int64_t s, int k)
{
    return s / (int64_t(1) << k);
}

// What a filter leaves in the end samples, where its taps would reach past the line: the source
// sample, the source sample shifted right by 3, zero, or whatever the destination held before.
enum class End { Copied, Shifted3, Zero, Untouched };

// One table row per filter call. The input is passed as void because some filters read signed and
// some unsigned samples; unsignedInput must agree with the cast inside run, as it also picks the
// sample range and the buffer.
struct Horizontal {
    const char* name;
    int taps;
    bool unsignedInput;
    std::function<int16_t(int64_t)> scale;  // the sum to the stored sample
    End end;
    std::function<void(const void*, int16_t*, uint16_t, const int32_t*)> run;
};

// Each filter runs once per seed, and the whole line of 40 is compared: the centres against a sum
// worked out here, the ends against the rule in the filter's table row.
TEST(P01FirFilters, HorizontalFiltersSumTheirTapsAtTheirCentresAndKeepTheirEnds)
{
    // The scalings are not interchangeable. "5 level" divides by 8, narrows to 16 bits and divides
    // by 8 again: a sum of 300000 becomes 37500, wraps to -28036 and ends as -3504, not 4687. "11
    // shift 4" rounds down, so -17 gives -2 where the other filters would cut to -1. The "9 div"
    // rows clamp at -32767, not at -32768.
    const Horizontal filters[] = {
        {"9", 9, false, [](int64_t s) { return int16_t(towardZero(s, 7)); }, End::Copied,
         [](const void* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter9(static_cast<const int16_t*>(s), d, n, k); }},
        {"5 level", 5, true, [](int64_t s) { return int16_t(towardZero(int16_t(towardZero(s, 3)), 3)); }, End::Shifted3,
         [](const void* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter5Level(static_cast<const uint16_t*>(s), d, n, k); }},
        {"5", 5, false, [](int64_t s) { return int16_t(towardZero(s, 5)); }, End::Copied,
         [](const void* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter5(static_cast<const int16_t*>(s), d, n, k); }},
        {"7", 7, true, [](int64_t s) { return int16_t(towardZero(s, 5)); }, End::Untouched,
         [](const void* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter7(static_cast<const uint16_t*>(s), d, n, k); }},
        {"7 div code 3", 7, false, [](int64_t s) { return int16_t(s / 8); }, End::Untouched,
         [](const void* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter7Div(static_cast<const int16_t*>(s), d, n, k, 3); }},
        {"7 div code 0", 7, false, [](int64_t s) { return int16_t(s); }, End::Untouched,
         [](const void* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter7Div(static_cast<const int16_t*>(s), d, n, k, 0); }},
        {"7 div code 9", 7, false, [](int64_t s) { return int16_t(s); }, End::Untouched,
         [](const void* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter7Div(static_cast<const int16_t*>(s), d, n, k, 9); }},
        {"9 div code 6", 9, false, [](int64_t s) { return int16_t(std::clamp<int64_t>(s / 6, -32767, 32767)); }, End::Zero,
         [](const void* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter9Div(static_cast<const int16_t*>(s), d, n, k, 6); }},
        {"9 div code 0", 9, false, [](int64_t s) { return int16_t(std::clamp<int64_t>(s, -32767, 32767)); }, End::Zero,
         [](const void* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter9Div(static_cast<const int16_t*>(s), d, n, k, 0); }},
        {"9 div code 4", 9, false, [](int64_t s) { return int16_t(std::clamp<int64_t>(s / 16, -32767, 32767)); }, End::Zero,
         [](const void* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter9Div(static_cast<const int16_t*>(s), d, n, k, 4); }},
        {"11 shift 4", 11, false,
         [](int64_t s) { return int16_t(s >= 0 ? s / 16 : -((-s + 15) / 16)); }, End::Untouched,
         [](const void* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter11Shift(static_cast<const int16_t*>(s), d, n, k, 4); }},
    };
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        for (const Horizontal& f : filters) {
            // Wide kernels and samples reach past 16 bits, so that wrapping and clamps are seen.
            const std::vector<int32_t> kernel = kernelOf(f.taps, seed * 31 + uint32_t(f.taps), -300, 300);
            // The range follows the input type, so that int16_t(v) or uint16_t(v) keeps the value
            // for the buffer the filter reads, and v itself can serve as the sample in the
            // reference sum.
            const std::vector<int32_t> v = samplesOf(kLength, seed, f.unsignedInput ? 0 : -32768, f.unsignedInput ? 65535 : 32767);
            std::vector<int16_t> s16(kLength);
            std::vector<uint16_t> u16(kLength);
            for (size_t i = 0; i < kLength; ++i) {
                s16[i] = int16_t(v[i]);
                u16[i] = uint16_t(v[i]);
            }
            std::vector<int16_t> dst(kLength, kMarker);
            // Casting one arm to const void* gives the conditional a common type, which pointers
            // to signed and unsigned samples do not have by themselves.
            f.run(f.unsignedInput ? static_cast<const void*>(u16.data()) : s16.data(), dst.data(), kLength, kernel.data());
            // Half the kernel. With 11 taps h is 5, so samples 5 to 34 have all their taps inside
            // the line, and 0 to 4 and 35 to 39 are ends.
            const int h = f.taps / 2;
            for (int i = 0; i < kLength; ++i) {
                int16_t want;
                if (i >= h && i + h < kLength) {
                    // The sum is kept in 64 bits and narrowed only by the filter's own scale
                    // function, so a wrap or clamp in the expected value happens at the step that
                    // row describes.
                    int64_t sum = 0;
                    for (int k = 0; k < f.taps; ++k)
                        sum += int64_t(kernel[size_t(k)]) * v[size_t(i - h + k)];
                    want = f.scale(sum);
                } else {
                    // The default case stands for End::Untouched and gives want a value on every
                    // path.
                    switch (f.end) {
                    case End::Copied: want = int16_t(v[size_t(i)]); break;
                    case End::Shifted3: want = int16_t(u16[size_t(i)] >> 3); break;
                    case End::Zero: want = 0; break;
                    default: want = kMarker;
                    }
                }
                EXPECT_EQ(dst[size_t(i)], want) << f.name << " seed " << seed << " sample " << i;
            }
        }
    }
}

TEST(P01FirFilters, EdgeCasesOfScalingAndShortLines)
{
    // -33 / 32 toward zero is -1.
    const int16_t src5[5] = {0, 0, -33, 0, 0};
    // With a 1 at the centre and zeros elsewhere the sum is the centre sample itself, so the
    // result shows the scaling alone. Five samples under five taps leave one centre, index 2.
    const int32_t unit5[5] = {0, 0, 1, 0, 0};
    int16_t d5[5] = {};
    VkfPlay_HFilter5(src5, d5, 5, unit5);
    EXPECT_EQ(d5[2], -1);
    // A sum of -40000 with divisor 1 is clamped to -32767.
    const int16_t src9[9] = {0, 0, 0, 0, -20000, 0, 0, 0, 0};
    const int32_t two9[9] = {0, 0, 0, 0, 2, 0, 0, 0, 0};
    int16_t d9[9];
    std::fill(d9, d9 + 9, kMarker);
    VkfPlay_HFilter9Div(src9, d9, 9, two9, 0);
    // The destination was full of markers, so the eight zeros show that this filter clears its
    // ends.
    EXPECT_EQ(std::vector<int16_t>(d9, d9 + 9), (std::vector<int16_t>{0, 0, 0, 0, -32767, 0, 0, 0, 0}));
    // A line of nine: one centre, eight copies.
    VkfPlay_HFilter9(src9, d9, 9, two9);
    // The same sum of -40000 is divided by 128 here: -312.5 is cut to -312, with no clamp
    // involved.
    EXPECT_EQ(d9[4], int16_t(-40000 / 128));
    EXPECT_EQ(d9[0], 0);
    // 1, 2, 1 smoothing.
    const uint16_t s121[5] = {0, 4, 8, 4, 0};
    int16_t d121[5] = {};
    VkfPlay_HSmooth121(s121, d121, 5);
    // At the centre (4 + 2 * 8 + 4) / 4 is 6, and beside it (0 + 2 * 4 + 8) / 4 is 4.
    EXPECT_EQ(std::vector<int16_t>(d121, d121 + 5), (std::vector<int16_t>{0, 4, 6, 4, 0}));
    // The two functions read codes differently: A gives 7 for code 7, while B gives the power of
    // two 32 for code 5 but 1 for code 6.
    EXPECT_EQ(VkfPlay_DivisorA(7), 7);
    EXPECT_EQ(VkfPlay_DivisorB(6), 1);
    EXPECT_EQ(VkfPlay_DivisorB(5), 32);
}

// A queue of N lines with lines 0 ... pushes - 1 pushed, line y holding random samples.
struct Queue {
    // Line y is drawn with seed 100 + y and also kept in lines, so a test can work out its sums
    // without reading the queue.
    Queue(uint16_t n, int pushes, bool unsignedSamples)
    {
        int32_t status = 0;
        VkfPlay_CreateLineQueue(&queue, kLength, &block, n, &status);
        // A non-fatal check, because gtest's ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(status, 0);
        for (int y = 0; y < pushes; ++y) {
            const std::vector<int32_t> v = samplesOf(kLength, 100 + uint32_t(y), unsignedSamples ? 0 : -32768,
                                                     unsignedSamples ? 65535 : 32767);
            lines.push_back(v);
            std::vector<int16_t> line(kLength);
            for (size_t i = 0; i < kLength; ++i)
                line[i] = int16_t(v[i]);
            VkfPlay_PushLine(&queue, line.data());
        }
    }
    // The queue's memory is handed back through block and freed here. Copying a Queue would free
    // the same block twice, so it is used as a local and passed on by pointer.
    ~Queue() { qlFreeMem(block); }
    VkfPlay_LineQueue queue{};
    void* block = nullptr;
    std::vector<std::vector<int32_t>> lines;  // as pushed, zero- or sign-extended
};

// The reference sum is taken from the lines kept beside the queue, column by column, so a filter
// that starts at the wrong line of the window or mistakes the ring's order gives other values.
TEST(P01FirFilters, VerticalFiltersSumTheWindowLinesTheyName)
{
    struct Vertical {
        const char* name;
        uint16_t window;
        int first;  // the first line used, counted from the oldest of the window
        bool unsignedInput;
        std::function<int16_t(int64_t)> scale;
        std::function<void(const VkfPlay_LineQueue*, int16_t*, const int32_t*)> run;
    };
    // The full 16-bit range, one lower at the bottom than the clamp of the horizontal "9 div"
    // filters.
    const auto clamp16 = [](int64_t s) { return int16_t(std::clamp<int64_t>(s, -32768, 32767)); };
    const Vertical filters[] = {
        {"7", 7, 0, true, [](int64_t s) { return int16_t(towardZero(s, 5)); },
         [](const VkfPlay_LineQueue* q, int16_t* d, const int32_t* k) { VkfPlay_QueueVFilter7(q, d, kLength, k); }},
        {"9", 9, 0, false, [](int64_t s) { return int16_t(towardZero(s, 8)); },
         [](const VkfPlay_LineQueue* q, int16_t* d, const int32_t* k) { VkfPlay_QueueVFilter9(q, d, kLength, k); }},
        {"7 mid", 9, 1, true, [](int64_t s) { return int16_t(towardZero(s, 8)); },
         [](const VkfPlay_LineQueue* q, int16_t* d, const int32_t* k) { VkfPlay_QueueVFilter7Mid(q, d, kLength, k); }},
        {"7 mid div code 2", 9, 1, true, [clamp16](int64_t s) { return clamp16(s / 4); },
         [](const VkfPlay_LineQueue* q, int16_t* d, const int32_t* k) { VkfPlay_QueueVFilter7MidDiv(q, d, kLength, k, 2); }},
        {"7 div code 2", 9, 0, true, [clamp16](int64_t s) { return clamp16(s / 4); },
         [](const VkfPlay_LineQueue* q, int16_t* d, const int32_t* k) { VkfPlay_QueueVFilter7Div(q, d, kLength, k, 2); }},
        {"7 div code 0", 9, 0, true, [clamp16](int64_t s) { return clamp16(s); },
         [](const VkfPlay_LineQueue* q, int16_t* d, const int32_t* k) { VkfPlay_QueueVFilter7Div(q, d, kLength, k, 0); }},
    };
    for (const Vertical& f : filters) {
        // The tap count is read from the first character of the name, so a new row with nine taps
        // needs a name that starts with 9.
        const int taps = f.window == 9 && f.name[0] == '9' ? 9 : 7;
        const int pushes = f.window + 4;  // the ring has wrapped
        Queue q(f.window, pushes, f.unsignedInput);
        const std::vector<int32_t> kernel = kernelOf(taps, 7, -40, 40);
        std::vector<int16_t> dst(kLength);
        f.run(&q.queue, dst.data(), kernel.data());
        const int oldest = pushes - f.window;
        for (size_t x = 0; x < kLength; ++x) {
            int64_t sum = 0;
            for (int k = 0; k < taps; ++k)
                sum += int64_t(kernel[size_t(k)]) * q.lines[size_t(oldest + f.first + k)][x];
            EXPECT_EQ(dst[x], f.scale(sum)) << f.name << " column " << x;
        }
    }
}

// No sums are worked out here: the test asks only that both loops agree, so it can also cover
// codes and lengths whose results the tests above do not spell out.
TEST(P01FirFilters, WideAndPlainLoopsGiveTheSameLines)
{
    // Every filter through both loops, on lines around the wide loop's sixteen columns, in place
    // too where a caller may filter a line into itself.
    using Run = std::function<void(const int16_t*, int16_t*, uint16_t, const int32_t*)>;
    // Reads the same 16 bits as unsigned, so one set of random lines serves the signed and
    // unsigned filters alike.
    const auto u = [](const int16_t* s) { return reinterpret_cast<const uint16_t*>(s); };
    // The codes go beyond those checked against sums above, up to a shift of 40, which is more
    // than a 32-bit integer has bits; both loops must still treat it alike.
    const std::vector<std::pair<const char*, Run>> filters = {
        {"h9", [](const int16_t* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter9(s, d, n, k); }},
        {"h5 level", [u](const int16_t* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter5Level(u(s), d, n, k); }},
        {"h5", [](const int16_t* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter5(s, d, n, k); }},
        {"h7", [u](const int16_t* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter7(u(s), d, n, k); }},
        {"h7 div 2", [](const int16_t* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter7Div(s, d, n, k, 2); }},
        {"h7 div 7", [](const int16_t* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter7Div(s, d, n, k, 7); }},
        {"h9 div 3", [](const int16_t* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter9Div(s, d, n, k, 3); }},
        {"h9 div 5", [](const int16_t* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter9Div(s, d, n, k, 5); }},
        {"h11 shift 3", [](const int16_t* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter11Shift(s, d, n, k, 3); }},
        {"h11 shift 40", [](const int16_t* s, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_HFilter11Shift(s, d, n, k, 40); }},
        {"h121", [u](const int16_t* s, int16_t* d, uint16_t n, const int32_t*) { VkfPlay_HSmooth121(u(s), d, n); }},
    };
    using VRun = std::function<void(const int16_t* const*, int16_t*, uint16_t, const int32_t*)>;
    const auto uw = [](const int16_t* const* w) { return reinterpret_cast<const uint16_t* const*>(w); };
    const std::vector<std::pair<const char*, VRun>> verticals = {
        {"v7", [uw](const int16_t* const* w, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_VFilter7(uw(w), d, n, k); }},
        {"v9", [](const int16_t* const* w, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_VFilter9(w, d, n, k); }},
        {"v7 mid", [uw](const int16_t* const* w, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_VFilter7Mid(uw(w), d, n, k); }},
        {"v7 mid div 4", [uw](const int16_t* const* w, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_VFilter7MidDiv(uw(w), d, n, k, 4); }},
        {"v7 div 1", [uw](const int16_t* const* w, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_VFilter7Div(uw(w), d, n, k, 1); }},
        {"v7 div 9", [uw](const int16_t* const* w, int16_t* d, uint16_t n, const int32_t* k) { VkfPlay_VFilter7Div(uw(w), d, n, k, 9); }},
    };
    // Runs the same work twice and returns the wide result first, the plain one second. The switch
    // stays set between calls, so it is put back to the wide loop before leaving; otherwise later
    // tests would run on the plain one.
    const auto both = [](const auto& run) {
        std::vector<int16_t> lines[2];
        for (int plain = 0; plain < 2; ++plain) {
            VkfPlay_SetPlainLines(plain == 1);
            lines[plain] = run();
        }
        VkfPlay_SetPlainLines(false);
        return std::make_pair(lines[0], lines[1]);
    };
    // For eleven taps, 26 samples leave exactly 16 centres and 27 leave 17, one more than a wide
    // step. A length of 3 is shorter than every kernel but the three-tap smoothing, and 333 needs
    // many wide steps and a remainder.
    for (const uint16_t n : {uint16_t(3), uint16_t(16), uint16_t(26), uint16_t(27), uint16_t(47), uint16_t(333)}) {
        std::vector<std::vector<int16_t>> window(9);
        for (size_t y = 0; y < window.size(); ++y) {
            const std::vector<int32_t> v = samplesOf(n, 500 + uint32_t(y) * 7 + n, -32768, 32767);
            window[y].assign(v.begin(), v.end());
        }
        // Eleven coefficients suit the longest filter; the shorter ones are given the same
        // pointer.
        const std::vector<int32_t> kernel = kernelOf(11, n, -300, 300);
        for (const auto& [name, run] : filters) {
            // A structured binding cannot be captured directly in C++17, so run is captured
            // through a reference of its own.
            const auto [wide, plain] = both([&, &run = run] {
                std::vector<int16_t> d(n, kMarker);
                run(window[0].data(), d.data(), n, kernel.data());
                // The in-place run uses a second line, and its result is appended to the first, so
                // one comparison covers both uses.
                std::vector<int16_t> inPlace = window[1];
                run(inPlace.data(), inPlace.data(), n, kernel.data());
                d.insert(d.end(), inPlace.begin(), inPlace.end());
                return d;
            });
            EXPECT_EQ(wide, plain) << name << " length " << n;
        }
        const int16_t* w[9];
        for (size_t y = 0; y < 9; ++y)
            w[y] = window[y].data();
        for (const auto& [name, run] : verticals) {
            const auto [wide, plain] = both([&, &run = run] {
                std::vector<int16_t> d(n, kMarker);
                run(w, d.data(), n, kernel.data());
                return d;
            });
            EXPECT_EQ(wide, plain) << name << " length " << n;
        }
    }
}

}  // namespace p01_fir_filters_test
