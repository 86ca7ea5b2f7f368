// One photograph of the image list, or the stitched result standing in the stitch list for the
// photographs merged so far. It keeps the full picture as decoded (once), a preview fitted into
// the model's preview box, the bit depth the file carried and the shooting information, and makes
// on demand the two forms the engine stitches from: a full-size BMP file in the private temporary
// folder and a packed DIB of the preview. Rotations are counter-clockwise, by 0, 90, 180 or 270.
#pragma once

#include "image/RgbImage.h"
#include "GlobalMemory.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>

class CPhotoFile;

class CQLTImage {
public:
    // Codes of checkAvailableImage, and the alert each one shows.
    enum Check { kUsable = 0, kBadDepth = 1, kTooSmall = 2, kTooNarrow = 3, kPictTooWide = 4 };
    static const char* alertKeyOf(int check);

    CQLTImage();
    ~CQLTImage();
    CQLTImage(const CQLTImage&) = delete;
    CQLTImage& operator=(const CQLTImage&) = delete;

    void setID(int id) { _id = id; }
    int getID() const { return _id; }
    void setFilePath(const QString& path) { _strFilePath = path; }
    const QString& getFilePath() const { return _strFilePath; }

    // Decodes the photograph, learns its depth and shooting information, turns it as the camera
    // recorded and draws the preview; false when the file cannot be read as a photograph.
    bool load();
    // Why the last load failed, in words naming the file; empty after a load that worked.
    const QString& loadFailure() const { return _loadFailure; }
    // Makes this object a stitch result of the given full-scale size showing the image.
    void setupStitchItem(const QImage& image, const QSizeF& size);

    const QImage& getMiddleImageNS() const { return _middleImageNS; }
    // The preview's size as fitted into the box, before it was made whole pixels.
    QSizeF getMiddleImageSize() const { return _middleImageSize; }
    QImage createRotatedMiddleImageNS(float angle) const;

    QPointF getItemPos() const { return _itemPos; }
    void setItemPos(const QPointF& cell) { _itemPos = cell; }
    bool isSelected() const { return _selected; }
    void setSelect(bool selected) { _selected = selected; }
    void setSelected(bool selected) { _selected = selected; }
    bool isStitched() const { return _isStitched; }
    void setStitched(bool stitched) { _isStitched = stitched; }
    bool needsSort() const { return _needsSort; }
    void resetNeedsSort() { _needsSort = false; }

    QSizeF getOriginalImageSize() const { return _originalImageSize; }
    QSizeF getOriginalRotateImageSize() const;
    float getRotateAngle() const { return _rotateAngle; }
    // Turns the photograph further by the angle; the engine's forms are made again on request.
    void setRotateAngle(float angle);

    // The full-size BMP file of the photograph as turned, written on first request; null (after
    // the disk-space alert) when it could not be written.
    const char* getCharPtr();
    // The packed DIB of the turned preview, made on first request; 0 when memory is short.
    HGLOBAL getMiddleImageBMP();

    bool getCameraModelName(QString& name) const;
    bool getShootingDateTime(uint32_t& seconds) const;
    bool getStitchPos(QPointF& position) const;
    // Only a length above 0 is known; otherwise 0 and false.
    bool getFocalLength(double& focalLength) const;

    // 0 when the photograph can be used, else the code of the failed check: without deferAlerts
    // the first failing check shows its alert; with them, all run silently and the last failing
    // one is answered.
    int checkAvailableImage(bool deferAlerts) const;
    int depth() const { return _bitPerPixel; }
    // Bits a pixel of the photograph at the path as its file stores it; 0 when unknown.
    static int bitsPerPixelFromPath(const QString& path);

    // The full picture as decoded, unturned (empty for a stitch result).
    const platform::RgbImage& originalImage() const { return _orgImage; }

private:
    friend struct CQLTImageTesting;

    bool isPictFile() const;
    void dropEngineForms();

    int _id = 0;
    QString _strFilePath;
    QString _loadFailure;
    QImage _middleImageNS;
    QSizeF _middleImageSize;
    platform::RgbImage _orgImage;
    HGLOBAL _middleImageBMP = 0;
    QString _tempFilePath;
    QByteArray _tempFilePathBytes;
    QPointF _itemPos{0, 0};
    QSizeF _originalImageSize{0, 0};
    bool _selected = false;
    bool _isStitched = false;
    float _rotateAngle = 0;
    std::unique_ptr<CPhotoFile> _photoFile;
    bool _needsSort = true;
    int _bitPerPixel = 0;
};
