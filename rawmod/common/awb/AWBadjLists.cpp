// The integration's sums as linked lists of measured blocks and zones, with their averages,
// levels and chromaticity points.
#include "awb/AWBadj.h"

#include "awb/AwbLibrary.h"

namespace {

// Turns the copied sums of one run into 64 blocks, 12 zones and a centre block, then measures them
// in portions. BuildLists needs m_integState 2, which PollEvent sets after copying;
// ProcessBlockStep then takes step 0 for the zones and the centre, and steps 1 to 4 for two block
// rows each. Step 4 puts the state back to 0, so it has to come last, and the lists can't be
// rebuilt until another run has been copied.
constexpr int kBlocks = 64;
constexpr int kZones = 12;
// Rows 3 and 4, columns 3 and 4 of the 8 by 8 grid: 27 is 3 * 8 + 3 and 36 is 4 * 8 + 4.
constexpr int kCentreBlocks[] = {27, 28, 35, 36};

}  // namespace

// Returns 1 and leaves the lists alone when no copied results are waiting. The links point into
// the caller's own object, so a copy of it would still link to the original's elements.
int AWBadj::BuildLists(AwbLists& lists) const
{
    if (m_integState != 2 || !m_buffers)
        return 1;
    const DriverBuffers& in = *m_buffers;
    for (int i = 0; i < kBlocks; ++i) {
        AwbBlock& b = lists.blocks[size_t(i)];
        b = AwbBlock{};
        b.number = uint16_t(i);
        b.previous = i > 0 ? &lists.blocks[size_t(i - 1)] : nullptr;
        b.next = i < kBlocks - 1 ? &lists.blocks[size_t(i + 1)] : nullptr;
        const AwbBlockSumTable::Row& row = in.blockSums.rows[size_t(i / 8)];
        b.sums = row.sums[size_t(i % 8)];
        b.count = row.counts[size_t(i % 8)];
    }
    for (int z = 0; z < kZones; ++z) {
        AwbZone& zone = lists.zones[size_t(z)];
        zone = AwbZone{};
        zone.number = uint8_t(z);
        zone.previous = z > 0 ? &lists.zones[size_t(z - 1)] : nullptr;
        zone.next = z < kZones - 1 ? &lists.zones[size_t(z + 1)] : nullptr;
        zone.sums = in.zoneSums.sums[size_t(z)];
        zone.count = in.zoneSums.counts[size_t(z)];
    }
    lists.centre = AwbBlock{};
    // Sums and counts are added rather than averages, so blocks with more counted pixels weigh
    // more in the centre.
    for (int n : kCentreBlocks) {
        const AwbBlock& b = lists.blocks[size_t(n)];
        for (int c = 0; c < 4; ++c)
            lists.centre.sums[size_t(c)] += b.sums[size_t(c)];
        lists.centre.count += b.count;
    }

    const AwbAdjTable& t = AwbTableOf(m_integ);
    const AwbStatus& s = AwbStatusOf(m_integ);
    if (s.type == 9 && !m_library.generation().switches.innerSumsEveryType)
        return 0;
    // The zones inside the inner window take its sums too.
    const int word = s.flashFired == 1 ? 839 : 837;
    // Just the low byte of each word counts, and both ends are included: 3 and 7 add to zones 3
    // through 7. A first zone above the last adds nothing, and kZones bounds the index.
    const int first = t.w[size_t(word)] & 0xFF, last = t.w[size_t(word + 1)] & 0xFF;
    for (int z = first; z <= last && z < kZones; ++z) {
        AwbZone& zone = lists.zones[size_t(z)];
        for (int c = 0; c < 4; ++c)
            zone.sums[size_t(c)] += in.innerZoneSums.sums[size_t(z)][size_t(c)];
        zone.count += in.innerZoneSums.counts[size_t(z)];
    }
    return 0;
}

// Sets the invalid mark but does not clear it, so callers must do that first. The sums are changed
// too: greens of 1001 and 1004 both become 1003, and a second pass leaves them there.
void AWBadj::Measure(uint32_t count, std::array<uint32_t, 4>& sums, std::array<uint16_t, 4>& averages,
                     uint16_t* level, AwbPoint* point, uint8_t* invalid, bool narrowLevelSum) const
{
    averages = {0, 0, 0, 0};
    if (count != 0) {
        // The two greens count as one: their rounded mean stands for both.
        sums[0] = sums[3] = uint32_t((uint64_t(sums[0]) + sums[3] + 1) / 2);
        for (int c = 0; c < 4; ++c) {
            // Sum and count are read as signed 32-bit numbers, and a negative quotient becomes 0.
            const int64_t a = int64_t(int32_t(sums[size_t(c)])) / int64_t(int32_t(count));
            averages[size_t(c)] = a < 0 ? 0 : uint16_t(a);
        }
    } else {
        *invalid = 1;
    }
    const int sum = int(averages[0]) + averages[1] + averages[2] + averages[3] + 2;
    *level = uint16_t((narrowLevelSum ? int(int16_t(sum)) : sum) / 4);
    int16_t x = 0, y = 0;
    // An entry without a usable point loses its averages as well, so no later step can take colour
    // from it; the level stays as calculated.
    if (*invalid || *level == 0 || AveragesToCoords(averages.data(), &x, &y) != 0) {
        *point = AwbPoint{};
        averages = {0, 0, 0, 0};
        *invalid = 1;
        return;
    }
    point->x = x;
    point->y = y;
}

void AWBadj::BlockCoords(AwbBlock* list, int firstRow, int lastRow) const
{
    // Row 9 is the code for the centre block and selects numbers 0 to 7 whatever lastRow says.
    // Otherwise rows 2 and 3 select blocks 16 to 31.
    const int start = firstRow == 9 ? 0 : 8 * firstRow;
    const int end = 8 * (firstRow == 9 ? 0 : lastRow) + 7;
    // One counter serves both loops: the last two rows need 48 skips and 16 measurements, exactly
    // 64.
    int walked = 0;
    AwbBlock* b = list;
    while (b && b->number < start && walked++ < kBlocks)
        b = b->next;
    for (; b && b->number <= end && walked++ < kBlocks; b = b->next) {
        b->invalid = 0;
        b->offset = 0;
        Measure(b->count, b->sums, b->averages, &b->level, &b->point, &b->invalid);
    }
}

void AWBadj::ProcessBlockStep(int step, AwbLists& lists)
{
    if (step == 0) {
        for (AwbZone& zone : lists.zones) {
            // An empty zone is settled here, without going through Measure, and is left with no
            // level or point.
            if (zone.count == 0) {
                zone.averages = {0, 0, 0, 0};
                zone.level = 0;
                zone.point = AwbPoint{};
                zone.invalid = 1;
                continue;
            }
            zone.invalid = 0;
            Measure(zone.count, zone.sums, zone.averages, &zone.level, &zone.point, &zone.invalid,
                    !m_library.generation().switches.zoneLevelSumWide);
        }
        BlockCoords(&lists.centre, 9, 0);
        return;
    }
    if (step < 1 || step > 4)
        return;
    BlockCoords(lists.blocks.data(), 2 * (step - 1), 2 * (step - 1) + 1);
    // Closes the run: BuildLists refuses from here on until PollEvent has copied new sums.
    if (step == 4)
        m_integState = 0;
}
