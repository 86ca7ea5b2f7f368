// The questions the phases ask of the photographs before they let the user go on, and the
// focal-length summary the status bar and the stitch take from them.
#include "CQLTImageModel.h"

#include "ui/AlertService.h"

#include <algorithm>
#include <climits>

namespace {

// Lengths below this make a panorama that the projections cannot hold well.
constexpr double kShortestFocalLength = 20.0;

}  // namespace

bool CQLTImageModel::check_enable_to_stitch(bool showAlert) const
{
    // Fewer than two photos answer false without an alert, even when showAlert is set.
    if (_imageList.size() < 2)
        return false;
    int smallest = INT_MAX, largest = 0;
    bool otherDepth = false;
    bool seen[4] = {};  // 8, 24, 32 and 48 bits
    for (const CQLTImage* image : _imageList) {
        const QSizeF size = image->getOriginalImageSize();
        // Widths and heights of all photos go into one pair of extremes, so the ratio below
        // compares the shortest side anywhere with the longest side anywhere.
        smallest = std::min({smallest, int(size.width()), int(size.height())});
        largest = std::max({largest, int(size.width()), int(size.height())});
        switch (image->depth()) {
        case 8: seen[0] = true; break;
        case 24: seen[1] = true; break;
        case 32: seen[2] = true; break;
        case 48: seen[3] = true; break;
        default: otherDepth = true; break;
        }
    }
    // One depth outside the four, or two different ones among the four, is enough to refuse. Depth
    // is tested before size, so a set failing both shows only this alert.
    if (otherDepth || std::count(std::begin(seen), std::end(seen), true) > 1) {
        if (showAlert)
            platform::RunErrorAlert("#WarningMsg_20025");
        return false;
    }
    // The longest side must stay below ten times the shortest: with a shortest side of 400, 3999
    // passes and 4000 is refused. The product is taken in 64 bits so that it cannot overflow an
    // int.
    if (int64_t(10) * smallest > largest)
        return true;
    if (showAlert)
        platform::RunErrorAlert("#WarningMsg_20026");
    return false;
}

bool CQLTImageModel::isAcceptedToChangePage() const
{
    // Only the tiled direction can leave holes that matter here; the others pass at once, even
    // with an empty list.
    if (_mergeDir != 2)
        return true;
    if (_imageList.isEmpty())
        return false;
    qreal left = _imageList.first()->getItemPos().x(), right = left;
    qreal top = _imageList.first()->getItemPos().y(), bottom = top;
    for (const CQLTImage* image : _imageList) {
        const QPointF cell = image->getItemPos();
        left = std::min(left, cell.x());
        right = std::max(right, cell.x());
        top = std::min(top, cell.y());
        bottom = std::max(bottom, cell.y());
    }
    const int columns = int(right - left) + 1;
    const int rows = int(bottom - top) + 1;
    // The photos must fill their bounding rectangle, wherever it lies in the grid. Six photos in
    // columns 4 to 6 and rows 3 to 4 give 3 * 2 = 6 and pass; five would leave a hole. A single
    // row or column is refused in this direction. The count proves a full rectangle only while no
    // two photos share a cell.
    return columns > 1 && rows > 1 && columns * rows == _imageList.size();
}

bool CQLTImageModel::is_there_image_has_too_short_focal_length() const
{
    // A photo that reports no focal length is passed over rather than counted as too short.
    // Exactly 20 is accepted.
    return std::any_of(_imageList.begin(), _imageList.end(), [](const CQLTImage* image) {
        double length = 0;
        return image->getFocalLength(length) && length < kShortestFocalLength;
    });
}

bool CQLTImageModel::are_all_images_same_size() const
{
    if (_imageList.isEmpty())
        return true;
    const QSizeF first = _imageList.first()->getOriginalRotateImageSize();
    return std::all_of(_imageList.begin(), _imageList.end(),
                       [&](const CQLTImage* image) { return image->getOriginalRotateImageSize() == first; });
}

const CQLTImage* CQLTImageModel::image_of_other_size(QSizeF& usualSize) const
{
    // The usual size is the one most photos have (on a tie, the one met first in cell order):
    // the photo to name is the one out of place among the others.
    const QList<CQLTImage*> ordered = inCellOrder();
    // With sizes A, B, B, B the first photo sets the usual size to A with a count of 1, then B
    // replaces it with 3, and the second loop returns the A photo. An empty list skips both loops,
    // leaving usualSize as the caller set it.
    int best = 0;
    for (const CQLTImage* image : ordered) {
        const QSizeF size = image->getOriginalRotateImageSize();
        const int count = int(std::count_if(ordered.begin(), ordered.end(), [&](const CQLTImage* other) {
            return other->getOriginalRotateImageSize() == size;
        }));
        // The strict comparison is what lets the size met first win a tie.
        if (count > best) {
            best = count;
            usualSize = size;
        }
    }
    for (const CQLTImage* image : ordered)
        if (image->getOriginalRotateImageSize() != usualSize)
            return image;
    return nullptr;
}

bool CQLTImageModel::are_all_images_same_focal_length() const
{
    if (_imageList.isEmpty())
        return true;
    // The answer of getFocalLength is ignored, so length starts at 0: photos for which nothing is
    // written then agree with each other and differ from those with a real length.
    auto lengthOf = [](const CQLTImage* image) {
        double length = 0;
        image->getFocalLength(length);
        return length;
    };
    const double first = lengthOf(_imageList.first());
    return std::all_of(_imageList.begin(), _imageList.end(),
                       [&](const CQLTImage* image) { return lengthOf(image) == first; });
}

int CQLTImageModel::colorDepth() const
{
    int depth = 0;
    // The flag tells the first selected photo from later ones; comparing with the initial 0
    // instead would make the first one look like a mismatch. Depths 24, 24 and 8 answer 0 at the
    // third.
    bool any = false;
    for (const CQLTImage* image : _imageList) {
        if (!image->isSelected())
            continue;
        if (any && depth != image->depth())
            return 0;
        depth = image->depth();
        any = true;
    }
    return depth;
}

void CQLTImageModel::setup_focal_length_data_from_images()
{
    for (const CQLTImage* image : _imageList) {
        double length = 0;
        // The first usable photo in list order supplies both the length and the camera name, and
        // later ones are not consulted. A reported length of -1 is passed over like a missing one.
        if (image->getFocalLength(length) && length != -1) {
            _isAuto = true;
            _autoFocalLength = length;
            // Clearing keeps the name taken from an earlier set of photos from standing beside the
            // new length.
            if (!image->getCameraModelName(_cameraModelName))
                _cameraModelName.clear();
            return;
        }
    }
    // No photo gave a length, so the values of an earlier call must not survive.
    _isAuto = false;
    _autoFocalLength = 0;
    _cameraModelName.clear();
}
