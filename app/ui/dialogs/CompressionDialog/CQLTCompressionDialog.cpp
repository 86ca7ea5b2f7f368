/*
 * Lets the user choose codec, depth and quality for a movie while a sample is put through the real
 * encoder and decoder. getCompression reads the picture, cuts the sample, runs the dialog and
 * copies the choice out only after OK. Inside the dialog the widgets hold the state: settings()
 * reads them, and each change ends in updateTestImage, which encodes with what settings() returns.
 * A codec change refills the depth list first, because the depths on offer depend on the codec.
 */
#include "CQLTCompressionDialog.h"

#include "ui/ModalRun.h"
#include "common/WindowCentering.h"
#include "image/ImageFile.h"
#include "movie/TileCodec.h"
#include "ui/StringsTable.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

struct DepthItem {
    int depth;
    const char* key;
};
constexpr DepthItem kDepths[] = {
    {8, "#CompressionDialog_256Colors"},
    {16, "#CompressionDialog_ThousandsOfColors"},
    {24, "#CompressionDialog_MillionsOfColors"},
    {platform::kGreyDepth, "#CompressionDialog_256Grays"},
};

// The quality scale's stops, from Least to Best.
struct QualityStop {
    uint32_t quality;
    const char* key;
};
// The slider's value is an index into this table, so the entries have to stay in rising order of
// quality for StopOf to work.
constexpr QualityStop kQualities[] = {
    {0x000, "#CompressionDialog_Least"},
    {platform::kCodecLowQuality, "#CompressionDialog_Low"},
    {platform::kCodecNormalQuality, "#CompressionDialog_Medium"},
    {platform::kCodecHighQuality, "#CompressionDialog_High"},
    {platform::kCodecMaxQuality, "#CompressionDialog_Best"},
};

// Takes the last stop not above the given quality, so a value between Low and Medium shows as Low
// and, after OK, is stored as Low's value. The first stop is 0, so there is a match for every
// value.
int StopOf(uint32_t quality)
{
    int best = 0;
    for (int i = 0; i < int(std::size(kQualities)); ++i)
        if (kQualities[i].quality <= quality)
            best = i;
    return best;
}

// RgbImage rows are packed blue, green, red, which is Qt's BGR888 without row padding.
QImage ToQImage(const platform::RgbImage& image)
{
    // QImage only borrows the buffer it is given; the copy owns its pixels and can outlive the
    // source image.
    return QImage(image.bgr.data(), image.width, image.height, qsizetype(image.width) * 3, QImage::Format_BGR888)
        .copy();
}

platform::RgbImage FromQImage(const QImage& image)
{
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    platform::RgbImage out;
    out.Resize(bgr.width(), bgr.height());
    // Qt pads each line to a multiple of four bytes: 5 pixels take 15 bytes in a 16-byte line.
    // Copying row by row leaves the padding out.
    for (int y = 0; y < bgr.height(); ++y)
        std::memcpy(out.row(y), bgr.constScanLine(y), size_t(bgr.width()) * 3);
    return out;
}

constexpr int kTestImageSide = 160;

}  // namespace

int CQLTCompressionDialog::getCompression(const QString& bmpPath, save::MovieSettings& settings)
{
    platform::ImageFile final;
    if (!platform::ReadImageFile(bmpPath.toStdString(), final).ok())
        return kImageNotLoadable;
    // The bottom-left square of the panorama, unscaled, as the test image.
    const int side = std::min(final.pixels.width, final.pixels.height);
    platform::RgbImage square;
    square.Resize(side, side);
    // A 500 by 1200 picture gives side 500 and rows 700 to 1199, each from its left edge.
    for (int y = 0; y < side; ++y)
        std::memcpy(square.row(y), final.pixels.pixel(0, final.pixels.height - side + y), size_t(side) * 3);
    // The full picture is no longer needed and is dropped before the dialog waits for the user.
    final.pixels = {};
    CQLTCompressionDialog dialog(ToQImage(square), settings, QApplication::activeWindow());
    dialog.adjustSize();
    dialog.setFixedSize(dialog.size());
    ::centeringWindow(&dialog, QApplication::activeWindow());
    if (platform::RunModal(dialog) != kResultOK)
        return kCancelled;
    settings = dialog.settings();
    return kChosen;
}

CQLTCompressionDialog::CQLTCompressionDialog(const QImage& testImage, const save::MovieSettings& settings,
                                             QWidget* parent)
    : QDialog(parent), m_testImage(testImage)
{
    setWindowTitle(platform::LocalizedString("#CompressionDialog_Title"));
    mPopUpCodec = new QComboBox(this);
    mPopUpDepth = new QComboBox(this);
    mSliderQuality = new QSlider(Qt::Horizontal, this);
    mSliderQuality->setMinimumWidth(200);
    mSliderQuality->setRange(0, int(std::size(kQualities)) - 1);
    mSliderQuality->setTickPosition(QSlider::TicksBelow);
    mSliderQuality->setPageStep(1);
    mTxtQuality = new QLabel(this);
    mImageTest = new QLabel(this);
    mImageTest->setFixedSize(kTestImageSide, kTestImageSide);
    mImageTest->setFrameShape(QFrame::StyledPanel);
    mImageTest->setAlignment(Qt::AlignCenter);
    mBtnOK = new QPushButton(platform::LocalizedString("#AlertOKButtons_OK"), this);
    mBtnCancel = new QPushButton(platform::LocalizedString("#Cancel"), this);
    mBtnOK->setDefault(true);

    for (const platform::TileCodec& codec : platform::TileCodecs()) {
        mPopUpCodec->addItem(QString::fromLatin1(codec.name), QString::fromLatin1(codec.type));
        if (!codec.available()) {
            // Shown, since the platform offers it, but not to be chosen here.
            if (auto* model = qobject_cast<QStandardItemModel*>(mPopUpCodec->model()))
                model->item(mPopUpCodec->count() - 1)->setEnabled(false);
        }
    }
    const platform::TileCodec* chosen = platform::FindTileCodec(settings.codec);
    // A disabled entry can still be selected from code, so a codec that is unknown or unavailable
    // is replaced with the default one here.
    if (!chosen || !chosen->available())
        chosen = platform::FindTileCodec(platform::DefaultTileCodec());
    mPopUpCodec->setCurrentIndex(mPopUpCodec->findData(QString::fromLatin1(chosen->type)));
    // Reads the codec list's current entry, so the codec has to be selected before this call.
    fillDepths(settings.depth);
    mSliderQuality->setValue(StopOf(settings.spatialQuality));

    auto* quality = new QHBoxLayout;
    quality->addWidget(mSliderQuality, 1);
    quality->addWidget(mTxtQuality);
    auto* form = new QFormLayout;
    form->addRow(platform::LocalizedString("#CompressionDialog_Compressor"), mPopUpCodec);
    form->addRow(platform::LocalizedString("#CompressionDialog_Depth"), mPopUpDepth);
    form->addRow(platform::LocalizedString("#CompressionDialog_Quality"), quality);
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addSpacing(12);
    top->addWidget(mImageTest, 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(mBtnCancel);
    buttons->addWidget(mBtnOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Connected only now, so the setup above triggers no test encoding; the calls at the end fill
    // in the label and picture once.
    connect(mPopUpCodec, &QComboBox::currentIndexChanged, this, [this] {
        // The current depth is read before fillDepths clears the list, which keeps the choice when
        // the new codec has it too.
        fillDepths(int16_t(mPopUpDepth->currentData().toInt()));
        updateTestImage();
    });
    connect(mPopUpDepth, &QComboBox::currentIndexChanged, this, [this] { updateTestImage(); });
    connect(mSliderQuality, &QSlider::valueChanged, this, [this] {
        updateQualityText();
        updateTestImage();
    });
    connect(mBtnOK, &QPushButton::clicked, this, [this] { done(kResultOK); });
    connect(mBtnCancel, &QPushButton::clicked, this, [this] { done(kResultCancel); });
    updateQualityText();
    updateTestImage();
}

save::MovieSettings CQLTCompressionDialog::settings() const
{
    save::MovieSettings out;
    out.codec = mPopUpCodec->currentData().toString().toStdString();
    out.depth = int16_t(mPopUpDepth->currentData().toInt());
    out.spatialQuality = kQualities[mSliderQuality->value()].quality;
    return out;
}

void CQLTCompressionDialog::fillDepths(int16_t depth)
{
    const platform::TileCodec* codec = platform::FindTileCodec(mPopUpCodec->currentData().toString().toStdString());
    // Clearing and refilling would otherwise fire the depth handler and encode with a half-filled
    // list; the codec handler updates the picture itself afterwards.
    const QSignalBlocker blocker(mPopUpDepth);
    mPopUpDepth->clear();
    if (!codec)
        return;
    // A codec of depth 24 with greyToo set gets two entries, millions of colours and then 256
    // greys; without it just the first.
    for (const DepthItem& item : kDepths)
        if (item.depth == codec->depth || (item.depth == platform::kGreyDepth && codec->greyToo))
            mPopUpDepth->addItem(platform::LocalizedString(item.key), item.depth);
    // The settings' depth where the codec has it, else its colours (32, the default, is colour).
    const int wanted = codec->DepthFor(depth);
    const int item = mPopUpDepth->findData(wanted);
    mPopUpDepth->setCurrentIndex(item >= 0 ? item : 0);
}

void CQLTCompressionDialog::updateQualityText()
{
    mTxtQuality->setText(platform::LocalizedString(kQualities[mSliderQuality->value()].key));
}

void CQLTCompressionDialog::updateTestImage()
{
    // The sample is shrunk to 156 pixels before encoding, so the picture shows the codec's effect
    // at display size, not blurred by later scaling.
    const QImage shown = m_testImage.scaled(kTestImageSide - 4, kTestImageSide - 4, Qt::KeepAspectRatio,
                                            Qt::SmoothTransformation);
    // Stays in place when the codec is missing or either coding step fails, so the label still
    // shows an uncompressed picture.
    m_compressed = shown;
    const save::MovieSettings chosen = settings();
    if (const platform::TileCodec* codec = platform::FindTileCodec(chosen.codec); codec && codec->available()) {
        const platform::RgbImage tile = FromQImage(shown);
        std::vector<uint8_t> data;
        platform::RgbImage back;
        if (codec->encode(tile, chosen.spatialQuality, codec->StoresGrey(chosen.depth), data)
                .ok() &&
            codec->decode(data, tile.width, tile.height, back).ok())
            m_compressed = ToQImage(back);
    }
    mImageTest->setPixmap(QPixmap::fromImage(m_compressed));
}
