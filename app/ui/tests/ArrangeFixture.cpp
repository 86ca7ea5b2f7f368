/*
 * Carries out the steps that tests of the arrange phase share: it starts the application, opens
 * photos through the answer given to the open panel, and finds photos and cards by file name. The
 * photos come from the current image model and the cards from the view, so a test can compare the
 * two. Drags are Qt events sent straight to the view, with no pointer involved: an enter, a move
 * and, for a drop, the drop event itself. The stitch helper first initializes the engine and then
 * gives the model its result.
 */
#include "ArrangeFixture.h"

#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "phases/CImgViewSelectPos.h"
#include "phases/CQLSelectPositionCntr.h"
#include "phases/CQLTSelectItemView.h"
#include "shell/CMainNib.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

void ArrangeTest::SetUp()
{
    ShellTest::SetUp();
    startApplication();
}

void ArrangeTest::TearDown()
{
    // The runner is static and may hold references to a test's locals, so it is emptied before the
    // next test.
    CQLTSelectItemView::setDragRunner({});
    ShellTest::TearDown();
}

CQLSelectPositionCntr* ArrangeTest::arrange() const
{
    return nib()->arrange();
}

CImgViewSelectPos* ArrangeTest::view() const
{
    return arrange()->_selectView;
}

CQLTImageModel* ArrangeTest::model() const
{
    return CQLTImageModel::GetCurrent();
}

void ArrangeTest::openThroughPanel(const QStringList& paths)
{
    panels.openAnswer = paths;
    arrange()->clickFileOpen();
}

QStringList ArrangeTest::namesInCellOrder() const
{
    // The sort works on a local list, so the order in which the model keeps its photos stays as it
    // was.
    QList<CQLTImage*> images = model()->images();
    std::stable_sort(images.begin(), images.end(), cellSort);
    QStringList names;
    for (const CQLTImage* image : images)
        names << QFileInfo(image->getFilePath()).fileName();
    return names;
}

CQLTSelectItemView* ArrangeTest::card(const QString& fileName) const
{
    for (CQLTSelectItemView* item : view()->items()) {
        if (QFileInfo(item->getQLTImage()->getFilePath()).fileName() == fileName)
            return item;
    }
    return nullptr;
}

std::unique_ptr<QMimeData> ArrangeTest::fileDrag(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

void ArrangeTest::dragTo(const QMimeData& data, const QPoint& where)
{
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(where, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &enter);
    QDragMoveEvent move(where, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &move);
}

bool ArrangeTest::dropAt(const QMimeData& data, const QPoint& where)
{
    dragTo(data, where);
    QDropEvent drop(QPointF(where), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(view(), &drop);
    return drop.isAccepted();
}

void ArrangeTest::makeStitchedWithEngine()
{
    CQLTStitch* bridge = CQLTStitch::GetCurrent();
    // A failed ASSERT leaves this helper, not the test that called it.
    ASSERT_TRUE(bridge);
    ASSERT_TRUE(bridge->stitchInitialize(model()->getMergeDir(), model()->getImgaeCount(), 1, model()->images(), 0,
                                         35.0f, true, true, 100, 0, arrange()->coefficient()));
    makeStitched(1);
    ASSERT_TRUE(model()->isStitched());
}
