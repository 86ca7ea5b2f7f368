// A plain toolbar button: a large picture with a caption under it, four faces composed from an
// icon picture on the state's background, and hover feedback while its tracking is installed.
#pragma once

#include "CTaggedView.h"
#include "CToolBarButtonCell.h"

#include <QImage>

#include <functional>
#include <memory>

class CToolBarButton : public CTaggedView {
public:
    explicit CToolBarButton(QWidget* parent = nullptr);
    ~CToolBarButton() override;

    CToolBarButtonCell* cell() { return m_cell.get(); }
    CFaceCell* faceCell() override { return m_cell.get(); }

    // Loads the state backgrounds; the faces are composed on them.
    void setupImage();
    // One face: the background of the state the icon's name ends with ("Enable", "Disable",
    // "Pushed", "Focus"; other names get none), then the icon, each centred with its top 4 points
    // below the top of the button.
    QImage compositeIconImage(const QImage& icon, const QString& iconName) const;
    QImage compositeIconImageNamed(const QString& iconName) const;
    // The four faces from the pictures <base>_Enable, _Disable, _Pushed and _Focus.
    void setFacesFromPictureBase(const QString& base);

    void setEnableImage(const QImage& image) { m_cell->setEnableImage(image); update(); }
    void setDisableImage(const QImage& image) { m_cell->setDisableImage(image); update(); }
    void setPushedImage(const QImage& image) { m_cell->setPushedImage(image); update(); }
    void setFocusImage(const QImage& image) { m_cell->setFocusImage(image); update(); }

    // The short name from which the caption and the tooltip come ("FileOpen", "Big", ...).
    void setTitle(const QString& nameKey);
    void setAction(std::function<void()> action);

    // Hover feedback runs only while the tracking is installed.
    void setTrackingRect();
    void deleteButtonTrackingRect();
    int trackingRectTag() const { return m_trackingRectTag; }

    // The press and hover steps, also reached directly by tests and by the help button.
    virtual void mouseDown(const QPoint& where);
    virtual void mouseUp(const QPoint& where);
    virtual void mouseEntered();
    virtual void mouseExited();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

    static int nextTrackingTag();

    int m_trackingRectTag = 0;
    QImage _btn_small, _tab_btn_Enable, _tab_btn_Disable, _tab_btn_Pushed, _tab_btn_Focus;
    bool _buttonDown = false;

private:
    std::unique_ptr<CToolBarButtonCell> m_cell;
};

// The composition both button kinds use, with the backgrounds they loaded.
QImage ComposeToolbarFace(const QSize& bounds, const QImage& icon, const QString& iconName, const QImage& enable,
                          const QImage& disable, const QImage& pushed, const QImage& focus);
