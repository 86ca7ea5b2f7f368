// A picture view showing a fixed part of the first guidance picture, for layouts that want it.
#pragma once

#include <QImage>
#include <QWidget>

class CGuidanceView : public QWidget {
public:
    explicit CGuidanceView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage mImage;
};
