/*
 * Shows a fixed title above a wrapped description inside a scroll area that never shows its bars.
 * Each label is made when its text is first set, then placed and filled, and a resize places both
 * again. The title belongs to the scroll view itself while the description lies in the document
 * widget, so the two are positioned separately.
 */
#include "CQLTGuidanceScrollView.h"

#include <QLabel>
#include <QScrollBar>
#include <QStyle>

namespace {

QColor GuidanceBlue()
{
    return QColor::fromRgbF(0, 0, 0.4f, 1);
}

void MakeStatic(QLabel* field)
{
    field->setTextInteractionFlags(Qt::NoTextInteraction);
    field->setFrameShape(QFrame::NoFrame);
    field->setAutoFillBackground(false);
    // The palette is changed as a copy and set back, so its other colours stay as they were.
    QPalette palette = field->palette();
    palette.setColor(QPalette::WindowText, GuidanceBlue());
    field->setPalette(palette);
}

}  // namespace

CQLTGuidanceScrollView::CQLTGuidanceScrollView(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::StyledPanel);
    // The document's size is left to resizeDescriptionField, which sets it to the viewport's.
    setWidgetResizable(false);
    // The pages are written to fit the pane, whose frame the fields are laid out in.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* document = new QWidget;
    document->setAutoFillBackground(false);
    setWidget(document);
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, QColor(0xf4, 0xf6, 0xfa));
    viewport()->setPalette(palette);
}

// Each call makes a new label, so setGuidanceTitle calls this only while there is none.
void CQLTGuidanceScrollView::setupGuidanceTitleFiled()
{
    _textField_Title = new QLabel(this);
    MakeStatic(_textField_Title);
    QFont font = _textField_Title->font();
    font.setBold(true);
    font.setPixelSize(14);
    _textField_Title->setFont(font);
    setTitleTextColor();
    // A child added to a parent already on screen stays hidden until it is shown.
    _textField_Title->show();
}

void CQLTGuidanceScrollView::setTitleTextColor()
{
    if (!_textField_Title)
        return;
    QPalette palette = _textField_Title->palette();
    palette.setColor(QPalette::WindowText, GuidanceBlue());
    _textField_Title->setPalette(palette);
}

void CQLTGuidanceScrollView::resizeTitleFiled()
{
    if (!_textField_Title)
        return;
    // Room for a scroll bar is left free at the right even though the bars are off. With a width
    // of 300 and a bar of 16, the title is 280 wide.
    const int scroller = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    _textField_Title->setGeometry(4, 4, width() - scroller - 4, 20);
    // The title shares its parent with the viewport and is raised so that the viewport cannot
    // cover it.
    _textField_Title->raise();
}

void CQLTGuidanceScrollView::setupDescriptionField()
{
    _textFieldDescription = new QLabel(widget());
    MakeStatic(_textFieldDescription);
    _textFieldDescription->setWordWrap(true);
    _textFieldDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = _textFieldDescription->font();
    font.setPixelSize(12);
    _textFieldDescription->setFont(font);
    _textFieldDescription->show();
}

void CQLTGuidanceScrollView::resizeDescriptionField()
{
    widget()->resize(viewport()->size());
    // The top at 24 is where the title ends, 4 + 20. A view of 300 by 200 gives a field of 245 by
    // 175, leaving 15 free at the right.
    if (_textFieldDescription)
        _textFieldDescription->setGeometry(40, 24, width() - 55, height() - 25);
}

void CQLTGuidanceScrollView::setGuidanceTitle(const QString& title)
{
    if (!_textField_Title)
        setupGuidanceTitleFiled();
    resizeTitleFiled();
    _textField_Title->setText(title);
}

void CQLTGuidanceScrollView::setGuidanceDescription(const QString& description)
{
    if (!_textFieldDescription)
        setupDescriptionField();
    resizeDescriptionField();
    _textFieldDescription->setText(description);
    _textFieldDescription->update();
}

void CQLTGuidanceScrollView::resizeEvent(QResizeEvent* event)
{
    // The base class handles the new size first, and then the labels are placed. Both helpers cope
    // with a label not yet made, so a resize may come before any text.
    QScrollArea::resizeEvent(event);
    resizeTitleFiled();
    resizeDescriptionField();
}
