/*
 * Plays a set of pictures in a loop inside one label: setup loads the set and starts a repeating
 * timer, each tick calls nextImage, and show puts the current frame up. Frame indices count from
 * 1, and _timer is non-null exactly while the loop runs.
 */
#include "CQLTAnimationView.h"

#include "ui/Pictures.h"
#include "ui/Timer.h"

#include <QLabel>
#include <QPixmap>

namespace {

constexpr double kFrameSeconds = 0.3;

}  // namespace

CQLTAnimationView::CQLTAnimationView(QWidget* parent) : QWidget(parent), _imageView(new QLabel(this))
{
    _imageView->setAlignment(Qt::AlignCenter);
}

CQLTAnimationView::~CQLTAnimationView()
{
    stopAnimation();
}

QString CQLTAnimationView::frameName(int mode, int index)
{
    // The pictures are the bundle's by name, without the file type.
    return QString::asprintf(mode != 0 ? "M3_02_%02d" : "M3_01_%02d", index);
}

void CQLTAnimationView::setup(int mode)
{
    _imageArray.clear();
    const int frames = frameCount(mode);
    for (int i = 1; i <= frames; ++i) {
        // A frame missing from the bundle is left out rather than shown as a blank.
        const QImage picture = platform::ImageNamed(frameName(mode, i));
        if (!picture.isNull())
            _imageArray.append(picture);
    }
    _count = int(_imageArray.size());
    _currentIndex = 1;
    show(1);
    // A timer that already runs is kept and goes on with the new frames. A fresh start steps at
    // once, so frame 2 replaces frame 1 without waiting.
    if (!_timer && _count > 0) {
        nextImage();
        _timer = platform::Timer::scheduledTimer(kFrameSeconds, true, [this](platform::Timer&) { nextImage(); }, this);
    }
}

void CQLTAnimationView::stopAnimation()
{
    if (_timer) {
        _timer->invalidate();
        _timer->deleteLater();
        _timer = nullptr;
    }
}

void CQLTAnimationView::nextImage()
{
    if (_count == 0)
        return;
    // With 17 frames, 16 goes to 17 and 17 back to 1.
    _currentIndex = _currentIndex >= _count ? 1 : _currentIndex + 1;
    show(_currentIndex);
    _imageView->repaint();
}

void CQLTAnimationView::show(int index)
{
    if (index < 1 || index > _imageArray.size()) {
        _imageView->clear();
        return;
    }
    _imageView->setPixmap(QPixmap::fromImage(_imageArray[index - 1]));
}

void CQLTAnimationView::resizeEvent(QResizeEvent*)
{
    _imageView->setGeometry(rect());
}
