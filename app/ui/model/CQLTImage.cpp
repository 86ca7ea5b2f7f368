/*
 * Decodes a photograph and derives from it the preview and the forms the engine reads. load stores
 * the size, depth, shooting information, turn, preview and full picture; picture and preview stay
 * unturned, and _rotateAngle is applied only when a turned form is made. getCharPtr and
 * getMiddleImageBMP build their forms on first request and keep them until setRotateAngle or the
 * destructor drops them. checkAvailableImage judges the size and depth that load stored, so load
 * has to succeed before it.
 */
#include "CQLTImage.h"

#include "CPhotoFile.h"
#include "CQLTImageModel.h"

#include "EngineFiles.h"
#include "ReducedCopy.h"
#include "TempWriteFailure.h"
#include "files/HfsCodes.h"
#include "files/PrivateTempFolder.h"
#include "image/ImageFile.h"
#include "image/Orientation.h"
#include "ui/AlertService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTransform>

#include <cmath>
#include <new>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct CheckAlert {
    int code;
    const char* key;
};
// checkAvailableImage indexes this table with the positions of its own array of tests, so both
// must keep the same order and length. alertKeyOf searches by code instead.
constexpr CheckAlert kCheckAlerts[] = {
    {CQLTImage::kBadDepth, "#WarningMsg_20024"},
    {CQLTImage::kTooSmall, "#WarningMsg_20022"},
    {CQLTImage::kTooNarrow, "#WarningMsg_20023"},
    {CQLTImage::kPictTooWide, "#GraphicErrors_50001"},
};

// The depth the checks judge a photograph by: an 8-bit picture counts only when it is grey.
int BitsPerPixelOf(const platform::SourceDepth& depth)
{
    // Answering 0 for a coloured 8-bit picture makes the depth check, which lets 8 through, refuse
    // it.
    if (depth.bitsPerPixel == 8 && !depth.grey())
        return 0;
    return depth.bitsPerPixel;
}

// The full picture is shown through Qt only as a source for the preview, without a copy.
QImage ViewOf(const platform::RgbImage& image)
{
    // The QImage borrows the pixels, so the RgbImage must outlive it. The stride is given because
    // these rows are unpadded, while Qt would otherwise expect them aligned to 4 bytes.
    return QImage(image.bgr.data(), image.width, image.height, qsizetype(image.width) * 3, QImage::Format_BGR888);
}

// The preview of a photograph larger than it: every preview pixel is the mean of the block of
// photograph pixels it covers, one pass over the photograph. Smaller photographs are enlarged by
// Qt's smooth scaling.
QImage Preview(const platform::RgbImage& image, const QSize& size)
{
    const int W = image.width, H = image.height, w = size.width(), h = size.height();
    // Enlarging in even one direction has to go this way: below, some blocks would cover no
    // photograph pixel and the mean would divide by 0.
    if (w > W || h > H)
        return ViewOf(image).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(
            QImage::Format_RGB888);
    QImage preview(size, QImage::Format_RGB888);
    if (preview.isNull())
        return preview;
    std::vector<int> columnEnd(size_t(w) + 1);
    // Column x covers the source columns from columnEnd[x] up to, but not including, columnEnd[x +
    // 1]. With W = 10 and w = 4 the bounds are 0, 2, 5, 7, 10, which gives blocks of 2, 3, 2 and 3
    // without gap or overlap. The product is 64-bit so that large widths cannot overflow it.
    for (int x = 0; x <= w; ++x)
        columnEnd[size_t(x)] = int(int64_t(x) * W / w);
    std::vector<uint32_t> sums(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        const int top = int(int64_t(y) * H / h), bottom = int(int64_t(y + 1) * H / h);
        std::fill(sums.begin(), sums.end(), 0u);
        for (int row = top; row < bottom; ++row) {
            const uint8_t* from = image.row(row);
            for (int x = 0; x < w; ++x) {
                uint32_t* sum = &sums[size_t(x) * 3];
                // The source pointer is not reset between blocks: the bounds start at 0 and join
                // up, so going left to right visits each pixel of the row once.
                for (int sx = columnEnd[size_t(x)]; sx < columnEnd[size_t(x) + 1]; ++sx, from += 3) {
                    sum[0] += from[0];
                    sum[1] += from[1];
                    sum[2] += from[2];
                }
            }
        }
        uint8_t* to = preview.scanLine(y);
        for (int x = 0; x < w; ++x, to += 3) {
            const uint32_t count = uint32_t(bottom - top) * uint32_t(columnEnd[size_t(x) + 1] - columnEnd[size_t(x)]);
            const uint32_t* sum = &sums[size_t(x) * 3];
            // Adding half the count rounds to the nearest value: a sum of 7 over 4 pixels gives (7
            // + 2) / 4 = 2, not 1. The indexes cross because the sums are blue first and the
            // preview is red first.
            to[0] = uint8_t((sum[2] + count / 2) / count);
            to[1] = uint8_t((sum[1] + count / 2) / count);
            to[2] = uint8_t((sum[0] + count / 2) / count);
        }
    }
    return preview;
}

QImage Rotated(const QImage& image, float angle)
{
    if (angle == 0)
        return image.copy();
    // Counter-clockwise on the screen, whose y axis points down.
    return image.transformed(QTransform().rotate(-angle));
}

}  // namespace

const char* CQLTImage::alertKeyOf(int check)
{
    // A code outside the table, kUsable among them, answers null, so callers test the key before
    // using it.
    for (const CheckAlert& alert : kCheckAlerts)
        if (alert.code == check)
            return alert.key;
    return nullptr;
}

CQLTImage::CQLTImage() = default;

CQLTImage::~CQLTImage()
{
    dropEngineForms();
}

bool CQLTImage::load()
{
    platform::ImageFile file;
    platform::ReadOptions options;
    options.applyOrientation = false;  // the shooting information says how to turn it
    _loadFailure.clear();
    platform::ImageStatus read = platform::ReadImageFile(QFile::encodeName(_strFilePath).toStdString(), file, options);
    // A read that succeeds without pixels becomes a failure here, so it gets a message and the
    // divisions by W and H below never meet a 0.
    if (read.ok() && file.pixels.empty())
        read = platform::ImageStatus::Fail(platform::ImageCode::Unsupported, "holds no picture");
    if (!read.ok()) {
        _loadFailure = QString::fromStdString(read.MessageAbout(QFileInfo(_strFilePath).fileName().toStdString()));
        return false;
    }

    const int W = file.pixels.width, H = file.pixels.height;
    _originalImageSize = QSizeF(W, H);
    _bitPerPixel = BitsPerPixelOf(file.depth);

    _photoFile = std::make_unique<CPhotoFile>();
    _photoFile->adopt(_strFilePath, _originalImageSize);
    _photoFile->setup();
    // The camera's rotation is undone by the opposite turn; a value from the file that is not a
    // quarter turn is none that a photograph can take, and leaves it as stored.
    int32_t recorded = 0;
    // A recorded 90 becomes 270, -90 becomes 450 % 360 = 90, and 0 or 360 becomes 0, which needs
    // no turn.
    if (_photoFile->getRotationAngle(recorded) && recorded % 90 == 0) {
        const int turn = int((360 - int64_t(recorded) % 360) % 360);
        if (turn != 0)
            setRotateAngle(float(turn));
    }

    QSizeF box(400, 400);
    if (const CQLTImageModel* model = CQLTImageModel::GetCurrent())
        box = model->getMiddleSize();
    const float mw = float(box.width()), mh = float(box.height());
    // The longer side sets the scale: 4000 x 3000 in a 400 x 400 box becomes 400 x 300.
    _middleImageSize = W > H ? QSizeF(mw, mw * float(H) / float(W)) : QSizeF(mh * float(W) / float(H), mh);
    // A very flat picture can round to nothing: 10000 x 10 gives a height of 0.4, which is raised
    // to 1 so that the preview has pixels.
    const QSize pixels(std::max(1, qRound(_middleImageSize.width())), std::max(1, qRound(_middleImageSize.height())));
    _middleImageNS = Preview(file.pixels, pixels);
    if (_middleImageNS.isNull())
        return false;
    // Moved, not copied, so it must come after the preview has been drawn from these pixels.
    _orgImage = std::move(file.pixels);
    return true;
}

void CQLTImage::setupStitchItem(const QImage& image, const QSizeF& size)
{
    // Two scales stand side by side: the preview size comes from the image itself, the original
    // size from the caller.
    _middleImageNS = image;
    _middleImageSize = QSizeF(image.size());
    _isStitched = true;
    _strFilePath = QString("");
    _originalImageSize = size;
}

QImage CQLTImage::createRotatedMiddleImageNS(float angle) const
{
    return Rotated(_middleImageNS, angle);
}

QSizeF CQLTImage::getOriginalRotateImageSize() const
{
    // Comparing floats exactly works because quarter turns are whole numbers, which a float holds
    // without error.
    if (_rotateAngle == 90 || _rotateAngle == 270)
        return _originalImageSize.transposed();
    return _originalImageSize;
}

void CQLTImage::setRotateAngle(float angle)
{
    // The angle adds to the present turn: 270 turned by 180 is 450 and is stored as 90.
    float turned = _rotateAngle + angle;
    if (turned >= 360)
        turned = float(int(turned) % 360);
    _rotateAngle = turned;
    // Both engine forms have the old turn drawn into them and have to be made again.
    dropEngineForms();
}

void CQLTImage::dropEngineForms()
{
    _middleImageBMP = MemUtil_GlobalFree(_middleImageBMP);
    // getCharPtr takes a non-empty path as the sign that the file exists, so path and file go
    // together. Clearing the bytes also ends the life of the pointer it handed out.
    if (!_tempFilePath.isEmpty()) {
        QFile::remove(_tempFilePath);
        _tempFilePath.clear();
        _tempFilePathBytes.clear();
    }
}

const char* CQLTImage::getCharPtr()
{
    if (_tempFilePath.isEmpty()) {
        platform::PrivateTempFolder& folder = platform::PrivateTempFolder::Process();
        bool written = folder.ok() && !_orgImage.empty();
        // The name comes from the id, so images alive at the same time need different ids or they
        // would write the same file.
        const std::string path = folder.File("QLT" + std::to_string(_id) + ".DIB");
        if (written) {
            const int angle = int(_rotateAngle);
            written = angle == 0 ? stitchkit::WriteEngineBmp(_orgImage, path)
                                 : stitchkit::WriteEngineBmp(platform::RotateCounterClockwise(_orgImage, angle), path);
        }
        // A file that did not reach the disk must never be taken for the photograph.
        if (!written) {
            // Three bytes a pixel plus 54 bytes of BMP headers: 4000 x 3000 needs 36,000,054
            // bytes. The first factor is widened so that the product is 64-bit.
            const qint64 needed = qint64(_orgImage.width) * _orgImage.height * 3 + 54;
            ShowTempWriteFailure(QString::fromStdString(folder.ok() ? folder.path() : QDir::tempPath().toStdString()),
                                 needed);
            return nullptr;
        }
        // Set only after a complete write, so a failed attempt is tried again on the next request.
        _tempFilePath = QFile::decodeName(path.c_str());
        _tempFilePathBytes = QByteArray(path.c_str());
    }
    return _tempFilePathBytes.constData();
}

HGLOBAL CQLTImage::getMiddleImageBMP()
{
    if (_middleImageBMP)
        return _middleImageBMP;
    // The conversion guarantees the three bytes a pixel, red first, that the loop below swaps to
    // blue first.
    const QImage preview = Rotated(_middleImageNS, _rotateAngle).convertToFormat(QImage::Format_RGB888);
    if (preview.isNull())
        return 0;
    platform::RgbImage pixels;
    try {
        pixels.Resize(preview.width(), preview.height());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int y = 0; y < pixels.height; ++y) {
        // Each row is fetched anew because a QImage may pad its rows.
        const uint8_t* from = preview.constScanLine(y);
        uint8_t* to = pixels.row(y);
        for (int x = 0; x < pixels.width; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    // The handle stays owned by this object and is freed by dropEngineForms, so callers must not
    // free it.
    _middleImageBMP = stitchkit::CopyToDib(pixels);
    return _middleImageBMP;
}

bool CQLTImage::getCameraModelName(QString& name) const
{
    return _photoFile && _photoFile->getCameraModelName(name);
}

bool CQLTImage::getShootingDateTime(uint32_t& seconds) const
{
    return _photoFile && _photoFile->getShootingDateTime(seconds);
}

bool CQLTImage::getStitchPos(QPointF& position) const
{
    return _photoFile && _photoFile->getStitchPos(position);
}

bool CQLTImage::getFocalLength(double& focalLength) const
{
    double length = 0;
    // CPhotoFile can answer true with -1 for an unknown length, so the value is tested as well.
    if (_photoFile && _photoFile->getFocalLength(length) && length > 0) {
        focalLength = length;
        return true;
    }
    focalLength = 0;
    return false;
}

bool CQLTImage::isPictFile() const
{
    const QString suffix = QFileInfo(_strFilePath).suffix().toLower();
    if (suffix == "pct" || suffix == "pict")
        return true;
    std::string type, creator;
    return platform::GetHfsCodes(QFile::encodeName(_strFilePath).toStdString(), type, creator) && type == "PICT";
}

int CQLTImage::checkAvailableImage(bool deferAlerts) const
{
    const double width = _originalImageSize.width(), height = _originalImageSize.height();
    // Depths of 8 and from 16 up pass. The side ratio fails from exactly 10 to 1: 3000 x 300 is
    // refused, 2990 x 300 is not.
    const bool failed[] = {
        _bitPerPixel != 8 && _bitPerPixel <= 15,
        width < 200 || height < 200,
        width >= 10 * height || height >= 10 * width,
        isPictFile() && width > 4000,
    };
    int code = kUsable;
    for (size_t i = 0; i < std::size(failed); ++i) {
        if (!failed[i])
            continue;
        // With deferred alerts a later failure replaces an earlier one: 1500 x 150 is both too
        // small and too narrow, and answers kTooNarrow then, but kTooSmall when alerts are shown.
        code = kCheckAlerts[i].code;
        if (!deferAlerts) {
            platform::RunErrorAlert(kCheckAlerts[i].key);
            return code;
        }
    }
    return code;
}

int CQLTImage::bitsPerPixelFromPath(const QString& path)
{
    platform::ImageFile file;
    if (!platform::ReadImageFile(QFile::encodeName(path).toStdString(), file).ok())
        return 0;
    // This is the stored depth without the grey rule of BitsPerPixelOf: a coloured 8-bit file
    // gives 8 here but 0 from depth().
    return file.depth.bitsPerPixel;
}
