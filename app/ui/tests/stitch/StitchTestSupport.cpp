/*
 * Gives stitch tests a clean engine, recorded alerts and small in-memory photographs. SetUp
 * installs the recorder, resets the shared engine and builds a new model and bridge; a test then
 * calls start, and TearDown ends the stitch before it releases what the stitch used. The engine
 * and the alert service outlive a single test, so both are put back each time.
 */
#include "StitchTestSupport.h"

#include "common/CQLTProgressCtrl.h"
#include "ui/StringsTable.h"

#include "GlobalMemory.h"

#include <QFile>

#include <cstring>

QStringList RecordedAlerts::messages() const
{
    QStringList list;
    for (const platform::AlertRequest& request : shown)
        list << request.message;
    return list;
}

FakeSource::FakeSource(int count)
{
    constexpr int32_t kWidth = 8, kHeight = 4;
    constexpr unsigned long kStride = (kWidth * 3 + 3) / 4 * 4;
    for (int i = 0; i < count; ++i) {
        const unsigned long dib = GlobalAlloc(GHND, 40 + kStride * kHeight);
        auto* block = static_cast<unsigned char*>(GlobalLock(dib));
        // The header's remaining fields stay zero because GHND memory comes zero-filled.
        const int32_t header[] = {40, kWidth, kHeight};
        std::memcpy(block, header, sizeof header);
        const uint16_t planesAndBits[] = {1, 24};
        std::memcpy(block + 12, planesAndBits, sizeof planesAndBits);
        // Shades run 20, 40, 60 and so on; the thirteenth would be 260, which memset stores as 4.
        std::memset(block + 40, 20 * (i + 1), kStride * kHeight);
        dibs.push_back(dib);
        files.push_back("/tmp/QLT" + std::to_string(i + 1) + ".DIB");
    }
    // A second list of the handles, so the destructor still frees them all when a test edits the
    // public dibs.
    owned = dibs;
}

FakeSource::~FakeSource()
{
    for (unsigned long dib : owned)
        GlobalFree(dib);
}

void StitchTest::SetUp()
{
    platform::AlertService::replace(&alerts);
    Engine().reset();
    model = std::make_unique<CQLTImageModel>();
    bridge = std::make_unique<CQLTStitch>();
    QFile::remove(CQLTStitch::finalFilePath());
}

void StitchTest::TearDown()
{
    // Must come before photos.reset(), which frees DIBs a running stitch may still read.
    bridge->terminate();
    bridge.reset();
    model.reset();
    photos.reset();
    Engine().reset();
    platform::AlertService::replace(nullptr);
    QFile::remove(CQLTStitch::finalFilePath());
}

bool StitchTest::start(int mergeDir, int perRow, int rows, int shootingMode, FakeSource* source)
{
    // The bridge hands the preview DIBs to the engine, which may read them until the stitch ends.
    if (!source) {
        photos = std::make_unique<FakeSource>(perRow * rows);
        source = photos.get();
    }
    return bridge->stitchInitialize(mergeDir, perRow, rows, *source, shootingMode, 35.0f, true, true, 100, 0,
                                    qlt_SFraction{400, 2048});
}

void StitchTest::cancelAfterJoin(int join)
{
    Engine().duringCallback = [join](int, int joins) {
        if (joins == join && CQLTProgressCtrl::current())
            CQLTProgressCtrl::current()->dialogCancel();
    };
}
