// The adjustment tables: loading table 0 from the camera file, making both from built-in
// values, and the words derived from the reference values a camera file carries.
#include "awb/AWBadj.h"

#include <algorithm>

#include "awb/AwbLibrary.h"
#include "bytes/qlByteOrder.h"

namespace {

constexpr int kPackedFrom = 360;     // words the second block replaces, from here to the end
constexpr int kPackedOffset = 1230;  // their bytes in the second block

// Built-in reference values of the path that makes tables without a camera file: four gain
// sets (daylight, shade, tungsten, fluorescent), the colour-parameter offsets, the level
// points of the integration set-up and the scene-level correction.
struct BuiltInWord {
    int word;
    int16_t value;
};
constexpr BuiltInWord kBuiltIn[] = {
    {1, 1024}, {2, 2048}, {3, 1536}, {4, 1024},  // reference gain set 1
    {5, 1024}, {6, 2304}, {7, 1280}, {8, 1024},  // 2
    {9, 1024}, {10, 1280}, {11, 2560}, {12, 1024},  // 3
    {13, 1024}, {14, 1792}, {15, 2048}, {16, 1024},  // 4
    {31, 0}, {32, 0}, {33, 0}, {34, 0}, {35, 0}, {36, 0}, {37, 0}, {38, 0},
    {39, 64}, {40, 256}, {41, 1024}, {42, 3072},
    {43, 0},
    {892, 256}, {893, 256}, {894, 256}, {895, 256},
};

uint16_t Word(const uint8_t* bytes, size_t index)
{
    return qlLoadLE16(bytes + 2 * index);
}

}  // namespace

void AWBadj::SetIntegTable(AwbAdjTable* table, AwbStatus* status)
{
    m_integ = {table, status};
    m_events[1] = 0;
}

bool AWBadj::LoadTable(const uint8_t* block)
{
    if (!block)
        return false;
    if (!m_table0)
        m_table0.emplace();
    const AwbGeneration& generation = m_library.generation();
    for (int i = 0; i < m_library.tableWords(); ++i) {
        const int from = generation.FileWord(i);
        m_table0->w[size_t(i)] = from < 0 ? 0 : int16_t(Word(block, size_t(from)));
    }
    return true;
}

bool AWBadj::LoadTablePacked(const uint8_t* block, const uint8_t* second)
{
    if (!second || !LoadTable(block))
        return false;
    AwbAdjTable& t = *m_table0;
    for (int i = kPackedFrom; i < m_library.tableWords(); ++i)
        t.w[size_t(i)] = int16_t(Word(second + kPackedOffset, size_t(i - kPackedFrom)));
    t.w[0] = 0;
    // The file's own reference points (21-28) and transform (44-47) are kept.
    BindForDerivation(&t);
    DeriveLocusSegments(t);
    DeriveLimitsA(t);
    DeriveLimitsB(t);
    DeriveZoneGroups(t, 360, 152);
    DeriveZoneGroups(t, 371, 212);
    DerivePresetGains(t);
    return true;
}

bool AWBadj::InitTables()
{
    m_table0.emplace();
    m_table1.emplace();
    m_table0->w[0] = 0;
    m_table1->w[0] = 2;
    for (AwbAdjTable* t : {&*m_table1, &*m_table0}) {
        BindForDerivation(t);
        for (const BuiltInWord& b : kBuiltIn)
            t->w[size_t(b.word)] = b.value;
        for (int set = 0; set < 4; ++set) {
            AwbGains gains;
            for (int c = 0; c < 4; ++c)
                gains.g[size_t(c)] = uint16_t(t->w[size_t(1 + 4 * set + c)]);
            int16_t x = 0, y = 0;
            GainsToCoords(gains, &x, &y);
            t->w[size_t(21 + 2 * set)] = x;
            t->w[size_t(22 + 2 * set)] = y;
        }
        CalcTransform(*t);
        DeriveLocusSegments(*t);
        DeriveLimitsA(*t);
        DeriveLimitsB(*t);
        DeriveZoneGroups(*t, 360, 152);
        DeriveZoneGroups(*t, 371, 212);
        DerivePresetGains(*t);
    }
    return true;
}

void AWBadj::FreeTables()
{
    m_table0.reset();
    m_table1.reset();
}

AwbAdjTable* AWBadj::GetTable(int selector) const
{
    if (selector == 0)
        return m_table0 ? const_cast<AwbAdjTable*>(&*m_table0) : nullptr;
    if (selector >= 1 && selector <= 4)
        return m_table1 ? const_cast<AwbAdjTable*>(&*m_table1) : nullptr;
    return nullptr;
}

void AWBadj::BindForDerivation(AwbAdjTable* table)
{
    SetEvalTable(table, nullptr);
    SetLocusTable(table, nullptr);
    m_library.ctrl.SetTable(table, nullptr);
    m_library.play.SetLimitTable(table, nullptr);
}
