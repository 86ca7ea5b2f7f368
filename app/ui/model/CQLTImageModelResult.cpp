// The image model's stitch result (the panorama so far, turned from the engine's DIB into an
// image) and the corresponding points of the joint-modification dialog.
#include "CQLTImageModel.h"
#include "CQLTStitch.h"

#include "GlobalMemory.h"
#include "image/BmpFormat.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"

namespace {

void PostUpdateStitchList(QObject* model)
{
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kUpdateStitchList, model);
}

}  // namespace

void CQLTImageModel::addStitchImage(const qlt_SMergedImg& merged)
{
    // The first two entries are the pair just merged: two photos at the first step, later the
    // previous result and the next photo. Both are marked before takeStitchImage posts the update,
    // so that the marks already match the new result.
    const QList<CQLTImage*>& list = getStitchImageList();
    if (!list.isEmpty())
        list[0]->setStitched(true);
    if (list.size() > 1)
        list[1]->setStitched(true);
    takeStitchImage(merged);
}

void CQLTImageModel::modifyStitchImage(const qlt_SMergedImg& merged)
{
    // Called for its effect on _stitchImageList, which takeStitchImage reads directly for the
    // scale. No photo is marked, because the corrected result replaces the old one without taking
    // in another photo.
    getStitchImageList();
    takeStitchImage(merged);
}

void CQLTImageModel::takeStitchImage(const qlt_SMergedImg& merged)
{
    const QImage image = createNSImageFromHDIB(merged.dibH);
    // The first entry is the previous result or the first photo, so the scale of the photos
    // carries over from step to step.
    QSizeF fullSize(image.width(), image.height());
    // The scale must be read before the old result is deleted below, as that result may be the
    // first entry. For a first entry of 4000 by 3000 with a preview of 400 by 300, a merged image
    // of 700 by 300 gets a full size of 7000 by 3000. An empty preview would divide by zero, so
    // the merged image's own size is kept then.
    if (!_stitchImageList.isEmpty()) {
        const CQLTImage* first = _stitchImageList.first();
        const QSizeF full = first->getOriginalImageSize(), preview = first->getMiddleImageSize();
        if (preview.width() > 0 && preview.height() > 0)
            fullSize = QSizeF(image.width() * full.width() / preview.width(),
                              image.height() * full.height() / preview.height());
    }
    _stitchImageList.removeOne(_stitchResultImage);
    delete _stitchResultImage;
    _stitchResultImage = new CQLTImage;
    // Each result takes a fresh number, so a replaced panorama never keeps the number of the one
    // before it.
    _stitchResultImage->setID(++_seed);
    _stitchResultImage->setupStitchItem(image, fullSize);
    // Posted last, when the new result is in place and the deleted one is no longer referenced by
    // the model.
    PostUpdateStitchList(this);
}

void CQLTImageModel::clearStitchData()
{
    _isDisplayStitch = false;
    // The stitch list borrows the result, so its entry goes before the delete. The null pointer
    // afterwards is what makes isStitched answer false.
    _stitchImageList.removeOne(_stitchResultImage);
    delete _stitchResultImage;
    _stitchResultImage = nullptr;
    // Without this the photos would still count as merged when the next stitch starts.
    for (CQLTImage* image : _imageList)
        image->setStitched(false);
    // From here the joint and save settings return to the values the members start with, and the
    // update is posted once everything is reset.
    _modifyMode = 0;
    _modifyAdjust = true;
    clearPointsArray();
    _reductionRate = 100;
    _displayFormat = 0;
    _isCrop = true;
    PostUpdateStitchList(this);
}

bool CQLTImageModel::isMergeFinished()
{
    // A refused joint still to be corrected stands where the arrangement put it: no finished
    // panorama yet.
    const CQLTStitch* stitch = CQLTStitch::GetCurrent();
    // With no stitch object there can be no refused joint, and the decision falls to the list
    // alone.
    if (stitch && stitch->jointToCorrect())
        return false;
    // Both tests are needed: a single opened photo also makes a list of one, and a result with
    // photos still waiting makes a longer list.
    return isStitched() && getStitchImageList().size() == 1;
}

QSizeF CQLTImageModel::getStitchImageSize() const
{
    return _stitchResultImage ? _stitchResultImage->getOriginalImageSize() : QSizeF(0, 0);
}

QImage CQLTImageModel::createNSImageFromHDIB(unsigned long hDib)
{
    if (!hDib)
        return QImage();
    const auto* block = static_cast<const uint8_t*>(MemUtil_GlobalLock(hDib));
    if (!block)
        return QImage();
    // The program's one DIB reader checks the header against the block; only the engine's
    // 24-bit pictures are shown.
    platform::ImageFile decoded;
    // GlobalSize gives the reader the real extent of the block, so that the header can be checked
    // against it.
    if (!platform::DecodePackedDib(block, GlobalSize(hDib), decoded).ok() || decoded.depth.bitsPerPixel != 24)
        return QImage();
    const platform::RgbImage& pixels = decoded.pixels;
    // The QImage constructor only wraps the decoded buffer, which dies with this function. The
    // conversion to another format allocates pixels of its own, so the returned image stays valid;
    // dropping it would leave a dangling pointer. Rows are packed at width * 3 bytes without
    // padding, hence the explicit stride.
    return QImage(pixels.bgr.data(), pixels.width, pixels.height, qsizetype(pixels.width) * 3, QImage::Format_BGR888)
        .convertToFormat(QImage::Format_RGB888);
}

void CQLTImageModel::registPoint(int32_t first, int32_t second, int8_t imageMode, int8_t noAdjust,
                                 const qlt_STwoPoints& pair)
{
    registPointArray_Sub(first, second, imageMode, noAdjust, QList<qlt_STwoPoints>{pair});
}

void CQLTImageModel::registPointArray(int32_t first, int32_t second, int8_t imageMode, int8_t noAdjust,
                                      const QList<qlt_STwoPoints>& pairs)
{
    QList<qlt_STwoPoints> copy(pairs.begin(), pairs.end());
    registPointArray_Sub(first, second, imageMode, noAdjust, std::move(copy));
}

void CQLTImageModel::registPointArray_Sub(int32_t first, int32_t second, int8_t imageMode, int8_t noAdjust,
                                          QList<qlt_STwoPoints> pairs)
{
    qlt_PointInfo record{first, second, imageMode, noAdjust, std::move(pairs)};
    // Keeps at most one record for each ordered pair: registering (1, 2) again replaces the modes
    // and points as a whole, while (2, 1) is a separate record.
    for (qlt_PointInfo& existing : _modifyPointArray) {
        if (existing.first == first && existing.second == second) {
            existing = std::move(record);
            return;
        }
    }
    _modifyPointArray.append(std::move(record));
}

bool CQLTImageModel::pointInfo(int32_t first, int32_t second, qlt_PointInfo& info) const
{
    // On success info receives a copy that later changes do not touch; on failure it is left as
    // the caller passed it.
    for (const qlt_PointInfo& existing : _modifyPointArray) {
        if (existing.first == first && existing.second == second) {
            info = existing;
            return true;
        }
    }
    return false;
}

const QList<qlt_STwoPoints>* CQLTImageModel::getPointArray(int32_t first, int32_t second) const
{
    // The pointer leads into _modifyPointArray itself. Registering or clearing points can
    // invalidate it, so it should be used at once and not kept.
    for (const qlt_PointInfo& existing : _modifyPointArray)
        if (existing.first == first && existing.second == second)
            return &existing.points;
    return nullptr;
}

void CQLTImageModel::clearPointsArray()
{
    _modifyPointArray.clear();
}
