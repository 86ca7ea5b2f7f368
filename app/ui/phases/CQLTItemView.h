// The card that shows one photograph, or the merged panorama, on screen: a raised grey card
// with the picture above the file name. The cards of each phase derive from it.
//
// Size rule: with the zoom rate z (percent) and the coefficient a / b (a the model's middle size,
// b the longest side among the photos), S = z * a / 100 is the side of the square picture area
// and the card measures (S + 32) x (S + 48); a photo's picture is S * w / b by S * h / b for its
// rotated size w x h, so the longest photo fills the square and the others keep their
// proportion to it.
#pragma once

#include "model/QLTypes.h"

#include <QSize>
#include <QWidget>

class CImageView;
class CQLTImage;
class QLabel;

class CQLTItemView : public QWidget {
public:
    explicit CQLTItemView(QWidget* parent = nullptr);

    // The photo shown; the model owns it.
    virtual void setQLTImage(CQLTImage* image);
    CQLTImage* getQLTImage() const { return _qltImage; }
    void setZoomRate(int zoomRate) { _zoomRate = zoomRate; }
    int zoomRate() const { return _zoomRate; }
    void setCoefficient(const qlt_SFraction& coefficient) { _coefficient = coefficient; }
    const qlt_SFraction& coefficient() const { return _coefficient; }

    // Lays the card out for its zoom rate and coefficient.
    virtual void update();
    virtual bool isStitched() const { return false; }

    CImageView* imageView() const { return _imageView; }
    QLabel* textField() const { return _textField; }
    // The side S of the picture square for a zoom rate, and the card's size for it.
    int pictureSide(int zoomRate) const;
    QSize getFrameSize(int zoomRate) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The card and its bevel, in the card's own coordinates.
    void drawCard(QPainter& painter) const;
    // The name shown, cut at its end to the text field's width.
    void updateTitle();
    // Lays out picture and name for the rule above; shared by the cards of every phase.
    void layoutCard();

    CImageView* _imageView;
    QLabel* _textField;
    CQLTImage* _qltImage = nullptr;
    int _zoomRate = 25;
    qlt_SFraction _coefficient{1, 0};  // nothing to scale by yet
    QString m_fileName;
};
