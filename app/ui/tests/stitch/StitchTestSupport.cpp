#include "StitchTestSupport.h"

#include "dialogs/ProgressDialog/CQLTProgressCtrl.h"
#include "ui/StringsTable.h"

#include <QFile>

QStringList RecordedAlerts::messages() const
{
    QStringList list;
    for (const platform::AlertRequest& request : shown)
        list << request.message;
    return list;
}

FakeSource::FakeSource(int count)
{
    for (int i = 0; i < count; ++i) {
        dibs.push_back(0x1000 + unsigned(i));
        files.push_back("/tmp/QLT" + std::to_string(i + 1) + ".DIB");
    }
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
    bridge->terminate();
    bridge.reset();
    model.reset();
    Engine().reset();
    platform::AlertService::replace(nullptr);
    QFile::remove(CQLTStitch::finalFilePath());
}

bool StitchTest::start(int mergeDir, int perRow, int rows, int shootingMode, FakeSource* source)
{
    FakeSource photos(perRow * rows);
    return bridge->stitchInitialize(mergeDir, perRow, rows, source ? *source : photos, shootingMode, 35.0f, true,
                                    true, 100, 0, qlt_SFraction{400, 2048});
}

void StitchTest::cancelAfterJoin(int join)
{
    Engine().duringCallback = [join](int, int joins) {
        if (joins == join && CQLTProgressCtrl::current())
            CQLTProgressCtrl::current()->dialogCancel();
    };
}
