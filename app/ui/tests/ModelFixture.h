// What the image model's tests share: a model in a scratch folder with alerts answered by a fake,
// photographs of every kind written on the spot, and ways to put photographs of a given size,
// depth, cell and shooting information into the model without files.
#pragma once

#include "ShellFixture.h"

#include "model/CPhotoFile.h"
#include "model/CQLTImage.h"
#include "model/CQLTImageModel.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// What the camera recorded, as a photograph's shooting information would give it.
struct ShootingInfo {
    QPointF stitchPos{-1, -1};
    uint32_t date = 0;
    double focalLength = -1;
    std::optional<QString> model{};
};

struct CPhotoFileTesting {
    static std::unique_ptr<CPhotoFile> Known(const ShootingInfo& info)
    {
        auto file = std::make_unique<CPhotoFile>();
        file->_setup = file->_get = true;
        file->_stitchPos = info.stitchPos;
        file->_shootingDateTime = info.date;
        file->_focalLength = info.focalLength;
        file->_cameraModelName = info.model;
        return file;
    }
};

struct CQLTImageTesting {
    static std::unique_ptr<CQLTImage> Make(QSizeF size, int depth = 24, QPointF cell = {}, const ShootingInfo& info = {})
    {
        auto image = std::make_unique<CQLTImage>();
        image->_originalImageSize = size;
        image->_middleImageSize = size.scaled(QSizeF(400, 400), Qt::KeepAspectRatio);
        image->_bitPerPixel = depth;
        image->_itemPos = cell;
        image->_photoFile = CPhotoFileTesting::Known(info);
        return image;
    }
    static bool hasTempFile(const CQLTImage& image) { return !image._tempFilePath.isEmpty(); }
};

struct CQLTImageModelTesting {
    static CQLTImage* Add(CQLTImageModel& model, std::unique_ptr<CQLTImage> image)
    {
        image->setID(++model._seed);
        model._imageList.append(image.get());
        return image.release();
    }
    static int errType(const CQLTImageModel& model) { return model._errType; }
    static bool alertPending(const CQLTImageModel& model) { return model._timer != nullptr; }
};

inline QList<QPointF> CellsOf(const QList<CQLTImage*>& images)
{
    QList<QPointF> cells;
    for (const CQLTImage* image : images)
        cells << image->getItemPos();
    return cells;
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The localized text an alert of that key shows.
    static QString text(const char* key);
    // Waits for the deferred alert (0.3 s) to be due and runs it.
    void letDeferredAlertFire();

    // Photographs of the sample scene, written in each format.
    QString writeJpeg(const QString& name, int width, int height);
    QString writeTiff(const QString& name, int width, int height, int samples, int bitsPerSample,
                      bool palette = false);
    QString writePict(const QString& name, int width, int height);
    QString writeBmp(const QString& name, int width, int height);
    // A BMP of 1, 4 or 8 bits a pixel over a grey palette, or of 16 bits.
    QString writeBmpOfDepth(const QString& name, int width, int height, int bits);

    CQLTImage* add(QSizeF size, int depth = 24, QPointF cell = {}, const ShootingInfo& info = {})
    {
        return CQLTImageModelTesting::Add(*model, CQLTImageTesting::Make(size, depth, cell, info));
    }

    QTemporaryDir m_dir;
    FakeAlerts alerts;
    std::unique_ptr<CQLTImageModel> model;
};
