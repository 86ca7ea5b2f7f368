// The looping animation of the joint modification dialog's guidance area: one set of picture
// frames per mode of the dialog, a frame every 0.3 seconds, also while the dialog runs modally.
#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

class QLabel;

namespace platform {
class Timer;
}

class CQLTAnimationView : public QWidget {
public:
    explicit CQLTAnimationView(QWidget* parent = nullptr);
    ~CQLTAnimationView() override;

    // Loads the frames of the mode (0 image mode, anything else point mode) and starts the loop
    // unless it already runs.
    void setup(int mode);
    void stopAnimation();
    void nextImage();

    int count() const { return _count; }
    int currentIndex() const { return _currentIndex; }
    bool isAnimating() const { return _timer != nullptr; }
    QLabel* imageView() const { return _imageView; }
    const QList<QImage>& images() const { return _imageArray; }

    // The name of frame i (from 1) of a mode's set.
    static QString frameName(int mode, int index);
    static int frameCount(int mode) { return mode != 0 ? 27 : 17; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void show(int index);

    QLabel* _imageView;
    int _count = 0;
    int _currentIndex = 0;
    QList<QImage> _imageArray;
    platform::Timer* _timer = nullptr;
};
