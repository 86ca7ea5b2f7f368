/*
 * Keeps a button's face state through press and release, and paints the face with its caption.
 * Painting takes the picture for the current state, derives caption and tooltip from the short
 * name through a fixed table, and colours the caption by that same state. The action runs inside
 * the release step, before the final face is chosen.
 */
#include "CToolBarButtonCell.h"

#include "ToolBarDrawing.h"
#include "ui/StringsTable.h"

#include <QPainter>

namespace {

struct CaptionEntry {
    const char* nameKey;
    const char* captionKey;  // nullptr: the caption stays as it is
    const char* tooltipKey;
};

constexpr CaptionEntry kCaptions[] = {
    {"FileOpen", "#ToolBar_Open", "#ToolTip_Open"},
    {"TurnOver", "#ToolBar_Switch", "#ToolTip_Switch"},
    {"Big", "#ToolBar_Enlarge", "#ToolTip_Enlarge"},
    {"Small", "#ToolBar_Reduce", "#ToolTip_Reduce"},
    {"Start", "#ToolBar_Start", "#ToolTip_Start"},
    {"ConnectDisp", "#ToolBar_DisplaySeams", "#ToolTip_DisplaySeams"},
    {"ConnectNoDisp", "#ToolBar_HideSeams", "#ToolTip_HideSeams"},
    {"StitchSet", "#ToolBar_MergeSettings", "#ToolTip_MergeSettings"},
    {"Save", "#ToolBar_Save", "#ToolTip_Save"},
    {"ImageCoordinate", "#ToolBar_AdjustImage", "#ToolTip_AdjustImage"},
    {"Help", nullptr, "#ToolTip_Help"},
};

}  // namespace

void CToolBarButtonCell::setTitleName(const QString& nameKey, QWidget* controlView)
{
    // Names must match exactly. An unlisted name changes neither caption nor tooltip, while "Help"
    // sets the tooltip and keeps the caption.
    for (const CaptionEntry& entry : kCaptions) {
        if (nameKey != entry.nameKey)
            continue;
        if (entry.captionKey)
            m_TitleName = platform::LocalizedString(entry.captionKey);
        if (controlView)
            setToolTipOf(controlView, platform::LocalizedString(entry.tooltipKey));
        return;
    }
}

void CToolBarButtonCell::mouseDown()
{
    m_on = true;
    _buttonStateFlag = m_enabled ? kPushedFace : kDisabledFace;
}

void CToolBarButtonCell::mouseUp(bool pointerOverButton)
{
    m_on = false;
    if (!m_action)
        return;
    // The action may disable the button, so the enabled flag is read only after it returns.
    m_action(this);
    if (!m_enabled)
        _buttonStateFlag = kDisabledFace;
    else
        _buttonStateFlag = pointerOverButton ? kHoveredFace : kEnabledFace;
}

void CToolBarButtonCell::drawInteriorWithFrame(QPainter& painter, const QRect& frame, QWidget* controlView)
{
    const QImage& face = faceForState();
    if (!face.isNull()) {
        // Centred across but kept at the frame's top: a face 70 wide in a frame 74 wide starts 2
        // in.
        const qreal x = (frame.width() - face.width()) / 2.0;
        painter.drawImage(QPointF(frame.x() + x, frame.y()), face);
    }
    // Looked up again at every paint, so a name set on the cell alone still gets its caption and
    // tooltip.
    setTitleName(m_title, controlView);
    toolbar::DrawCaption(painter, m_TitleName, frame.size(), toolbar::CaptionColorForState(_buttonStateFlag));
}
