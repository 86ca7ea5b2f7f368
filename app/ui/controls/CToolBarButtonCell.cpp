/*
 * Turns press, release, hover and enable calls into a single face state and paints the picture for
 * that state with a caption below it. The state decides both the picture and the caption colour at
 * drawing time, so changing it has no visible effect until the view repaints. The hover handlers
 * ask for that repaint themselves, while press, release and enabling leave it to the caller. The
 * caption and the tooltip are looked up again from the short title at each drawing.
 */
#include "CToolBarButtonCell.h"

#include "ToolBarDrawing.h"
#include "CButtonController.h"
#include "ui/StringsTable.h"

#include <QGuiApplication>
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

// Compares cell addresses through the view, so the two buttons need not share a type. Without a
// default button the answer is false.
bool IsDefaultButtonCell(const CToolBarButtonCell* cell)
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

// The static null image gives the reference something lasting to point at when changeButtonState
// has stored a number outside the four states; drawing then skips the picture.
const QImage& CToolBarButtonCell::faceForState() const
{
    static const QImage none;
    switch (_buttonStateFlag) {
    case kEnabledFace: return m_pImageEnable;
    case kDisabledFace: return m_pImageDisable;
    case kHoveredFace: return m_pImageFocus;
    case kPushedFace: return m_pImagePushed;
    default: return none;
    }
}

void CToolBarButtonCell::setEnabled(bool enabled)
{
    // Enabling a cell that is already enabled leaves a hovered or pushed face alone, while
    // disabling replaces whatever face is there.
    if (enabled && !m_enabled)
        _buttonStateFlag = kEnabledFace;
    else if (!enabled)
        _buttonStateFlag = kDisabledFace;
    // Stored last, because the test above compares against the old value.
    m_enabled = enabled;
}

void CToolBarButtonCell::setTitleName(const QString& nameKey, QWidget* controlView)
{
    for (const CaptionEntry& entry : kCaptions) {
        if (nameKey != entry.nameKey)
            continue;
        if (entry.captionKey)
            m_TitleName = platform::LocalizedString(entry.captionKey);
        if (controlView)
            SetToolTip(controlView, platform::LocalizedString(entry.tooltipKey));
        // A name missing from the table never gets here, so the previous caption and tooltip stay.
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
    // The action runs before the face is chosen, so a cell that its own action disables ends with
    // the disabled face.
    m_action(this);
    if (!m_enabled)
        _buttonStateFlag = kDisabledFace;
    else
        _buttonStateFlag = pointerOverButton ? kHoveredFace : kEnabledFace;
}

void CToolBarButtonCell::mouseEntered(QWidget* controlView)
{
    // Entering is ignored while the application is inactive; mouseExited has no such test, so a
    // hover can still be cleared then.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    m_bFocus = true;
    _buttonStateFlag = m_enabled ? kHoveredFace : kDisabledFace;
    CButtonController::sharedButtonController()->updateButton();
    if (controlView)
        controlView->update();
}

void CToolBarButtonCell::mouseExited(QWidget* controlView)
{
    m_bFocus = false;
    if (!m_enabled)
        _buttonStateFlag = kDisabledFace;
    else
        _buttonStateFlag = IsDefaultButtonCell(this) ? kHoveredFace : kEnabledFace;
    CButtonController::sharedButtonController()->updateButton();
    if (controlView)
        controlView->update();
}

void CToolBarButtonCell::drawInteriorWithFrame(QPainter& painter, const QRect& frame, QWidget* controlView)
{
    const QImage& face = faceForState();
    if (!face.isNull()) {
        // A 48 wide face in a 75 wide frame starts at 13.5; a face wider than the frame gets a
        // negative offset and overhangs both sides equally.
        const qreal x = (frame.width() - face.width()) / 2.0;
        painter.drawImage(QPointF(frame.x() + x, frame.y()), face);
    }
    setTitleName(m_title, controlView);
    toolbar::DrawCaption(painter, m_TitleName, frame.size(), toolbar::CaptionColorForState(_buttonStateFlag));
}
