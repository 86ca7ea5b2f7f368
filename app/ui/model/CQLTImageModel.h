// The one store every phase shares: the opened photographs with their cells in the arrangement
// grid, the merge direction and grid size, the stitch list and the result so far, the phase, the
// preview box, the shooting mode and focal-length summary, the save phase's settings, the
// corresponding points of the joint-modification dialog and the save folder handed over by an
// open request. Controllers and views read and change it directly and hear of changes through
// the named notifications. Cells are whole numbers held in floating-point points: x the column,
// y the row; cell order is by row, then by column.
#pragma once

#include "CQLTImage.h"
#include "QLTypes.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace platform {
class Timer;
}

// Why a photograph was not opened: the key of the alert that says it and, for a file that
// could not be read, the detail naming the file and the reader's reason.
struct PhotoRefusal {
    QString fileName;
    QString messageKey;
    QString detail;
};

// The comparators of the list sorts: true when a comes before b.
bool cellSort(const CQLTImage* a, const CQLTImage* b);
bool dateTimeSort(const CQLTImage* a, const CQLTImage* b);

class CQLTImageModel : public QObject {
public:
    CQLTImageModel();
    ~CQLTImageModel() override;
    static CQLTImageModel* GetCurrent();

    // Opening. A path already open answers true and changes nothing. A refused photograph is left
    // out, with its alert now, or, with deferAlerts, one alert 0.3 s after the batch.
    bool openImage(const QString& path, bool deferAlerts);
    // The same without any alert, for a batch that names all its refused photos together:
    // nothing when the photo is open (or was already), else what refused it.
    std::optional<PhotoRefusal> openImageForBatch(const QString& path);
    bool isFileOpened(const QString& path) const;
    bool checkFileType(const QString& path) const;
    void displayAlert();

    // List editing.
    void deleteImage(CQLTImage* image);
    void reverseItem();
    void moveImage(const QPointF& target, const QPointF& source);
    void moveImageIndex(const QPointF& target, const QPointF& source);
    void moveImageTile(const QPointF& target, const QPointF& source);
    void ArrangeImage();
    void ArrangeImageH();
    void ArrangeImageV();
    void ArrangeImageTile();
    // Grid size (x columns, y rows) for the photographs, and for the stitch list.
    QPointF calcTileDimension() const;
    QPointF calcTileDimensionAfterStitch() const;
    void setTileSize(const QPointF& size) { _tileSize = size; }
    QPointF getTileSize() const { return _tileSize; }

    // Queries.
    int getImgaeCount() const { return int(_imageList.size()); }
    // The photographs in list order.
    const QList<CQLTImage*>& images() const { return _imageList; }
    int getMergeDir() const { return _mergeDir; }
    void setMergeDir(int direction) { _mergeDir = direction; }
    // Sorts newly opened photographs behind the placed ones by shooting date and answers the list.
    const QList<CQLTImage*>& getSelectImageList();
    // The panorama so far, then the photographs not merged yet, in cell order.
    const QList<CQLTImage*>& getStitchImageList();
    QList<CQLTImage*> getModifyImageList() const;
    int getMaxImageLength() const;
    int getMaxOriginalImageLength() const { return getMaxImageLength(); }
    int getMinOriginalImageLength() const;
    QPointF getMinCell() const;
    QPointF getMaxCell() const;
    CQLTImage* getImageItembyCell(const QPointF& cell) const;
    int selectedImageCount() const;
    void setSelectAll(bool selected);
    // The preview of the photograph with that path; null when none is open.
    const QImage* getNS(const QString& path) const;

    // Stitch result.
    void addStitchImage(const qlt_SMergedImg& merged);
    void modifyStitchImage(const qlt_SMergedImg& merged);
    void clearStitchData();
    bool isStitched() const { return _stitchResultImage != nullptr; }
    // The merge is done: the result holds every photo (the stitch list is the result alone) and
    // no refused joint waits for its correction. The menus, the toolbar, the tabs and the
    // guidance all go by this one state.
    bool isMergeFinished();
    CQLTImage* stitchResultImage() const { return _stitchResultImage; }
    QSizeF getStitchImageSize() const;
    // A 24-bit packed DIB as an image; null when the handle holds no sound DIB.
    static QImage createNSImageFromHDIB(unsigned long hDib);

    // Settings.
    int shootingMode() const { return _shootingMode; }
    void setShootingMode(int mode) { _shootingMode = mode; }
    bool isAuto() const { return _isAuto; }
    const QString& cameraModelName() const { return _cameraModelName; }
    const std::optional<QVariantMap>& focalLengthData() const { return _focalLengthData; }
    void setFocalLengthData(const std::optional<QVariantMap>& data) { _focalLengthData = data; }
    double getFocalLength() const { return _autoFocalLength; }
    bool isDisplayStitch() const { return _isDisplayStitch; }
    void setDisplayStitch(bool shown) { _isDisplayStitch = shown; }
    int displayFormat() const { return _displayFormat; }
    void setDisplayFormat(int format) { _displayFormat = format; }
    int reductionRate() const { return _reductionRate; }
    void setReductionRate(int percent) { _reductionRate = percent; }
    bool isCrop() const { return _isCrop; }
    void setIsCrop(bool crop);
    bool isChangedCropRect() const { return _isChangedCropRect; }
    void setIsChangedCropRect(bool changed) { _isChangedCropRect = changed; }
    QSizeF saveImageSize() const { return _saveImageSize; }
    void setSaveImageSize(const QSizeF& size);
    QSizeF saveImageSizeOrg() const;
    const QString& saveFolderPath() const { return _savePath; }
    void setSaveFolderPath(const QString& path) { _savePath = path; }
    int modifyMode() const { return _modifyMode; }
    void setModifyMode(int mode) { _modifyMode = mode; }
    bool modifyAdjust() const { return _modifyAdjust; }
    void setModifyAdjust(bool adjust) { _modifyAdjust = adjust; }
    // Entering phase 1 posts "updateStitchList" and phase 2 "setSaveImage", before the new phase
    // is stored, so observers still read the old one.
    int getPhase() const { return _phase; }
    void setPhase(int phase);
    QSizeF getMiddleSize() const { return _middleSize; }
    void setMiddleSize(const QSizeF& size) { _middleSize = size; }
    bool getIsStitchAssistMode() const { return _isStitchAssistMode; }

    // Corresponding points of the joints, by the two photographs' numbers.
    void registPoint(int32_t first, int32_t second, int8_t imageMode, int8_t noAdjust, const qlt_STwoPoints& pair);
    void registPointArray(int32_t first, int32_t second, int8_t imageMode, int8_t noAdjust,
                          const QList<qlt_STwoPoints>& pairs);
    void registPointArray_Sub(int32_t first, int32_t second, int8_t imageMode, int8_t noAdjust,
                              QList<qlt_STwoPoints> pairs);
    bool pointInfo(int32_t first, int32_t second, qlt_PointInfo& info) const;
    const QList<qlt_STwoPoints>* getPointArray(int32_t first, int32_t second) const;
    void clearPointsArray();

    // Checks before the phases let the user go on.
    bool check_enable_to_stitch(bool showAlert) const;
    bool isAcceptedToChangePage() const;
    bool is_there_image_has_too_short_focal_length() const;
    bool are_all_images_same_size() const;
    // The first photo, in cell order, whose size is not the one most photos have, which it
    // sets; null when all have the same size.
    const CQLTImage* image_of_other_size(QSizeF& usualSize) const;
    bool are_all_images_same_focal_length() const;
    // The common depth of the selected photographs; 0 when they differ or none is selected.
    int colorDepth() const;
    void setup_focal_length_data_from_images();

    // The stitch-assist layout: cells from the positions the camera recorded.
    void try_relocate_by_stitch_assist_mode();
    void check_located_by_stitch_assist_mode();
    bool are_located_by_stitch_assist_mode() const;
    bool relocate_by_stitch_assist_mode();
    bool can_relocate_by_stitch_assist_mode(int32_t& angle, Rect& bounds) const;
    int32_t get_angle_of_images() const;
    CQLTImage* fetch_image_at_SAM_position(int32_t column, int32_t row) const;
    static void sam_to_merge_position(QPointF& position, const Rect& bounds, int32_t angle);
    static void set_merge_position(const Rect& bounds, int32_t angle, CQLTImage* image, int32_t column, int32_t row);
    static int32_t getBig(int32_t a, int32_t b) { return a > b ? a : b; }
    static int32_t getSmall(int32_t a, int32_t b) { return a < b ? a : b; }

private:
    friend struct CQLTImageModelTesting;

    QList<CQLTImage*> inCellOrder() const;
    void takeStitchImage(const qlt_SMergedImg& merged);
    void scheduleDeferredAlert();
    // Reads and checks the photo and appends it; on a refusal _errType and _errDetail say why.
    // With checkAlerts the first failing photo check shows its alert.
    bool addImage(const QString& path, bool checkAlerts);

    int _seed = 0;
    QList<CQLTImage*> _imageList;  // owned
    QList<CQLTImage*> _stitchImageList;
    CQLTImage* _stitchResultImage = nullptr;  // owned
    int _mergeDir = 0;
    QPointF _tileSize{0, 0};
    int _phase = 0;
    QSizeF _middleSize{400, 400};
    int _shootingMode = 0;
    bool _isAuto = false;
    QString _cameraModelName;
    std::optional<QVariantMap> _focalLengthData;
    double _autoFocalLength = 0;
    bool _isDisplayStitch = false;
    bool _isStitchAssistMode = false;
    int _reductionRate = 100;
    int _displayFormat = 0;
    bool _isCrop = true;
    bool _isChangedCropRect = false;
    QSizeF _saveImageSize{0, 0};
    int _modifyMode = 0;
    bool _modifyAdjust = true;
    QList<qlt_PointInfo> _modifyPointArray;
    platform::Timer* _timer = nullptr;
    int _errType = 0;
    QString _errDetail;  // the file and the reason of the last photo that did not open
    QString _savePath;
};
