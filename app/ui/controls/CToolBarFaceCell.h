// What the cells of both toolbar button kinds keep alike: the four composed faces, the face state
// and the hover rules that pick the face.
#pragma once

#include "CTaggedView.h"

#include <QImage>
#include <QString>

class QPainter;

class CToolBarFaceCell : public CFaceCell {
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

    void mouseEntered(QWidget* controlView);
    void mouseExited(QWidget* controlView);

    virtual void drawInteriorWithFrame(QPainter& painter, const QRect& frame, QWidget* controlView) = 0;

protected:
    explicit CToolBarFaceCell(int initialState) : _buttonStateFlag(initialState) {}

    // Whether the button controller has this cell's button as the phase's default.
    bool isDefaultButton() const;
    // Captions are mapped at every drawing; the tooltip only changes when its text does.
    static void setToolTipOf(QWidget* view, const QString& text);

    bool m_bFocus = false;
    int _buttonStateFlag;
    bool m_enabled = true;

private:
    QImage m_pImageDisable, m_pImageEnable, m_pImageFocus, m_pImagePushed;
};
