/*
 * Draws one phase tab and turns a left press and release inside it into a call of its action. The
 * face state is only a number until painting, when it selects one of the four pictures. The title
 * takes two steps: setTitleName looks up the localized text, and setTextField then styles the
 * label and fits it to that text.
 */
#include "CTabButton.h"

#include "ui/StringsTable.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

struct TabTitle {
    const char* name;
    const char* key;
};

constexpr TabTitle kTitles[] = {
    {"SelectPos", "#TabButtons_SelectPos"},
    {"Stitch", "#TabButtons_Stitch"},
    {"Save", "#TabButtons_Save"},
};

// The title sits 8 points above the tab's bottom edge.
constexpr int kTitleBottom = 8;

}  // namespace

CTabButton::CTabButton(QWidget* parent) : CTaggedView(parent), _textField(new QLabel(this))
{
    // Presses on the title must reach the tab beneath it.
    _textField->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void CTabButton::setTitleName(const QString& name)
{
    for (const TabTitle& title : kTitles) {
        if (name == title.name) {
            _titleName = platform::LocalizedString(title.key);
            return;
        }
    }
}

void CTabButton::setTextField()
{
    QFont font = _textField->font();
    font.setPixelSize(13);
    _textField->setFont(font);
    _textField->setAutoFillBackground(false);
    _textField->setFrameShape(QFrame::NoFrame);
    _textField->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = _textField->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    // Alpha 140 of 255 is about 0.55, which matches the opacity paintEvent gives the face of a
    // disabled tab.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(255, 255, 255, 140));
    _textField->setPalette(palette);
    _textField->setText(_titleName);
    // The label's width is the text's width only after this; getTextFieldWidth relies on it, and
    // so does the centring.
    _textField->adjustSize();
    placeTextField();
}

qreal CTabButton::getTextFieldWidth() const
{
    return _textField->width();
}

void CTabButton::setTagImage()
{
    switch (_buttonStateFlag) {
    case kCurrentFace: m_image = _enableImage; break;
    case kChoosableFace: m_image = _backImage; break;
    case kFocusFace: m_image = _focusImage; break;
    case kPushedFace: m_image = _pushImage; break;
    default: break;
    }
}

void CTabButton::performClick()
{
    if (m_action)
        m_action(this);
}

void CTabButton::placeTextField()
{
    // A label 60 wide in a tab 82 wide starts at 11, leaving 11 on either side.
    _textField->move(int((width() - _textField->width()) / 2), height() - kTitleBottom - _textField->height());
}

void CTabButton::paintEvent(QPaintEvent*)
{
    // Choosing the picture here means that a state change needs nothing more than a repaint to
    // show.
    setTagImage();
    QPainter painter(this);
    // A press shows the pushed picture without touching the state, so the former face returns on
    // release.
    const QImage& face = m_pressed && !_pushImage.isNull() ? _pushImage : m_image;
    if (!isEnabled())
        painter.setOpacity(0.55);
    // The picture keeps its own size and stands on the tab's bottom edge.
    if (!face.isNull())
        painter.drawImage(QPointF(0, height() - face.height()), face);
}

void CTabButton::mousePressEvent(QMouseEvent* event)
{
    // The current tab ignores presses altogether.
    if (_isSelected || event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    update();
}

void CTabButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after an accepted press; one outside the tab ends the press without
    // running the action.
    if (!m_pressed)
        return;
    m_pressed = false;
    update();
    if (rect().contains(event->position().toPoint()))
        performClick();
}

void CTabButton::resizeEvent(QResizeEvent* event)
{
    placeTextField();
    CTaggedView::resizeEvent(event);
}
