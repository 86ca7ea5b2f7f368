/*
 * Draws a pull-down button in layers: face picture, caption, arrow. The face follows the state
 * number that the press, release and inherited hover code set. Caption and tooltip are looked up
 * by number at each drawing.
 */
#include "CToolBarPopUpButtonCell.h"

#include "ToolBarDrawing.h"
#include "ui/StringsTable.h"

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

}  // namespace

const QString& CToolBarPopUpButtonCell::getTitleName(QWidget* controlView)
{
    for (const NumberedCaption& entry : kCaptions) {
        // A number without an entry, such as the initial -1, leaves the last caption and the
        // tooltip as they were.
        if (entry.number != m_TitleName_No)
            continue;
        m_TitleName = platform::LocalizedString(entry.captionKey);
        if (controlView)
            setToolTipOf(controlView, platform::LocalizedString(entry.tooltipKey));
        break;
    }
    return m_TitleName;
}

void CToolBarPopUpButtonCell::mouseDown()
{
    _buttonStateFlag = m_enabled ? 3 : 1;
}

void CToolBarPopUpButtonCell::mouseUp()
{
    // On release an enabled cell gets the hovered face (2) if it is the default button or under
    // the pointer, else the enabled face (0).
    if (!m_enabled)
        _buttonStateFlag = 1;
    else
        _buttonStateFlag = (isDefaultButton() || m_bFocus) ? 2 : 0;
}

void CToolBarPopUpButtonCell::drawInteriorWithFrame(QPainter& painter, const QRect& frame, QWidget* controlView)
{
    const QImage& face = faceForState();
    // The face is aligned to the bottom. QRect::bottom() is one less than y plus height, hence the
    // + 1: a face 54 high in a frame 58 high at y 0 starts at y 4.
    if (!face.isNull())
        painter.drawImage(QPointF(frame.x(), frame.bottom() + 1 - face.height()), face);

    const QString& caption = getTitleName(controlView);
    toolbar::DrawCaption(painter, caption, frame.size(), toolbar::CaptionColorForEnabled(m_enabled));

    // The arrow: five strokes narrowing down to a point in the lower right corner.
    const int w = controlView ? controlView->width() : frame.width();
    const int h = controlView ? controlView->height() : frame.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(m_enabled ? QColor::fromRgbF(0, 0, 0) : QColor::fromRgbF(0.4666667f, 0.4666667f, 0.4666667f));
    // With w = 48 and h = 58 the strokes run from x 36 to 44 at y 50 down to x 39 to 41 at y 53;
    // the point follows at (40, 54).
    for (int row = 0; row < 4; ++row)
        painter.drawLine(w - 12 + row, h - 8 + row, w - 4 - row, h - 8 + row);
    painter.drawPoint(w - 8, h - 4);
    painter.restore();
}
