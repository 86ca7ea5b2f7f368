// The cell of a plain toolbar button: its four composed faces, its face state, its caption and
// the press, release and hover rules that pick the face.
#pragma once

#include "CTaggedView.h"

#include <QImage>
#include <QString>

#include <functional>

class QPainter;

class CToolBarButtonCell : public CFaceCell {
public:
    enum FaceState { kEnabledFace = 0, kDisabledFace = 1, kHoveredFace = 2, kPushedFace = 3 };

    void setEnableImage(const QImage& image) { m_pImageEnable = image; }
    void setDisableImage(const QImage& image) { m_pImageDisable = image; }
    void setFocusImage(const QImage& image) { m_pImageFocus = image; }
    void setPushedImage(const QImage& image) { m_pImagePushed = image; }
    const QImage& enableImage() const { return m_pImageEnable; }
    const QImage& disableImage() const { return m_pImageDisable; }
    const QImage& focusImage() const { return m_pImageFocus; }
    const QImage& pushedImage() const { return m_pImagePushed; }
    const QImage& faceForState() const;

    bool isFocus() const { return m_bFocus; }
    void changeButtonState(int state) override { _buttonStateFlag = state; }
    int getButtonState() const override { return _buttonStateFlag; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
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
    void mouseEntered(QWidget* controlView);
    void mouseExited(QWidget* controlView);

    void drawInteriorWithFrame(QPainter& painter, const QRect& frame, QWidget* controlView);

private:
    QImage m_pImageDisable, m_pImageEnable, m_pImageFocus, m_pImagePushed;
    QString m_title;
    QString m_TitleName;
    bool m_bFocus = false;
    int _buttonStateFlag = kEnabledFace;
    bool m_enabled = true;
    bool m_on = false;  // a press is held
    std::function<void(CToolBarButtonCell*)> m_action;
};
