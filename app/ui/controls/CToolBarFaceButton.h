// What both toolbar button kinds keep alike: the state backgrounds their faces are composed on,
// the size, and the hover and enabled feedback through their cell.
#pragma once

#include "CTaggedView.h"
#include "CToolBarFaceCell.h"

#include <QImage>

class CToolBarFaceButton : public CTaggedView {
public:
    CToolBarFaceCell* faceCell() override = 0;

    // Loads the state backgrounds; the faces are composed on them.
    void setupImage();
    // One face: the background of the state the icon's name ends with ("Enable", "Disable",
    // "Pushed", "Focus"; other names get none), then the icon, each centred with its top 4 points
    // below the top of the button.
    QImage compositeIconImage(const QImage& icon, const QString& iconName) const;
    QImage compositeIconImageNamed(const QString& iconName) const;
    // The four faces from the pictures <base>_Enable, _Disable, _Pushed and _Focus.
    void setFacesFromPictureBase(const QString& base);

    void setEnableImage(const QImage& image) { faceCell()->setEnableImage(image); update(); }
    void setDisableImage(const QImage& image) { faceCell()->setDisableImage(image); update(); }
    void setPushedImage(const QImage& image) { faceCell()->setPushedImage(image); update(); }
    void setFocusImage(const QImage& image) { faceCell()->setFocusImage(image); update(); }

    // Hover feedback runs only while the tracking is installed.
    int trackingRectTag() const { return m_trackingRectTag; }
    virtual void mouseEntered();
    virtual void mouseExited();

    QSize sizeHint() const override;

protected:
    explicit CToolBarFaceButton(QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

    int m_trackingRectTag = 0;
    QImage _tab_btn_Enable, _tab_btn_Disable, _tab_btn_Pushed, _tab_btn_Focus;
};

// The composition both button kinds use, with the backgrounds they loaded.
QImage ComposeToolbarFace(const QSize& bounds, const QImage& icon, const QString& iconName, const QImage& enable,
                          const QImage& disable, const QImage& pushed, const QImage& focus);
