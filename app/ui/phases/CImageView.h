// The picture inside every item card. It passes clicks to its card and drags to the grid, so a
// press or a drop on the picture acts as one on the card or the grid.
#pragma once

#include <QImage>
#include <QWidget>

class CImageView : public QWidget {
public:
    explicit CImageView(QWidget* parent = nullptr);

    // A picture already held is kept unless the new one is null: callers replace a picture by
    // setting a null one first.
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

    // Where the picture itself is drawn, inside the groove.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
};
