// The arrange phase of a started application, with photographs on disk and the means to drag
// files and cards over its grid as the desktop's drag and drop delivers them.
#pragma once

#include "ShellFixture.h"

#include <QMimeData>
#include <QPoint>
#include <QStringList>

#include <memory>

class CImgViewSelectPos;
class CQLSelectPositionCntr;
class CQLTImageModel;
class CQLTSelectItemView;

class ArrangeTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    CQLSelectPositionCntr* arrange() const;
    CImgViewSelectPos* view() const;
    CQLTImageModel* model() const;

    // Photos opened through the open command (the panel answers their paths), named
    // photo1.jpg ... in the order given.
    void openThroughPanel(const QStringList& paths);
    // The file names of the photos in cell order (by row, then by column).
    QStringList namesInCellOrder() const;
    CQLTSelectItemView* card(const QString& fileName) const;

    // A drag of file URLs, as the desktop's file manager offers them.
    static std::unique_ptr<QMimeData> fileDrag(const QStringList& paths);
    // Enter and move to a point of the view; then the drop, answering whether it was taken.
    void dragTo(const QMimeData& data, const QPoint& where);
    bool dropAt(const QMimeData& data, const QPoint& where);
    // A stitch result with the engine's state, as after a preview merge.
    void makeStitchedWithEngine();
};
