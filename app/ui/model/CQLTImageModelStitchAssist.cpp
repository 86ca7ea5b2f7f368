// The stitch-assist layout: when every photograph carries the column and row the camera's
// stitch-assist mode recorded, and all are turned alike, the model turns those positions into
// cells of the arrangement grid and picks the merge direction that fits.
#include "CQLTImageModel.h"

#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"

#include <QPoint>

#include <optional>
#include <utility>

namespace {

// Answers (-1, -1) for a photo without a recorded position. The failing branch returns it afresh,
// so nothing the call may have written gets through.
QPointF StitchPosOf(const CQLTImage* image)
{
    QPointF position(-1, -1);
    if (!image->getStitchPos(position))
        return QPointF(-1, -1);
    return position;
}

// Both sides are narrowed to float, so differences too small for a float do not make two positions
// unequal.
bool SamePosition(const QPointF& a, const QPointF& b)
{
    return float(a.x()) == float(b.x()) && float(a.y()) == float(b.y());
}

// The bounds include both edges, so left 2 and right 4 make 3 columns.
int ColumnsOf(const Rect& bounds) { return bounds.right - bounds.left + 1; }
int RowsOf(const Rect& bounds) { return bounds.bottom - bounds.top + 1; }

}  // namespace

// Gives the common rotation, or -1 when the list is empty, a photo has no position or two
// rotations differ. One photo without a position is therefore enough to rule out the whole layout.
int32_t CQLTImageModel::get_angle_of_images() const
{
    if (_imageList.isEmpty())
        return -1;
    const float angle = _imageList.first()->getRotateAngle();
    for (const CQLTImage* image : _imageList) {
        if (SamePosition(StitchPosOf(image), QPointF(-1, -1)) || image->getRotateAngle() != angle)
            return -1;
    }
    return int32_t(angle);
}

// Null is an ordinary answer here: the relocation probes every position between the bounds and
// skips the gaps this way.
CQLTImage* CQLTImageModel::fetch_image_at_SAM_position(int32_t column, int32_t row) const
{
    for (CQLTImage* image : _imageList)
        if (SamePosition(StitchPosOf(image), QPointF(column, row)))
            return image;
    return nullptr;
}

bool CQLTImageModel::can_relocate_by_stitch_assist_mode(int32_t& angle, Rect& bounds) const
{
    if (_imageList.size() < 2)
        return false;
    angle = get_angle_of_images();
    if (angle == -1)
        return false;
    // The bounds start inside out at the 16-bit limits, so the first photo sets all four edges.
    // The caller may use angle and bounds only when the answer is true.
    bounds = Rect{32767, 32767, -32768, -32768};
    for (qsizetype k = 0; k < _imageList.size(); ++k) {
        const QPointF position = StitchPosOf(_imageList[k]);
        const int x = int(position.x()), y = int(position.y());
        bounds.top = int16_t(getSmall(bounds.top, y));
        bounds.left = int16_t(getSmall(bounds.left, x));
        bounds.bottom = int16_t(getBig(bounds.bottom, y));
        bounds.right = int16_t(getBig(bounds.right, x));
        // Two photos recorded at the same position would end in one cell, so the layout is
        // refused.
        for (qsizetype j = k + 1; j < _imageList.size(); ++j)
            if (SamePosition(position, StitchPosOf(_imageList[j])))
                return false;
    }
    const int columns = ColumnsOf(bounds), rows = RowsOf(bounds);
    // A true grid must be full: 3 columns by 2 rows need six photos. A single row or column may
    // have gaps, which relocate_by_stitch_assist_mode closes.
    if (columns > 1 && rows > 1)
        return columns * rows == _imageList.size();
    return true;
}

void CQLTImageModel::sam_to_merge_position(QPointF& position, const Rect& bounds, int32_t angle)
{
    // Subtracting the corner of the bounds makes the cells start at 0 whatever numbers the camera
    // recorded.
    const float x = float(position.x()) - bounds.left, y = float(position.y()) - bounds.top;
    const float spanX = float(bounds.right - bounds.left), spanY = float(bounds.bottom - bounds.top);
    float cx = x, cy = y;
    // Turns the position with the photos. With columns 0 to 2, rows 0 to 1 and angle 90, position
    // (2, 0) goes to cell (0, 0) and (0, 1) to (1, 2), so three columns by two rows become two by
    // three. Angles other than the three listed are mapped as if unturned.
    switch (angle) {
    case 90: cx = y, cy = spanX - x; break;
    case 180: cx = spanX - x, cy = spanY - y; break;
    case 270: cx = spanY - y, cy = x; break;
    default: break;
    }
    position = QPointF(float(int(cx)), float(int(cy)));
}

void CQLTImageModel::set_merge_position(const Rect& bounds, int32_t angle, CQLTImage* image, int32_t column,
                                        int32_t row)
{
    QPointF position(column, row);
    sam_to_merge_position(position, bounds, angle);
    image->setItemPos(position);
}

bool CQLTImageModel::relocate_by_stitch_assist_mode()
{
    int32_t angle = 0;
    Rect bounds;
    if (!can_relocate_by_stitch_assist_mode(angle, bounds))
        return false;
    int columns = ColumnsOf(bounds), rows = RowsOf(bounds);
    if (rows == 1) {
        // Gaps in the series close up; the mapping keeps the spans of the bounds as recorded.
        int n = 0;
        // Only photos found advance n. Recorded columns 1, 2 and 4 are passed on as 1, 2 and 3,
        // giving cells 0, 1 and 2 at angle 0; at 180 the span of 3 is kept, giving 3, 2 and 1.
        for (int x = bounds.left; x <= bounds.right; ++x)
            if (CQLTImage* image = fetch_image_at_SAM_position(x, bounds.top))
                set_merge_position(bounds, angle, image, bounds.left + n++, bounds.top);
    } else if (columns == 1) {
        int n = 0;
        for (int y = bounds.top; y <= bounds.bottom; ++y)
            if (CQLTImage* image = fetch_image_at_SAM_position(bounds.left, y))
                set_merge_position(bounds, angle, image, bounds.left, bounds.top + n++);
    } else {
        // The grid is known to be full here, so the recorded positions are used without
        // renumbering.
        for (CQLTImage* image : _imageList) {
            const QPointF position = StitchPosOf(image);
            set_merge_position(bounds, angle, image, int(position.x()), int(position.y()));
        }
    }
    // A quarter turn makes a recorded row into a column of cells, and the direction must fit the
    // cells.
    if (angle == 90 || angle == 270)
        std::swap(columns, rows);
    // Direction 3 is also laid out as a row, so it is kept when already chosen instead of falling
    // back to 0.
    if (rows == 1)
        _mergeDir = _mergeDir == 3 ? 3 : 0;
    else if (columns == 1)
        _mergeDir = 1;
    else
        _mergeDir = 2;
    return true;
}

bool CQLTImageModel::are_located_by_stitch_assist_mode() const
{
    int32_t angle = 0;
    Rect bounds;
    if (!can_relocate_by_stitch_assist_mode(angle, bounds))
        return false;
    const int columns = ColumnsOf(bounds), rows = RowsOf(bounds);
    // Stricter than the relocation test: a row with recorded columns 1, 2 and 4 spans 4 positions
    // for 3 photos, so it can be relocated but does not count as located.
    const bool filled = columns * rows == _imageList.size();
    const bool upright = angle == 0 || angle == 180;
    switch (_mergeDir) {
    case 0:
    // For rows and columns only the recorded shape is held against the direction; the present
    // cells are not compared. At 90 or 270 a recorded column is what appears as a row.
    case 3: return filled && (upright ? rows == 1 : columns == 1);
    case 1: return filled && (upright ? columns == 1 : rows == 1);
    case 2: {
        // The tiles may sit anywhere in the grid, as long as all are displaced alike. Mapped cells
        // (0, 0) and (1, 0) standing at (4, 3) and (5, 3) both give the offset (-4, -3); one photo
        // moved by hand breaks the match.
        std::optional<QPoint> common;
        for (const CQLTImage* image : _imageList) {
            QPointF mapped = StitchPosOf(image);
            sam_to_merge_position(mapped, bounds, angle);
            const QPointF cell = image->getItemPos();
            const QPoint offset(int(mapped.x() - cell.x()), int(mapped.y() - cell.y()));
            if (common && *common != offset)
                return false;
            common = offset;
        }
        return true;
    }
    default: return true;
    }
}

void CQLTImageModel::check_located_by_stitch_assist_mode()
{
    // The flag is a snapshot: it does not follow later moves of photos until this is called again.
    _isStitchAssistMode = are_located_by_stitch_assist_mode();
}

void CQLTImageModel::try_relocate_by_stitch_assist_mode()
{
    const bool relocated = relocate_by_stitch_assist_mode();
    QVariantMap userInfo;
    // The update is posted either way; the kRelocate entry is how observers learn that the cells
    // were reassigned.
    if (relocated)
        userInfo.insert(platform::notify::kRelocate, QString(platform::notify::kRelocate));
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kUpdateImageList, this,
                                                                       userInfo);
    // Must follow the relocation, because it judges the new cells and merge direction.
    check_located_by_stitch_assist_mode();
    // Ensures a selection where there was none, but leaves an existing one alone. The lookup may
    // find no photo in that cell, hence the inner test.
    if (!_imageList.isEmpty() && selectedImageCount() == 0)
        if (CQLTImage* first = getImageItembyCell(getMinCell()))
            first->setSelect(true);
    // Brings the list back in line with the cells just assigned, which the index counting in
    // moveImageIndex depends on.
    std::stable_sort(_imageList.begin(), _imageList.end(), cellSort);
}
