/*
 * Keeps one state number per cell and answers the composed face that belongs to it. Enabling,
 * entering and leaving rewrite that number, and painting later reads it through faceForState.
 * Hover changes call the shared button controller before the control view is asked to repaint.
 */
#include "CToolBarFaceCell.h"

#include "CButtonController.h"

#include <QGuiApplication>

const QImage& CToolBarFaceCell::faceForState() const
{
    // changeButtonState accepts any int, so a number outside 0 to 3 gets this null image, which
    // lives long enough to be returned by reference.
    static const QImage none;
    switch (_buttonStateFlag) {
    case kEnabledFace: return m_pImageEnable;
    case kDisabledFace: return m_pImageDisable;
    case kHoveredFace: return m_pImageFocus;
    case kPushedFace: return m_pImagePushed;
    default: return none;
    }
}

void CToolBarFaceCell::setEnabled(bool enabled)
{
    // Enabling a cell that is already enabled leaves its state alone, so a hovered or pushed face
    // survives repeated calls.
    if (enabled && !m_enabled)
        _buttonStateFlag = kEnabledFace;
    else if (!enabled)
        _buttonStateFlag = kDisabledFace;
    m_enabled = enabled;
}

void CToolBarFaceCell::mouseEntered(QWidget* controlView)
{
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    m_bFocus = true;
    _buttonStateFlag = m_enabled ? kHoveredFace : kDisabledFace;
    CButtonController::sharedButtonController()->updateButton();
    if (controlView)
        controlView->update();
}

void CToolBarFaceCell::mouseExited(QWidget* controlView)
{
    m_bFocus = false;
    // The default button keeps the hovered face after the pointer has left.
    if (!m_enabled)
        _buttonStateFlag = kDisabledFace;
    else
        _buttonStateFlag = isDefaultButton() ? kHoveredFace : kEnabledFace;
    CButtonController::sharedButtonController()->updateButton();
    if (controlView)
        controlView->update();
}

bool CToolBarFaceCell::isDefaultButton() const
{
    CTaggedView* view = CButtonController::sharedButtonController()->getDefaultButton();
    return view && view->faceCell() == this;
}

void CToolBarFaceCell::setToolTipOf(QWidget* view, const QString& text)
{
    if (view->toolTip() != text)
        view->setToolTip(text);
}
