// A toolbar button that pulls down a menu (merge direction, clear, rotate).
#pragma once

#include "CTaggedView.h"
#include "CToolBarPopUpButtonCell.h"

#include <memory>

class QMenu;

// The widget half of the control: it owns the cell, and the setters below forward to it.
class CToolBarPopUpButton : public CTaggedView {
public:
    explicit CToolBarPopUpButton(QWidget* parent = nullptr);
    ~CToolBarPopUpButton() override;

    CToolBarPopUpButtonCell* cell() { return m_cell.get(); }
    // Lets code that knows only the base view reach the cell, for example to compare it with the
    // default button's cell.
    CFaceCell* faceCell() override { return m_cell.get(); }

    void setupImage();
    // Returns the composed picture without storing it; a face changes only through the setters
    // below.
    QImage compositeIconImage(const QImage& icon, const QString& iconName) const;
    QImage compositeIconImageNamed(const QString& iconName) const;
    void setFacesFromPictureBase(const QString& base);

    void setEnableImage(const QImage& image) { m_cell->setEnableImage(image); update(); }
    void setDisableImage(const QImage& image) { m_cell->setDisableImage(image); update(); }
    void setPushedImage(const QImage& image) { m_cell->setPushedImage(image); update(); }
    void setFocusImage(const QImage& image) { m_cell->setFocusImage(image); update(); }

    void setTitleName_No(int number);
    // The pointer is kept without taking ownership, so the menu must outlive its use here. With
    // null a press still runs through its steps but opens nothing.
    void menuSetup(QMenu* menu) { m_cell->setMenu(menu); }
    // Affects only the height at which menuOrigin places the menu.
    void setPullDown(bool pullsDown) { m_cell->setPullsDown(pullsDown); }

    // Each call replaces the tag with a new one.
    void setTrackingRect();
    void deletePopUpButtonTrackingRect();
    int trackingRectTag() const { return m_trackingRectTag; }

    // Where the menu opens, below the button's top edge.
    QPoint menuOrigin() const;
    // Shows the menu and returns once it closed; tests put their own in place of the menu.
    static void setMenuPresenter(std::function<void(QMenu*, const QPoint& globalPosition)> presenter);

    void mouseDown(const QPoint& where);
    void mouseUp();
    void mouseEntered();
    void mouseExited();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // 0 while hover tracking is off; enter and leave events are then ignored.
    int m_trackingRectTag = 0;
    QImage _tab_btn_Enable, _tab_btn_Disable, _tab_btn_Pushed, _tab_btn_Focus;
    // Pointers handed out by cell() and faceCell() are valid only as long as the button lives.
    std::unique_ptr<CToolBarPopUpButtonCell> m_cell;
};
