/*
 * Keeps the list of opened photographs, answers questions about it, and passes crop, size and
 * phase changes on to the current stitch and to observers. Both ways of opening a photo run
 * through addImage, which leaves the reason for a refusal in _errType and _errDetail, where an
 * immediate alert, a delayed one or a PhotoRefusal picks it up. List order and cell order are
 * separate: getSelectImageList reorders the list itself, while the cell-order queries sort a copy.
 */
#include "CQLTImageModel.h"

#include "CQLTStitch.h"

#include "common/PostNotification.h"
#include "files/HfsCodes.h"
#include "ui/AlertService.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"
#include "ui/StringsTable.h"
#include "ui/Timer.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace {

CQLTImageModel* sImageModel = nullptr;

constexpr const char* kNotOpenedKey = "#ErrorMsg_30001";
// Shares _errType with the codes checkAvailableImage returns, so it must stay different from them;
// 0 means no error.
constexpr int kNotOpened = 5;

// Type codes of files that carry no extension, as the Finder recorded them.
bool HasPhotoTypeCode(const QString& path)
{
    // Codes are compared exactly, so the trailing space in "BMP " counts.
    static const char* const kTypes[] = {"JPEG", "PICT", "TIFF", "BMP ", "BMPp", "WBMP", ".BMP"};
    std::string type, creator;
    // The canonical path follows symbolic links, so the codes read are those of the target file.
    if (!platform::GetHfsCodes(QFile::encodeName(QFileInfo(path).canonicalFilePath()).toStdString(), type, creator))
        return false;
    return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const char* code) { return type == code; });
}

}  // namespace

bool cellSort(const CQLTImage* a, const CQLTImage* b)
{
    const QPointF p = a->getItemPos(), q = b->getItemPos();
    return p.y() != q.y() ? p.y() < q.y() : p.x() < q.x();
}

// Placed photos and photos without a shooting date both get key 0 and so come before dated new
// ones. With a stable sort, keys 0, 0, 500, 300 become 0, 0, 300, 500 and the first two keep their
// order.
bool dateTimeSort(const CQLTImage* a, const CQLTImage* b)
{
    auto key = [](const CQLTImage* image) {
        uint32_t seconds = 0;
        if (!image->needsSort() || !image->getShootingDateTime(seconds))
            return uint32_t(0);
        return seconds;
    };
    return key(a) < key(b);
}

CQLTImageModel::CQLTImageModel()
{
    sImageModel = this;
}

CQLTImageModel::~CQLTImageModel()
{
    // The timer's callback captures this model, so it goes before anything the callback reads.
    delete _timer;
    for (auto it = _imageList.rbegin(); it != _imageList.rend(); ++it)
        delete *it;
    // The result is owned apart from _imageList; _stitchImageList merely borrows its pointers, so
    // nothing is deleted through it.
    delete _stitchResultImage;
    if (sImageModel == this)
        sImageModel = nullptr;
}

CQLTImageModel* CQLTImageModel::GetCurrent()
{
    return sImageModel;
}

bool CQLTImageModel::isFileOpened(const QString& path) const
{
    return std::any_of(_imageList.begin(), _imageList.end(),
                       [&](const CQLTImage* image) { return image->getFilePath() == path; });
}

bool CQLTImageModel::checkFileType(const QString& path) const
{
    static const QStringList kExtensions{"jpg", "jpeg", "pct", "pict", "tif", "tiff", "bmp"};
    if (kExtensions.contains(QFileInfo(path).suffix().toLower()))
        return true;
    // Reached for any suffix not listed above, not just a missing one: "scan.dat" still passes if
    // its type code fits.
    return HasPhotoTypeCode(path);
}

bool CQLTImageModel::openImage(const QString& path, bool deferAlerts)
{
    if (isFileOpened(path))
        return true;
    const bool opened = addImage(path, !deferAlerts);
    // Only a file that did not open is reported here; a failed photo check has already shown its
    // alert within addImage.
    if (!opened && !deferAlerts && _errType == kNotOpened)
        platform::RunErrorAlertWithDetail(kNotOpenedKey, _errDetail);
    if (deferAlerts)
        scheduleDeferredAlert();
    // Must follow addImage, which sets up the focal-length data itself; the reset also happens
    // when the photo was refused.
    _focalLengthData.reset();
    return opened;
}

std::optional<PhotoRefusal> CQLTImageModel::openImageForBatch(const QString& path)
{
    if (isFileOpened(path))
        return std::nullopt;
    const bool opened = addImage(path, false);
    _focalLengthData.reset();
    if (opened)
        return std::nullopt;
    PhotoRefusal refusal;
    refusal.fileName = QFileInfo(path).fileName();
    if (_errType == kNotOpened) {
        refusal.messageKey = kNotOpenedKey;
        refusal.detail = _errDetail;
    } else {
        // A check code without an alert key falls back to the general message, and detail stays
        // empty.
        const char* key = CQLTImage::alertKeyOf(_errType);
        refusal.messageKey = key ? key : kNotOpenedKey;
    }
    return refusal;
}

bool CQLTImageModel::addImage(const QString& path, bool checkAlerts)
{
    if (!checkFileType(path)) {
        _errDetail = platform::FormatString(platform::LocalizedString("#ErrorDetail_NotAPhotoType"),
                                            {QFileInfo(path).fileName()});
        _errType = kNotOpened;
        return false;
    }
    auto* image = new CQLTImage;
    // The number is used up even if the photo is refused below: after photo 1 and a refusal, the
    // next photo gets 3.
    image->setID(++_seed);
    image->setFilePath(path);
    _errType = 0;
    if (!image->load()) {
        // The reason is fetched from the image, so this has to come before the delete.
        _errDetail = image->loadFailure();
        delete image;
        _errType = kNotOpened;
        return false;
    }
    // Without alerts every check runs and the last failing one is kept.
    if ((_errType = image->checkAvailableImage(!checkAlerts)) != 0) {
        delete image;
        return false;
    }
    // Until the arrangement view places it, a new photo follows the last one.
    const QPointF last = getMaxCell();
    // The first photo keeps the cell it was created with. After a last cell of (0,2), direction 1
    // gives (0,3); after (2,0), any other direction gives (3,0).
    if (!_imageList.isEmpty())
        image->setItemPos(_mergeDir == 1 ? QPointF(last.x(), last.y() + 1) : QPointF(last.x() + 1, last.y()));
    // From here the model owns the image; the refusals above had to delete it themselves.
    _imageList.append(image);
    setup_focal_length_data_from_images();
    return true;
}

void CQLTImageModel::scheduleDeferredAlert()
{
    // A pending timer already covers later refusals, so several in quick succession share one
    // alert, timed from the first. The code and detail are read when it fires, not now.
    if (_errType == 0 || _timer)
        return;
    _timer = platform::Timer::scheduledTimer(0.3, false, [this](platform::Timer&) { displayAlert(); });
}

void CQLTImageModel::displayAlert()
{
    // The code the batch's last failure left: a photo check's, or a file that did not open.
    if (_errType == kNotOpened)
        platform::RunErrorAlertWithDetail(kNotOpenedKey, _errDetail);
    else if (const char* key = CQLTImage::alertKeyOf(_errType))
        platform::RunErrorAlert(key);
    if (_timer) {
        _timer->invalidate();
        // This can run inside the timer's own callback, so deletion waits for the event loop;
        // clearing the pointer lets a later refusal schedule again.
        _timer->deleteLater();
        _timer = nullptr;
    }
}

QList<CQLTImage*> CQLTImageModel::inCellOrder() const
{
    // Sorting a copy leaves the list order alone; photos sharing a cell keep their list order.
    QList<CQLTImage*> ordered = _imageList;
    std::stable_sort(ordered.begin(), ordered.end(), cellSort);
    return ordered;
}

const QList<CQLTImage*>& CQLTImageModel::getSelectImageList()
{
    std::stable_sort(_imageList.begin(), _imageList.end(), dateTimeSort);
    // Once the flags are reset, these photos count as placed, so a later call does not undo an
    // arrangement made by hand.
    for (CQLTImage* image : _imageList)
        image->resetNeedsSort();
    return _imageList;
}

const QList<CQLTImage*>& CQLTImageModel::getStitchImageList()
{
    // The returned reference is to a member rebuilt on each call, so a caller holding it sees the
    // contents change.
    _stitchImageList.clear();
    if (_stitchResultImage)
        _stitchImageList.append(_stitchResultImage);
    for (CQLTImage* image : inCellOrder())
        if (!image->isStitched())
            _stitchImageList.append(image);
    return _stitchImageList;
}

QList<CQLTImage*> CQLTImageModel::getModifyImageList() const
{
    return inCellOrder();
}

int CQLTImageModel::getMaxImageLength() const
{
    int longest = 0;
    for (const CQLTImage* image : _imageList) {
        const QSizeF size = image->getOriginalImageSize();
        longest = std::max({longest, int(size.width()), int(size.height())});
    }
    return longest;
}

int CQLTImageModel::getMinOriginalImageLength() const
{
    // With no photos open this value is returned as it is, whereas getMaxImageLength answers 0.
    int shortest = INT_MAX;
    for (const CQLTImage* image : _imageList) {
        const QSizeF size = image->getOriginalImageSize();
        shortest = std::min({shortest, int(size.width()), int(size.height())});
    }
    return shortest;
}

QPointF CQLTImageModel::getMinCell() const
{
    const QList<CQLTImage*> ordered = inCellOrder();
    // The first photo in cell order, not the corner of the occupied area: cells (3,0) and (0,1)
    // give (3,0).
    return ordered.isEmpty() ? QPointF(0, 0) : ordered.first()->getItemPos();
}

QPointF CQLTImageModel::getMaxCell() const
{
    // Also the answer for an empty list. The row decides first, so cells (2,0) and (0,1) give
    // (0,1).
    QPointF last(0, 0);
    for (const CQLTImage* image : _imageList) {
        const QPointF cell = image->getItemPos();
        if (cell.y() > last.y() || (cell.y() == last.y() && cell.x() > last.x()))
            last = cell;
    }
    return last;
}

CQLTImage* CQLTImageModel::getImageItembyCell(const QPointF& cell) const
{
    for (CQLTImage* image : _imageList)
        if (image->getItemPos() == cell)
            return image;
    return nullptr;
}

int CQLTImageModel::selectedImageCount() const
{
    return int(std::count_if(_imageList.begin(), _imageList.end(), [](const CQLTImage* i) { return i->isSelected(); }));
}

void CQLTImageModel::setSelectAll(bool selected)
{
    for (CQLTImage* image : _imageList)
        image->setSelect(selected);
}

// The pointer leads into the photograph itself and is valid only while that photo stays in the
// model.
const QImage* CQLTImageModel::getNS(const QString& path) const
{
    for (const CQLTImage* image : _imageList)
        if (image->getFilePath() == path)
            return &image->getMiddleImageNS();
    return nullptr;
}

void CQLTImageModel::setIsCrop(bool crop)
{
    _isCrop = crop;
    // The stitch is told before the notification goes out, so observers find both in step.
    if (CQLTStitch* stitch = CQLTStitch::GetCurrent())
        stitch->set_cropping(crop);
    PostNotification(platform::notify::kUpdateStatus, this);
}

void CQLTImageModel::setSaveImageSize(const QSizeF& size)
{
    _saveImageSize = size;
    if (CQLTStitch* stitch = CQLTStitch::GetCurrent())
        stitch->set_save_image_org_size(int(size.width()), int(size.height()));
    PostNotification(platform::notify::kUpdateStatus, this);
}

QSizeF CQLTImageModel::saveImageSizeOrg() const
{
    const CQLTStitch* stitch = CQLTStitch::GetCurrent();
    // Answers from the stitch, not from _saveImageSize; without a stitch the size is 0 by 0.
    return stitch ? stitch->get_save_image_org_size() : QSizeF(0, 0);
}

void CQLTImageModel::setPhase(int phase)
{
    // Setting the current phase again posts nothing, and phases other than 1 and 2 are entered
    // silently.
    if (phase != _phase) {
        if (phase == 1)
            PostNotification(platform::notify::kUpdateStitchList, this);
        else if (phase == 2)
            PostNotification(platform::notify::kSetSaveImage, this);
    }
    _phase = phase;
}
