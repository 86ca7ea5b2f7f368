#include "CQLTItemView.h"

#include "CImageView.h"
#include "model/CQLTImage.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>

namespace {

const QColor kCardGrey = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
const QColor kEdgeGrey = QColor::fromRgbF(0.4f, 0.4f, 0.4f);
const QColor kShadeGrey = QColor::fromRgbF(0x8888 / 65535.0f, 0x8888 / 65535.0f, 0x8888 / 65535.0f);

}  // namespace

CQLTItemView::CQLTItemView(QWidget* parent) : QWidget(parent)
{
    _imageView = new CImageView(this);
    _textField = new QLabel(this);
    _textField->setTextFormat(Qt::PlainText);
    _textField->setAlignment(Qt::AlignCenter);
    _textField->setAutoFillBackground(true);
    QPalette palette = _textField->palette();
    palette.setColor(QPalette::Window, kCardGrey);
    palette.setColor(QPalette::WindowText, Qt::black);
    _textField->setPalette(palette);
    // The name is a label of the card: clicks on it go to the card.
    _textField->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CQLTItemView::setQLTImage(CQLTImage* image)
{
    _qltImage = image;
    if (!image)
        return;
    _imageView->setImage(QImage());
    const float angle = image->getRotateAngle();
    _imageView->setImage(angle != 0 ? image->createRotatedMiddleImageNS(angle) : image->getMiddleImageNS());
    m_fileName = image->getFilePath().isEmpty() ? QString() : QFileInfo(image->getFilePath()).fileName();
    updateTitle();
}

void CQLTItemView::updateTitle()
{
    if (m_fileName.isEmpty())
        return;
    const int room = std::max(0, _textField->width() - 4);
    const QFontMetrics metrics = _textField->fontMetrics();
    // Photos of one set differ at the end of their names: a card too narrow for the whole name
    // drops the extension first, then the beginning, so that "…7355" and "…7356" stay apart.
    if (metrics.horizontalAdvance(m_fileName) <= room) {
        _textField->setText(m_fileName);
        return;
    }
    const QString base = QFileInfo(m_fileName).completeBaseName();
    _textField->setText(metrics.elidedText(base.isEmpty() ? m_fileName : base, Qt::ElideLeft, room));
}

int CQLTItemView::pictureSide(int zoomRate) const
{
    return zoomRate * _coefficient.numerator / 100;
}

QSize CQLTItemView::getFrameSize(int zoomRate) const
{
    const int side = pictureSide(zoomRate);
    return QSize(side + 32, side + 48);
}

void CQLTItemView::layoutCard()
{
    const int side = pictureSide(_zoomRate);
    const QSize card = getFrameSize(_zoomRate);
    resize(card);
    QSizeF picture(0, 0);
    if (_qltImage && _coefficient.denominator > 0) {
        const QSizeF size = _qltImage->getOriginalRotateImageSize();
        picture = QSizeF(float(side) * float(size.width()) / float(_coefficient.denominator),
                         float(side) * float(size.height()) / float(_coefficient.denominator));
    }
    // Centred in the picture square, which starts 16 from the left and 16 from the top; the name
    // runs along the bottom.
    const double x = (card.width() - picture.width()) * 0.5;
    const double y = 16 + (side - picture.height()) * 0.5;
    _imageView->setGeometry(QRectF(x, y, picture.width(), picture.height()).toRect());
    _textField->setGeometry(16, card.height() - 26, side, 22);
    updateTitle();
    QWidget::update();
}

void CQLTItemView::update()
{
    layoutCard();
}

void CQLTItemView::drawCard(QPainter& painter) const
{
    const int w = width(), h = height();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect(), kCardGrey);
    painter.setPen(QPen(kEdgeGrey, 1));
    painter.drawRect(0, 0, w - 1, h - 1);
    // A raised bevel: light along the left and top edges, shaded along the right and bottom.
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(1, h - 2, 1, 1);
    painter.drawLine(1, 1, w - 2, 1);
    painter.setPen(QPen(kShadeGrey, 1));
    painter.drawLine(w - 2, 1, w - 2, h - 2);
    painter.drawLine(w - 2, h - 2, 1, h - 2);
}

void CQLTItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawCard(painter);
}
