// A toolbar button that pulls down a menu (merge direction, clear, rotate).
#pragma once

#include "CToolBarFaceButton.h"
#include "CToolBarPopUpButtonCell.h"

#include <functional>
#include <memory>

class QMenu;

class CToolBarPopUpButton : public CToolBarFaceButton {
public:
    explicit CToolBarPopUpButton(QWidget* parent = nullptr);
    ~CToolBarPopUpButton() override;

    CToolBarPopUpButtonCell* cell() { return m_cell.get(); }
    CToolBarFaceCell* faceCell() override { return m_cell.get(); }

    void setTitleName_No(int number);
    // The pointer is kept without taking ownership, so the menu must outlive its use here. With
    // null a press still runs through its steps but opens nothing.
    void menuSetup(QMenu* menu) { m_cell->setMenu(menu); }
    // Affects only the height at which menuOrigin places the menu.
    void setPullDown(bool pullsDown) { m_cell->setPullsDown(pullsDown); }

    void setTrackingRect();
    void deletePopUpButtonTrackingRect();

    // Where the menu opens, below the button's top edge.
    QPoint menuOrigin() const;
    // Shows the menu and returns once it closed; tests put their own in place of the menu.
    static void setMenuPresenter(std::function<void(QMenu*, const QPoint& globalPosition)> presenter);

    void mouseDown(const QPoint& where);
    void mouseUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Pointers handed out by cell() and faceCell() are valid only as long as the button lives.
    std::unique_ptr<CToolBarPopUpButtonCell> m_cell;
};
