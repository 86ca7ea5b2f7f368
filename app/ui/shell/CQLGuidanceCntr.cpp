/*
 * Keeps the pane's picture and text in step with the model. updateGuidance first lets
 * getPictAndText_id turn the current phase and stitch state into a picture id and a text id, then
 * looks both up and puts the results on the widgets. The ids stay stored until the next update, so
 * a change in the model shows only after updateGuidance runs again. Layout is separate: the box
 * calls layoutBox from its own resize event.
 */
#include "CQLGuidanceCntr.h"

#include "common/CQLTGuidanceScrollView.h"
#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "ui/Pictures.h"
#include "ui/StringsTable.h"

#include <QFrame>
#include <QLabel>
#include <QResizeEvent>

namespace {

struct GuidanceText {
    int id;
    const char* titleKey;
    const char* contentsKey;
};

// Text ids 53 and 55 go with pages 5 and 4, as the pages were numbered.
constexpr GuidanceText kTexts[] = {
    {50, "#Guidance_Page01Title", "#Guidance_Page01Contents"},
    {51, "#Guidance_Page02Title", "#Guidance_Page02Contents"},
    {52, "#Guidance_Page03Title", "#Guidance_Page03Contents"},
    {53, "#Guidance_Page05Title", "#Guidance_Page05Contents"},
    {54, "#Guidance_Page06Title", "#Guidance_Page06Contents"},
    {55, "#Guidance_Page04Title", "#Guidance_Page04Contents"},
    {56, "#Guidance_Page07Title", "#Guidance_Page07Contents"},
    {57, "#Guidance_MergeStoppedTitle", "#Guidance_MergeStoppedContents"},
};

constexpr int kPictureSide = 100;

// The box lays its picture and text out again whenever its width changes.
class GuidanceBox : public QFrame {
public:
    // The box belongs to its Qt parent and holds the controller by plain pointer, so the
    // controller must live as long as the box can be resized.
    explicit GuidanceBox(QWidget* parent, CQLGuidanceCntr* controller) : QFrame(parent), m_controller(controller) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        m_controller->layoutBox();
    }

private:
    CQLGuidanceCntr* m_controller;
};

}  // namespace

CQLGuidanceCntr::CQLGuidanceCntr(QWidget* boxParent)
    : mGuidanceOpenImage(platform::ImageNamed("M1_01")),
      mGuidanceLocateImage(platform::ImageNamed("M1_02")),
      mGuidanceStitchAssistImage(platform::ImageNamed("M2_05")),
      mGuidanceModifyImage(platform::ImageNamed("M2_03")),
      mGuidanceRetryImage(platform::ImageNamed("M2_04")),
      mGuidanceStitchImage(platform::ImageNamed("M2_02")),
      mGuidanceSaveImage(platform::ImageNamed("M4_01"))
{
    mBoxGuidance = new GuidanceBox(boxParent, this);
    mBoxGuidance->setObjectName("GuidanceBox");
    mBoxGuidance->setFrameShape(QFrame::NoFrame);
    mBoxGuidance->setAutoFillBackground(true);
    QPalette palette = mBoxGuidance->palette();
    palette.setColor(QPalette::Window, QColor(0xdd, 0xe3, 0xec));
    mBoxGuidance->setPalette(palette);
    mImageView = new QLabel(mBoxGuidance);
    mImageView->setAlignment(Qt::AlignCenter);
    _guidanceScrollView = new CQLTGuidanceScrollView(mBoxGuidance);
}

void CQLGuidanceCntr::layoutBox()
{
    const int h = mBoxGuidance->height();
    mImageView->setGeometry(8, (h - kPictureSide) / 2, kPictureSide, kPictureSide);
    // In a box 600 by 120 the picture sits at (8, 10) and the text at (116, 5), 476 wide and 110
    // high, which leaves 8 pixels free at the right. Below a width of 124 the text width stops at
    // 0 instead of going negative.
    _guidanceScrollView->setGeometry(kPictureSide + 16, 5, std::max(0, mBoxGuidance->width() - kPictureSide - 24), h - 10);
}

void CQLGuidanceCntr::switchGuidanceVisible(bool shown)
{
    mBoxGuidance->setVisible(shown);
    // Runs on hiding too, so the ids and contents are current whichever way the pane was switched.
    updateGuidance();
}

void CQLGuidanceCntr::updateGuidance()
{
    getPictAndText_id();
    mImageView->setPixmap(QPixmap::fromImage(getPicture(mPICTid)));
    _guidanceScrollView->setGuidanceTitle(getText(mTEXTid, true));
    _guidanceScrollView->setGuidanceDescription(getText(mTEXTid, false));
    _guidanceScrollView->update();
}

void CQLGuidanceCntr::getPictAndText_id()
{
    // Id 0 matches no picture and no text, so without a model, or in a phase not handled below,
    // the pane is emptied instead of keeping old advice.
    mPICTid = 0;
    mTEXTid = 0;
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    if (!model)
        return;
    switch (model->getPhase()) {
    case 0:
        if (model->getImgaeCount() <= 1) {
            mPICTid = 30;
            mTEXTid = 50;
        } else if (!model->getIsStitchAssistMode()) {
            mPICTid = 31;
            mTEXTid = 51;
        } else {
            mPICTid = 32;
            mTEXTid = 52;
        }
        break;
    case 1: {
        // The list is read only once the model is stitched; until then the count is 0 and cannot
        // reach the branch for leftover entries.
        const qsizetype entries = model->isStitched() ? model->getStitchImageList().size() : 0;
        const CQLTStitch* stitch = CQLTStitch::GetCurrent();
        // The order of these tests matters. With three entries in a stitched model, a running
        // merge must show 35 and 55; tested later, it would fall into the leftover branch and show
        // 34 and 54.
        if (stitch && stitch->isMerging()) {
            // The photos not joined yet are still to come.
            mPICTid = 35;
            mTEXTid = 55;
        } else if (stitch && stitch->jointToCorrect()) {
            // Photos placed by the arrangement at a refused joint have not found their place.
            mPICTid = 34;
            mTEXTid = 54;
        } else if (model->isMergeFinished()) {
            mPICTid = 33;
            mTEXTid = 53;
        } else if (model->isStitched() && entries > 1) {
            // Photos left over by the user's Cancel are no photos that failed to join.
            mPICTid = 34;
            mTEXTid = stitch && stitch->mergeWasCancelled() ? 57 : 54;
        } else {
            // Reached when nothing is stitched yet, or when a single entry remains and the merge
            // does not count as finished.
            mPICTid = 35;
            mTEXTid = 55;
        }
        break;
    }
    case 2:
        mPICTid = 36;
        mTEXTid = 56;
        break;
    default:
        break;
    }
}

QImage CQLGuidanceCntr::getPicture(int id) const
{
    switch (id) {
    case 30: return mGuidanceOpenImage;
    case 31: return mGuidanceLocateImage;
    case 32: return mGuidanceStitchAssistImage;
    case 33: return mGuidanceModifyImage;
    case 34: return mGuidanceRetryImage;
    case 35: return mGuidanceStitchImage;
    case 36: return mGuidanceSaveImage;
    default: return QImage();
    }
}

QString CQLGuidanceCntr::getText(int id, bool title) const
{
    for (const GuidanceText& text : kTexts) {
        if (text.id == id)
            return platform::LocalizedString(title ? text.titleKey : text.contentsKey);
    }
    return QString();
}
