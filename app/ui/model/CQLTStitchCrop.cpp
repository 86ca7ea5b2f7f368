// The stitch bridge's crop and output size: conversions between middle and full-size
// coordinates, the cut bounds and default crop of the merged panorama, and the size of a save.
#include "CQLTStitch.h"

#include "CQLTImageModel.h"
#include "CropPlan.h"
#include "files/PrivateTempFolder.h"

#include <QFile>

namespace {

constexpr int kMinimumSide = stitchkit::kSmallestSaveSide;

int WidthOf(const tagRECT& rect)
{
    return rect.right - rect.left;
}

int HeightOf(const tagRECT& rect)
{
    return rect.bottom - rect.top;
}

// Right and bottom are left plus width and top plus height, so WidthOf gives the width back: left
// 40 and width 900 make right 940.
tagRECT RectOf(const qlt_Rect& bounds)
{
    return tagRECT{bounds.left, bounds.top, bounds.left + bounds.width, bounds.top + bounds.height};
}

stitchkit::Coefficient CoefficientOf(const qlt_SFraction& fraction)
{
    return stitchkit::Coefficient{fraction.numerator, fraction.denominator};
}

}  // namespace

int CQLTStitch::org_to_mid(int x) const
{
    return stitchkit::OrgToMid(x, CoefficientOf(_middleImageSizeCoefficient));
}

int CQLTStitch::mid_to_org(int x) const
{
    return stitchkit::MidToOrg(x, CoefficientOf(_middleImageSizeCoefficient));
}

void CQLTStitch::original_to_middle_rect(const tagRECT& source, tagRECT& destination) const
{
    destination = stitchkit::OriginalToMiddle(source, CoefficientOf(_middleImageSizeCoefficient));
}

void CQLTStitch::middle_to_original_rect(const tagRECT& source, tagRECT& destination) const
{
    middle_to_original_rect(source, destination, _mergedImg.orgNoCutBounds);
}

void CQLTStitch::middle_to_original_rect(const tagRECT& source, tagRECT& destination, const qlt_Rect& bounds) const
{
    destination = stitchkit::MiddleToOriginal(source, CoefficientOf(_middleImageSizeCoefficient),
                                              bounds.width, bounds.height);
}

void CQLTStitch::correct_original_crop_rect(tagRECT& rect) const
{
    correct_original_crop_rect(rect, _mergedImg.orgNoCutBounds);
}

void CQLTStitch::correct_original_crop_rect(tagRECT& rect, const qlt_Rect& bounds)
{
    const int overRight = rect.right - (rect.left + bounds.width);
    if (overRight > 0) {
        rect.left -= overRight;
        rect.right -= overRight;
    }
    const int overBottom = rect.bottom - (rect.top + bounds.height);
    if (overBottom > 0) {
        rect.top -= overBottom;
        rect.bottom -= overBottom;
    }
}

// Fills only the caller's record. The cut positions and crop come in middle coordinates, width and
// height in full size, so the middle-size coefficient must be set before the call.
void CQLTStitch::setup_MergedImg(qlt_SMergedImg& merged, tagRECT crop, unsigned short leftCut,
                                 unsigned short rightCut, unsigned long width, unsigned long height) const
{
    merged.midLeftCutPos = leftCut;
    merged.midRightCutPos = rightCut;
    merged.midNoCutBounds = qlt_Rect{0, 0, org_to_mid(int(width)), org_to_mid(int(height))};
    const int midWidth = merged.midNoCutBounds.width;
    const int midHeight = merged.midNoCutBounds.height;
    // The cuts bound a strip only when the left one lies before the right: 40 and 940 give left 40
    // and width 900, at full height.
    if (leftCut < rightCut)
        merged.midCutBounds = qlt_Rect{leftCut, 0, rightCut - leftCut, midHeight};
    else
        merged.midCutBounds = qlt_Rect{leftCut, 0, midWidth, midHeight};
    merged.orgNoCutBounds = qlt_Rect{0, 0, int(width), int(height)};
    if (leftCut < rightCut)
        merged.orgCutBounds = qlt_Rect{mid_to_org(leftCut), 0, mid_to_org(rightCut - leftCut), int(height)};
    else
        merged.orgCutBounds = qlt_Rect{0, 0, int(width), int(height)};
    merged.midCropRect = crop;
    // The bounds set just above are passed explicitly, because the forms without bounds would read
    // those of _mergedImg, which may still describe an earlier panorama.
    middle_to_original_rect(crop, merged.orgCropRect, merged.orgNoCutBounds);
    correct_original_crop_rect(merged.orgCropRect, merged.orgNoCutBounds);
}

// Needs the cut bounds and both crop rectangles that setup_MergedImg computes to be in _mergedImg
// already. resetCropRect later returns to the middle rectangle chosen here.
void CQLTStitch::setup_std_crop()
{
    qlt_SMergedImg& merged = _mergedImg;
    const tagSIZE cut{merged.orgCutBounds.width, merged.orgCutBounds.height};
    merged.orgDefaultCropRect = stitchkit::DefaultCrop(merged.orgCropRect, cut, _saveZoomRate);
    // A kept crop keeps the engine's own preview rectangle rather than a converted one.
    if (stitchkit::CropFitsSave(merged.orgCropRect, _saveZoomRate))
        merged.midDefaultCropRect = merged.midCropRect;
    else
        original_to_middle_rect(merged.orgDefaultCropRect, merged.midDefaultCropRect);
}

void CQLTStitch::set_cropping(bool cropping)
{
    _cropping = cropping;
    // A file rendered under the former choice would otherwise pass for the current one, since
    // getFinalImageFile renders only when none exists.
    deleteStitchFile();
}

QSizeF CQLTStitch::get_save_image_org_size() const
{
    return _cropping ? _cropSaveImageOrgSize : _noCropSaveImageOrgSize;
}

void CQLTStitch::set_save_image_org_size(int width, int height)
{
    const QSizeF size(width, height);
    if (size != _saveImageOrgSize)
        _saveImageOrgSize = size;
    // Done even when the size is unchanged, because a crop can move and keep its size, and the old
    // render would then show the wrong area.
    deleteStitchFile();
}

// Derives the cropped and the whole save size together, so get_save_image_org_size can pick either
// by the flag alone. _curCropOrgRect and the cut bounds must be current before this runs.
void CQLTStitch::setup_save_image_size()
{
    const tagSIZE cropSave = stitchkit::SaveSize(WidthOf(_curCropOrgRect), HeightOf(_curCropOrgRect), _saveZoomRate);
    const tagSIZE wholeSave =
        stitchkit::SaveSize(_mergedImg.orgCutBounds.width, _mergedImg.orgCutBounds.height, _saveZoomRate);
    _cropSaveImageOrgSize = QSizeF(cropSave.cx, cropSave.cy);
    _noCropSaveImageOrgSize = QSizeF(wholeSave.cx, wholeSave.cy);
    const QSizeF chosen = _cropping ? _cropSaveImageOrgSize : _noCropSaveImageOrgSize;
    set_save_image_org_size(int(chosen.width()), int(chosen.height()));
    // A new crop keeps the scale the user chose: the size saved is the new area at that scale,
    // and the render is made at it.
    if (CQLTImageModel* model = CQLTImageModel::GetCurrent()) {
        // The rate is a percentage: at 50, a chosen area of 4000 by 1000 is saved as 2000 by 500.
        const double rate = model->reductionRate();
        model->setSaveImageSize(QSizeF(rate * chosen.width() / 100, rate * chosen.height() / 100));
    }
}

// _mergedImg keeps the converted rectangle, while _curCropOrgRect gets the one grown to the
// smallest side and moved to the limits; the cropped save size follows from the latter.
void CQLTStitch::setMiddleCropRect(tagRECT rect)
{
    _mergedImg.midCropRect = rect;
    middle_to_original_rect(rect, _mergedImg.orgCropRect);
    correct_original_crop_rect(_mergedImg.orgCropRect);
    tagRECT crop = _mergedImg.orgCropRect;
    // A small crop grows to the right and downward. This comes before the limits, so that an edge
    // pushed past them is brought back below.
    if (WidthOf(crop) < kMinimumSide)
        crop.right = crop.left + kMinimumSide;
    if (HeightOf(crop) < kMinimumSide)
        crop.bottom = crop.top + kMinimumSide;
    const int limitWidth = int(_noCropSaveImageOrgSize.width());
    const int limitHeight = int(_noCropSaveImageOrgSize.height());
    // Moves the crop instead of shrinking it: with a limit of 3000, edges at 2900 and 3100 become
    // 2800 and 3000, still 200 wide.
    if (crop.right > limitWidth) {
        crop.left -= crop.right - limitWidth;
        crop.right = limitWidth;
    }
    if (crop.bottom > limitHeight) {
        crop.top -= crop.bottom - limitHeight;
        crop.bottom = limitHeight;
    }
    _curCropOrgRect = crop;
    setup_save_image_size();
    if (CQLTImageModel* model = CQLTImageModel::GetCurrent())
        model->setIsChangedCropRect(true);
    deleteStitchFile();
}

void CQLTStitch::resetCropRect()
{
    setMiddleCropRect(_mergedImg.midDefaultCropRect);
    // setMiddleCropRect marks the crop as changed, so the mark is cleared only after it; in the
    // other order a reset would count as a change.
    if (CQLTImageModel* model = CQLTImageModel::GetCurrent())
        model->setIsChangedCropRect(false);
}

void CQLTStitch::think_crop_rect(tagRECT& rect, bool wholeWidth) const
{
    if (_cropping)
        original_to_middle_rect(_curCropOrgRect, rect);
    else
        rect = RectOf(_mergedImg.midCutBounds);
    // Only the left and right edges are replaced; top and bottom stay as chosen above.
    if (wholeWidth) {
        rect.left = _mergedImg.midCutBounds.left;
        rect.right = _mergedImg.midCutBounds.left + _mergedImg.midCutBounds.width;
    }
}

// The name is the same for each render, so the file does not tell which crop or size it holds; the
// setters that change either delete it.
QString CQLTStitch::finalFilePath()
{
    return QString::fromStdString(platform::PrivateTempFolder::Process().path()) + QStringLiteral("/.BMP");
}

void CQLTStitch::deleteStitchFile()
{
    const QString path = finalFilePath();
    if (QFile::exists(path))
        QFile::remove(path);
}
