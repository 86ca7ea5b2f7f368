// The one store the phases share: the opened photographs with their cells, the merge direction,
// the stitch result, the phase and the settings of the phases. This is the part of it the shell
// reads and changes; loading the photographs themselves, their checks and the stitch-assist
// layout grow here with the arrange phase.
#pragma once

#include "CQLTImage.h"
#include "QLTypes.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace platform {
class Timer;
}

class CQLTImageModel : public QObject {
public:
    CQLTImageModel();
    ~CQLTImageModel() override;
    static CQLTImageModel* GetCurrent();

    // Opening: a path already open answers YES at once; a refused path shows "#ErrorMsg_30001"
    // now, or after the batch when the alerts are deferred.
    bool openImage(const QString& path, bool deferAlerts);
    bool isFileOpened(const QString& path) const;
    bool checkFileType(const QString& path) const;

    int getImgaeCount() const { return int(_imageList.size()); }
    const QList<CQLTImage*>& images() const { return _imageList; }
    int selectedImageCount() const;
    void setSelectAll(bool selected);
    void deleteImage(CQLTImage* image);
    void ArrangeImage();
    QPointF calcTileDimension() const;
    void setTileSize(const QPointF& size) { _tileSize = size; }

    int getMergeDir() const { return _mergeDir; }
    void setMergeDir(int direction) { _mergeDir = direction; }

    // The panorama so far, then the photos not merged yet, in cell order.
    QList<CQLTImage*> getStitchImageList();
    void addStitchImage(const qlt_SMergedImg& merged);
    void modifyStitchImage(const qlt_SMergedImg& merged);
    void clearStitchData();
    bool isStitched() const { return bool(_stitchResultImage); }
    CQLTImage* stitchResultImage() const { return _stitchResultImage.get(); }

    int shootingMode() const { return _shootingMode; }
    void setShootingMode(int mode) { _shootingMode = mode; }
    bool isAuto() const { return _isAuto; }
    const QString& cameraModelName() const { return _cameraModelName; }
    const std::optional<QVariantMap>& focalLengthData() const { return _focalLengthData; }
    void setFocalLengthData(const std::optional<QVariantMap>& data) { _focalLengthData = data; }
    double getFocalLength() const { return _autoFocalLength; }
    bool isDisplayStitch() const { return _isDisplayStitch; }
    void setDisplayStitch(bool shown) { _isDisplayStitch = shown; }
    QSizeF saveImageSize() const { return _saveImageSize; }
    int reductionRate() const { return _reductionRate; }
    void setReductionRate(int rate) { _reductionRate = rate; }
    bool isChangedCropRect() const { return _isChangedCropRect; }
    void setIsChangedCropRect(bool changed) { _isChangedCropRect = changed; }
    void setSaveImageSize(const QSizeF& size);
    const QString& saveFolderPath() const { return _savePath; }
    void setSaveFolderPath(const QString& path) { _savePath = path; }
    bool getIsStitchAssistMode() const { return _isStitchAssistMode; }
    int colorDepth() const;

    // Entering phase 1 posts "updateStitchList" and phase 2 "setSaveImage", before the new phase
    // is stored, so observers still read the old one.
    int getPhase() const { return _phase; }
    void setPhase(int phase);
    QSizeF getMiddleSize() const { return _middleSize; }
    void setMiddleSize(const QSizeF& size) { _middleSize = size; }

    bool check_enable_to_stitch(bool showAlert) const;
    bool isAcceptedToChangePage() const;
    void try_relocate_by_stitch_assist_mode();

private:
    QList<CQLTImage*> inCellOrder() const;
    void displayAlert();

    int _seed = 0;
    QList<CQLTImage*> _imageList;  // owned
    std::unique_ptr<CQLTImage> _stitchResultImage;
    int _mergeDir = 0;
    QPointF _tileSize;
    int _phase = 0;
    QSizeF _middleSize{400, 400};
    int _shootingMode = 0;
    bool _isAuto = false;
    QString _cameraModelName;
    std::optional<QVariantMap> _focalLengthData;
    double _autoFocalLength = 0;
    bool _isDisplayStitch = false;
    bool _isStitchAssistMode = false;
    QSizeF _saveImageSize;
    int _reductionRate = 100;
    bool _isChangedCropRect = false;
    platform::Timer* _timer = nullptr;
    int _errType = 0;
    QString _savePath;
};
