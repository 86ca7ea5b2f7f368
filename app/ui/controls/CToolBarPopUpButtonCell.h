// The cell of a pull-down toolbar button: faces and face state like the plain cell, a caption by
// number, and the small arrow that says a menu opens.
#pragma once

#include "CToolBarFaceCell.h"

class QMenu;

class CToolBarPopUpButtonCell : public CToolBarFaceCell {
public:
    // A new pull-down cell shows its disabled face although it is enabled, until it is disabled
    // and enabled again, hovered or released.
    CToolBarPopUpButtonCell() : CToolBarFaceCell(kDisabledFace) {}

    void setTitleName_No(int number) { m_TitleName_No = number; }
    int titleNumber() const { return m_TitleName_No; }
    // Maps the caption number to the caption and sets the view's tooltip.
    const QString& getTitleName(QWidget* controlView);

    void setMenu(QMenu* menu) { m_menu = menu; }
    QMenu* menu() const { return m_menu; }
    void setPullsDown(bool pullsDown) { m_pullsDown = pullsDown; }
    bool pullsDown() const { return m_pullsDown; }
    void setPushedState(bool open) { m_PushedState = open; }

    void mouseDown();
    void mouseUp();

    void drawInteriorWithFrame(QPainter& painter, const QRect& frame, QWidget* controlView) override;

private:
    int m_TitleName_No = -1;
    QString m_TitleName;
    bool m_PushedState = false;
    QMenu* m_menu = nullptr;
    bool m_pullsDown = true;
};
