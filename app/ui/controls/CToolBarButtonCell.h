// The cell of a plain toolbar button: its four composed faces, its face state, its caption and
// the press, release and hover rules that pick the face.
#pragma once

#include "CToolBarFaceCell.h"

#include <functional>

class CToolBarButtonCell : public CToolBarFaceCell {
public:
    CToolBarButtonCell() : CToolBarFaceCell(kEnabledFace) {}

    bool isHighlighted() const { return m_on; }

    // The button's title is a short name; the caption and the tooltip come from it.
    void setTitle(const QString& nameKey) { m_title = nameKey; }
    const QString& title() const { return m_title; }
    void setTitleName(const QString& nameKey, QWidget* controlView);
    const QString& getTitleName() const { return m_TitleName; }

    // The action runs with the cell when a press is released inside the button; a cell without
    // an action keeps its face on release.
    void setAction(std::function<void(CToolBarButtonCell*)> action) { m_action = std::move(action); }
    bool hasTarget() const { return bool(m_action); }

    void mouseDown();
    void mouseUp(bool pointerOverButton);
    void releaseWithoutAction() { m_on = false; }

    void drawInteriorWithFrame(QPainter& painter, const QRect& frame, QWidget* controlView) override;

private:
    QString m_title;
    QString m_TitleName;
    bool m_on = false;  // a press is held
    std::function<void(CToolBarButtonCell*)> m_action;
};
