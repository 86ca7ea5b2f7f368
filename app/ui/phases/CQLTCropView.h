// The crop frame's line and its handles: green, drawn without antialiasing. Both take no mouse
// events of their own; the frame around them tests where the mouse is.
#pragma once

#include <QWidget>

class CQLTCropView : public QWidget {
public:
    explicit CQLTCropView(QWidget* parent = nullptr);
    static constexpr int pensize() { return 2; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CQLTCropHandleView : public QWidget {
public:
    static constexpr int kSide = 6;
    explicit CQLTCropHandleView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The frame's green.
inline const QColor kCropGreen(0, 255, 0);
