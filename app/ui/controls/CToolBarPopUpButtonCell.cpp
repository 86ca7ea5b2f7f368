/*
 * Keeps the face state of a pull-down button as a number and paints the button from it: picture,
 * caption and a small arrow. Press, release and hover choose the number, with disabled winning
 * over the rest, and the default button keeps its hovered face when the pointer leaves. The
 * caption comes from a numbered table at each drawing. Hover changes repaint the view, whereas
 * press and release leave that to the caller.
 */
#include "CToolBarPopUpButtonCell.h"

#include "ToolBarDrawing.h"
#include "CButtonController.h"
#include "ui/StringsTable.h"

#include <QGuiApplication>
#include <QPainter>

namespace {

struct NumberedCaption {
    int number;
    const char* captionKey;
    const char* tooltipKey;
};

constexpr NumberedCaption kCaptions[] = {
    {0, "#ToolBar_Arrange", "#ToolTip_Arrange"},
    {1, "#ToolBar_Clear", "#ToolTip_Clear"},
    {2, "#ToolBar_Rotate", "#ToolTip_Rotate"},
};

bool IsDefaultButtonCell(const CToolBarPopUpButtonCell* cell)
{
    CTaggedView* view = CButtonController::sharedButtonController()->getDefaultButton();
    return view && view->faceCell() == cell;
}

// Captions are mapped at every drawing; the tooltip only changes when its text does.
void SetToolTip(QWidget* view, const QString& text)
{
    if (view->toolTip() != text)
        view->setToolTip(text);
}

}  // namespace

const QImage& CToolBarPopUpButtonCell::faceForState() const
{
    static const QImage none;
    // The states are 0 enabled, 1 disabled, 2 hovered and 3 pushed; another number gives a null
    // picture, which is not drawn.
    switch (_buttonStateFlag) {
    case 0: return m_pImageEnable;
    case 1: return m_pImageDisable;
    case 2: return m_pImageFocus;
    case 3: return m_pImagePushed;
    default: return none;
    }
}

void CToolBarPopUpButtonCell::setEnabled(bool enabled)
{
    // Only a change from disabled to enabled resets the face, so a repeated call does not wipe out
    // a hover.
    if (enabled && !m_enabled)
        _buttonStateFlag = 0;
    else if (!enabled)
        _buttonStateFlag = 1;
    m_enabled = enabled;
}

const QString& CToolBarPopUpButtonCell::getTitleName(QWidget* controlView)
{
    for (const NumberedCaption& entry : kCaptions) {
        if (entry.number != m_TitleName_No)
            continue;
        m_TitleName = platform::LocalizedString(entry.captionKey);
        if (controlView)
            SetToolTip(controlView, platform::LocalizedString(entry.tooltipKey));
        break;
    }
    // A number outside the table, such as the initial -1, returns the caption from before, which
    // is empty at first.
    return m_TitleName;
}

void CToolBarPopUpButtonCell::mouseDown()
{
    _buttonStateFlag = m_enabled ? 3 : 1;
}

void CToolBarPopUpButtonCell::mouseUp()
{
    if (!m_enabled)
        _buttonStateFlag = 1;
    else
        _buttonStateFlag = (IsDefaultButtonCell(this) || m_bFocus) ? 2 : 0;
}

void CToolBarPopUpButtonCell::mouseEntered(QWidget* controlView)
{
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    m_bFocus = true;
    _buttonStateFlag = m_enabled ? 2 : 1;
    CButtonController::sharedButtonController()->updateButton();
    if (controlView)
        controlView->update();
}

void CToolBarPopUpButtonCell::mouseExited(QWidget* controlView)
{
    m_bFocus = false;
    if (!m_enabled)
        _buttonStateFlag = 1;
    else
        _buttonStateFlag = IsDefaultButtonCell(this) ? 2 : 0;
    CButtonController::sharedButtonController()->updateButton();
    if (controlView)
        controlView->update();
}

void CToolBarPopUpButtonCell::drawInteriorWithFrame(QPainter& painter, const QRect& frame, QWidget* controlView)
{
    const QImage& face = faceForState();
    // Aligned to the bottom left. QRect::bottom() is one less than top plus height, hence the + 1:
    // in a frame 58 high starting at 0, a face 50 high starts at 57 + 1 - 50 = 8.
    if (!face.isNull())
        painter.drawImage(QPointF(frame.x(), frame.bottom() + 1 - face.height()), face);

    const QString& caption = getTitleName(controlView);
    // The colour follows the enabled flag and not the face state, so hover and press leave the
    // caption's colour alone.
    toolbar::DrawCaption(painter, caption, frame.size(), toolbar::CaptionColorForEnabled(m_enabled));

    // The arrow: five strokes narrowing down to a point in the lower right corner.
    const int w = controlView ? controlView->width() : frame.width();
    const int h = controlView ? controlView->height() : frame.height();
    // The pen and the render hint are changed for the arrow only, and restore() hands the painter
    // back as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(m_enabled ? QColor::fromRgbF(0, 0, 0) : QColor::fromRgbF(0.4666667f, 0.4666667f, 0.4666667f));
    // In a 74 x 58 button the first stroke runs from (62, 50) to (70, 50). Each row loses a pixel
    // at both ends, giving widths 9, 7, 5 and 3, and the point at (66, 54) finishes the tip.
    for (int row = 0; row < 4; ++row)
        painter.drawLine(w - 12 + row, h - 8 + row, w - 4 - row, h - 8 + row);
    painter.drawPoint(w - 8, h - 4);
    painter.restore();
}
