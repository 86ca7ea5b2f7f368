#include "CQLTImageModel.h"

#include "ui/AlertService.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"
#include "ui/Timer.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

CQLTImageModel* sImageModel = nullptr;

bool CellBefore(const CQLTImage* a, const CQLTImage* b)
{
    const QPointF p = a->getItemPos(), q = b->getItemPos();
    return p.y() != q.y() ? p.y() < q.y() : p.x() < q.x();
}

void Post(const char* name, QObject* poster, const QVariantMap& userInfo = {})
{
    platform::NotificationCenter::defaultCenter().postNotificationName(name, poster, userInfo);
}

}  // namespace

CQLTImageModel::CQLTImageModel()
{
    sImageModel = this;
}

CQLTImageModel::~CQLTImageModel()
{
    delete _timer;
    for (auto it = _imageList.rbegin(); it != _imageList.rend(); ++it)
        delete *it;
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
    static const QStringList extensions{"jpg", "jpeg", "pct", "pict", "tif", "tiff", "bmp"};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

bool CQLTImageModel::openImage(const QString& path, bool deferAlerts)
{
    if (isFileOpened(path))
        return true;
    bool opened = false;
    const QFileInfo info(path);
    if (checkFileType(path) && info.isFile() && info.isReadable()) {
        auto* image = new CQLTImage;
        image->setID(++_seed);
        image->setFilePath(path);
        image->setItemPos(QPointF(_imageList.size(), 0));
        _imageList.append(image);
        _errType = 0;
        opened = true;
    } else if (deferAlerts) {
        _errType = 5;
        if (!_timer || !_timer->isValid()) {
            delete _timer;
            _timer = platform::Timer::scheduledTimer(0.3, false, [this](platform::Timer&) { displayAlert(); });
        }
    } else {
        platform::RunErrorAlert("#ErrorMsg_30001");
    }
    _focalLengthData.reset();
    return opened;
}

void CQLTImageModel::displayAlert()
{
    if (_errType == 5)
        platform::RunErrorAlert("#ErrorMsg_30001");
}

int CQLTImageModel::selectedImageCount() const
{
    return int(std::count_if(_imageList.begin(), _imageList.end(), [](const CQLTImage* i) { return i->isSelected(); }));
}

void CQLTImageModel::setSelectAll(bool selected)
{
    for (CQLTImage* image : _imageList)
        image->setSelected(selected);
}

QList<CQLTImage*> CQLTImageModel::inCellOrder() const
{
    QList<CQLTImage*> ordered = _imageList;
    std::stable_sort(ordered.begin(), ordered.end(), CellBefore);
    return ordered;
}

void CQLTImageModel::deleteImage(CQLTImage* image)
{
    if (!_imageList.contains(image))
        return;
    bool after = false;
    for (CQLTImage* other : inCellOrder()) {
        if (other == image) {
            after = true;
            continue;
        }
        if (!after || _mergeDir == 2)
            continue;
        QPointF cell = other->getItemPos();
        if (_mergeDir == 1)
            cell.ry() -= 1;
        else
            cell.rx() -= 1;
        other->setItemPos(cell);
    }
    _imageList.removeOne(image);
    delete image;
    if (_imageList.isEmpty())
        _mergeDir = 0;
}

QPointF CQLTImageModel::calcTileDimension() const
{
    const int n = int(_imageList.size());
    const int a = int(std::sqrt(double(n)));
    if (n == a * a)
        return QPointF(a, a);
    const float rows = float(a + 1);
    float columns = float(int(float(n) / rows));
    if (columns * rows != float(n))
        columns += 1;
    return QPointF(columns, rows);
}

void CQLTImageModel::ArrangeImage()
{
    const QList<CQLTImage*> ordered = inCellOrder();
    if (_mergeDir == 2) {
        const QPointF dims = calcTileDimension();
        const int columns = int(dims.x());
        const int ox = std::max(0, int(_tileSize.x() - dims.x()) / 2);
        const int oy = std::max(0, int(_tileSize.y() - dims.y()) / 2);
        for (int i = 0; i < ordered.size(); ++i)
            ordered[i]->setItemPos(QPointF(i % columns + ox, i / columns + oy));
        return;
    }
    if (_mergeDir < 0 || _mergeDir > 3)
        return;
    for (int i = 0; i < ordered.size(); ++i)
        ordered[i]->setItemPos(_mergeDir == 1 ? QPointF(0, i) : QPointF(i, 0));
}

QList<CQLTImage*> CQLTImageModel::getStitchImageList()
{
    QList<CQLTImage*> list;
    if (_stitchResultImage)
        list << _stitchResultImage.get();
    for (CQLTImage* image : inCellOrder()) {
        if (!image->isStitched())
            list << image;
    }
    return list;
}

void CQLTImageModel::addStitchImage(const qlt_SMergedImg&)
{
    QList<CQLTImage*> list = getStitchImageList();
    if (!list.isEmpty())
        list[0]->setStitched(true);
    if (list.size() > 1)
        list[1]->setStitched(true);
    _stitchResultImage = std::make_unique<CQLTImage>();
    _stitchResultImage->setID(++_seed);
    _stitchResultImage->setStitched(true);
    Post(platform::notify::kUpdateStitchList, this);
}

void CQLTImageModel::modifyStitchImage(const qlt_SMergedImg&)
{
    _stitchResultImage = std::make_unique<CQLTImage>();
    _stitchResultImage->setID(++_seed);
    _stitchResultImage->setStitched(true);
    Post(platform::notify::kUpdateStitchList, this);
}

void CQLTImageModel::clearStitchData()
{
    _isDisplayStitch = false;
    _stitchResultImage.reset();
    for (CQLTImage* image : _imageList)
        image->setStitched(false);
    Post(platform::notify::kUpdateStitchList, this);
}

void CQLTImageModel::setSaveImageSize(const QSizeF& size)
{
    _saveImageSize = size;
    Post(platform::notify::kUpdateStatus, this);
}

int CQLTImageModel::colorDepth() const
{
    int depth = 0;
    for (const CQLTImage* image : _imageList) {
        if (!image->isSelected())
            continue;
        if (depth != 0 && depth != image->depth())
            return 0;
        depth = image->depth();
    }
    return depth;
}

void CQLTImageModel::setPhase(int phase)
{
    if (phase != _phase) {
        if (phase == 1)
            Post(platform::notify::kUpdateStitchList, this);
        else if (phase == 2)
            Post(platform::notify::kSetSaveImage, this);
    }
    _phase = phase;
}

bool CQLTImageModel::check_enable_to_stitch(bool) const
{
    return _imageList.size() >= 2;
}

bool CQLTImageModel::isAcceptedToChangePage() const
{
    if (_mergeDir != 2)
        return true;
    if (_imageList.isEmpty())
        return false;
    qreal left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const CQLTImage* image : _imageList) {
        const QPointF cell = image->getItemPos();
        left = std::min(left, cell.x());
        right = std::max(right, cell.x());
        top = std::min(top, cell.y());
        bottom = std::max(bottom, cell.y());
    }
    const int columns = int(right - left) + 1;
    const int rows = int(bottom - top) + 1;
    return columns > 1 && rows > 1 && columns * rows == _imageList.size();
}

void CQLTImageModel::try_relocate_by_stitch_assist_mode()
{
    Post(platform::notify::kUpdateImageList, this);
    if (!_imageList.isEmpty() && selectedImageCount() == 0)
        inCellOrder().first()->setSelected(true);
    std::stable_sort(_imageList.begin(), _imageList.end(), CellBefore);
}
