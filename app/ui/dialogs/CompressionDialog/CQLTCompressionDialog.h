// The compression settings of a panorama movie, in place of the platform's standard dialog: the
// compressor, the colour depth and the spatial quality, with the panorama's bottom-left square as
// the test image that shows what the chosen settings make of it.
#pragma once

#include "FinalImageSaver.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

class CQLTCompressionDialog : public QDialog {
public:
    enum { kResultOK = 1001, kResultCancel = 1002 };
    // What getCompression answers.
    enum { kChosen = 0, kCancelled = 1, kImageNotLoadable = 2 };

    // Runs the dialog over the final image; the settings are written back in every case,
    // changed only when the user chose OK.
    static int getCompression(const QString& bmpPath, save::MovieSettings& settings);

    CQLTCompressionDialog(const QImage& testImage, const save::MovieSettings& settings,
                          QWidget* parent = nullptr);

    QComboBox* mPopUpCodec;
    QComboBox* mPopUpDepth;
    QSlider* mSliderQuality;
    QLabel* mTxtQuality;
    QLabel* mImageTest;
    QPushButton* mBtnOK;
    QPushButton* mBtnCancel;

    save::MovieSettings settings() const;
    // The test image as the chosen settings store it.
    const QImage& compressedTestImage() const { return m_compressed; }

private:
    void fillDepths(int16_t depth);
    void updateQualityText();
    void updateTestImage();

    QImage m_testImage;
    QImage m_compressed;
};
