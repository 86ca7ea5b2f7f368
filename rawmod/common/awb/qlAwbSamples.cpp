// The small pixel sets of click white balance (a 20 x 20 patch of the plane) and of custom
// white balance (the camera's stored 8 x 8 white sample).
#include <cstring>
#include <memory>
#include <new>

#include "awb/qlAwbIntegration.h"
#include "awb/qlAwbPlaneAccess.h"
#include "awb/qlClickPatch.h"
#include "module/qlCreationChecks.h"
#include "bytes/qlByteOrder.h"

namespace {

constexpr int kPatch = kClickPatchSize;
constexpr int kSampleRecordBytes = 118;
constexpr int kSampleDataOffset = 12;  // word 6
constexpr int kMaxSamples = 64;

uint16_t Word(const uint8_t* r, int word)
{
    return qlLoadLE16(r + 2 * word);
}

}  // namespace

int32_t qlAwbIntegrateSpot(qllStream* plane, int32_t sums[4], int32_t counts[4], const qlAwbGeometry& g,
                           int32_t point, bool fromCorner)
{
    if (point == kAwbNoClickPoint)
        return QL_RAW_BAD_SETTING;
    // A centred patch spans the click's column - 10 ... + 9, and its rows likewise.
    const int back = fromCorner ? 0 : kPatch / 2;
    qlClickPatch patch{};
    // The cast to int16_t keeps a negative row negative: point 0x0064FFFB is column 100, row -5,
    // where the bare low half would give row 65531.
    if (!qlPlaceClickPatch(int64_t(point >> 16) + g.activeLeft - back, int64_t(int16_t(point & 0xFFFF)) + g.activeTop - back,
                           g.width, g.height, &patch))
        return QL_RAW_BAD_SETTING;
    const int x0 = patch.left, y0 = patch.top;
    // Whole rows are held, since the seek goes to a row's first sample; x0 is applied only when
    // summing.
    std::unique_ptr<uint16_t[]> rows(new (std::nothrow) uint16_t[size_t(g.width) * kPatch]);
    if (!rows)
        return QL_RAW_NO_MEMORY;
    {
        // The session ends before the sums are touched, so a failed read or close leaves the
        // caller's arrays as they were. On an early return its destructor closes the plane.
        awbplane::Session session(plane, QLL_OPEN_READ);
        if (session.status() != 0)
            return session.status();
        if (const int32_t s = awbplane::SeekRow(plane, uint32_t(y0), g.width))
            return session.Fail(s);
        if (const int32_t s = awbplane::Read(plane, rows.get(), uint32_t(g.width) * 2 * kPatch))
            return session.Fail(s);
        if (const int32_t s = session.Finish())
            return s;
    }
    for (int c = 0; c < 4; ++c)
        sums[c] = counts[c] = 0;
    for (int r = 0; r < kPatch; ++r)
        for (int x = x0; x < x0 + kPatch; ++x) {
            // The channel follows the sensor position, not the place in the patch: with an odd y0,
            // r alone would swap the row pairs. Any 20 x 20 patch gives each channel 100 samples.
            const int c = qlAwbChannel(y0 + r, x);
            sums[c] += rows[size_t(r) * g.width + size_t(x)];
            ++counts[c];
        }
    return 0;
}

int32_t qlAwbUnpackWhiteSampleOf(const qlAwbWhiteSampleForm& form, const uint8_t* record, uint32_t key,
                                 uint16_t samples[64])
{
    uint8_t copy[kSampleRecordBytes];
    // Must precede the copy, whose buffer holds 118 bytes.
    if (form.recordBytes > kSampleRecordBytes || (form.bits != 12 && form.bits != 10))
        return QL_RAW_BAD_SETTING;
    // The descrambling works on this copy, so the caller's record keeps its bytes.
    std::memcpy(copy, record, size_t(form.recordBytes));
    const int w = Word(copy, 1), h = Word(copy, 2), bits = Word(copy, 5);
    // The record holds 64 samples at most, of its form's bits. Each side is held first, so that
    // the product of two large words cannot overflow past the check.
    if (w <= 0 || h <= 0 || w > kMaxSamples || h > kMaxSamples || w * h > kMaxSamples || bits != form.bits)
        return QL_RAW_BAD_SETTING;
    const int bytes = w * h * bits / 8;
    // The full block of 64 samples takes 96 bytes at 12 bits and 80 at 10. From byte 12 it ends at
    // 108 or 92, ahead of the black levels at bytes 110 and 94.
    const int dataBytes = kMaxSamples * form.bits / 8;
    if (bytes > dataBytes || kSampleDataOffset + dataBytes > form.recordBytes)
        return QL_RAW_BAD_SETTING;
    // The length is cut to a multiple of four bytes.
    qlDescrambleBlock(key, bytes / 4 * 4, copy + kSampleDataOffset);
    int n = 0;
    // Samples are packed from the high bits down: words 0x1234, 0x5678, 0x9ABC give 0x123, 0x456,
    // 0x789, 0xABC. All 64 places are filled whatever the record's width and height.
    if (form.bits == 12) {
        for (int group = 0; group < 8; ++group) {
            const uint8_t* base = copy + kSampleDataOffset + 12 * group;
            for (int half = 0; half < 2; ++half) {
                const uint16_t g0 = Word(base, 3 * half), g1 = Word(base, 3 * half + 1), g2 = Word(base, 3 * half + 2);
                samples[n++] = uint16_t(g0 >> 4);
                samples[n++] = uint16_t((g0 & 0xF) << 8 | g1 >> 8);
                samples[n++] = uint16_t((g1 & 0xFF) << 4 | g2 >> 12);
                samples[n++] = uint16_t(g2 & 0xFFF);
            }
        }
        return 0;
    }
    for (int row = 0; row < 8; ++row) {
        const uint8_t* base = copy + kSampleDataOffset + 10 * row;
        const uint16_t w0 = Word(base, 0), w1 = Word(base, 1), w2 = Word(base, 2), w3 = Word(base, 3),
                       w4 = Word(base, 4);
        samples[n++] = uint16_t(w0 >> 6);
        // The mask drops the bits of w0 that the first sample already used: w0 = 0x0041 and w1 =
        // 0x8000 give 1, then 16 + 8 = 24.
        samples[n++] = uint16_t(((w0 << 4) & 0x3FF) | w1 >> 12);
        samples[n++] = uint16_t((w1 >> 2) & 0x3FF);
        samples[n++] = uint16_t((w1 & 3) << 8 | w2 >> 8);
        samples[n++] = uint16_t((w2 & 0xFF) << 2 | w3 >> 14);
        samples[n++] = uint16_t((w3 >> 4) & 0x3FF);
        samples[n++] = uint16_t(((w3 << 6) & 0x3FF) | w4 >> 10);
        samples[n++] = uint16_t(w4 & 0x3FF);
    }
    return 0;
}

int32_t qlAwbIntegrateWhiteSampleOf(const qlAwbWhiteSampleForm& form, int32_t sums[4], int32_t counts[4],
                                    const uint8_t* record, uint32_t key)
{
    uint16_t samples[kMaxSamples];
    if (const int32_t s = qlAwbUnpackWhiteSampleOf(form, record, key, samples))
        return s;
    // Read only after the unpacking has accepted them: w * h is then at most 64, which bounds the
    // index into samples.
    const int w = Word(record, 1), h = Word(record, 2);
    const int colPhase = Word(record, 3), rowPhase = Word(record, 4);
    for (int c = 0; c < 4; ++c)
        sums[c] = counts[c] = 0;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            // The phases shift the CFA pattern to the sample's own origin; only their parity
            // matters.
            const int c = qlAwbChannel(i + rowPhase, j + colPhase);
            // With factor 4 a black word of 32 takes 128 off: 100 becomes 0 and 200 becomes 72. A
            // sample held at 0 still counts.
            const int32_t v = int32_t(samples[i * w + j]) - form.blackFactor * int32_t(Word(record, form.blackWord + c));
            sums[c] += v < 0 ? 0 : v;
            ++counts[c];
        }
    // A sample one column wide or one row high reaches two channels at most and is refused here,
    // with sums and counts already written.
    for (int c = 0; c < 4; ++c)
        if (counts[c] == 0)
            return QL_RAW_BAD_SETTING;
    return 0;
}

int32_t qlAwbUnpackWhiteSample(const uint8_t record[118], uint32_t key, uint16_t samples[64])
{
    return qlAwbUnpackWhiteSampleOf(kAwbWhiteSample12, record, key, samples);
}

int32_t qlAwbIntegrateWhiteSample(int32_t sums[4], int32_t counts[4], const uint8_t record[118], uint32_t key)
{
    return qlAwbIntegrateWhiteSampleOf(kAwbWhiteSample12, sums, counts, record, key);
}
