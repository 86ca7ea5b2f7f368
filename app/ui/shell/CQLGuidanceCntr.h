// The guidance pane: a picture and a titled text that tell the user what to do next, chosen from
// the phase and the state of the photographs.
#pragma once

#include <QImage>
#include <QObject>

class CQLTGuidanceScrollView;
class QFrame;
class QLabel;
class QWidget;

class CQLGuidanceCntr : public QObject {
public:
    explicit CQLGuidanceCntr(QWidget* boxParent);

    // Outlets.
    QFrame* mBoxGuidance;
    QLabel* mImageView;
    CQLTGuidanceScrollView* _guidanceScrollView;

    void switchGuidanceVisible(bool shown);
    void updateGuidance();
    void getPictAndText_id();
    QImage getPicture(int id) const;
    QString getText(int id, bool title) const;

    int pictureId() const { return mPICTid; }
    int textId() const { return mTEXTid; }
    // Lays the picture and the text out inside the box.
    void layoutBox();

private:
    int mPICTid = 0;
    int mTEXTid = 0;
    QImage mGuidanceOpenImage, mGuidanceLocateImage, mGuidanceStitchAssistImage, mGuidanceModifyImage,
        mGuidanceRetryImage, mGuidanceStitchImage, mGuidanceSaveImage;
};
