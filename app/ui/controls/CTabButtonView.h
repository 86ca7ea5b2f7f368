// The strip above the phase area that hosts the three phase tabs: it sizes and places them,
// draws its own background and composes the tab faces from nine-slice source pictures.
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

class CToolBarTabViewCntr;

class CTabButtonView : public QWidget {
public:
    // Kinds of face for tabButtonDrawing.
    enum FaceKind { kEnableFace = 5, kEnableLeftFace = 6, kFocusFace = 7, kPushedFace = 8, kBackFace = 9 };

    explicit CTabButtonView(QWidget* parent = nullptr);

    CToolBarTabViewCntr* mToolBarTabViewCntr = nullptr;

    void setTabBtnBackImage(const QImage& image) { mTabBtnBackImage = image; update(); }
    void setTabHilightImage(const QImage& image) { mTabHilightImage = image; }
    void setTabBtnPushedImage(const QImage& image) { mTabBtnPushedImage = image; }
    void setTabBtnFocusImage(const QImage& image) { mTabBtnFocusImage = image; }
    void setTabBtnEnableImage(const QImage& image) { mTabBtnEnableImage = image; }
    void setTabBtnEnable_LeftImage(const QImage& image) { mTabBtnEnable_LeftImage = image; }

    // Each tab is its title's width + 22 points wide and as high as "tab_back".
    void setTabButton(qreal width0, qreal width1, qreal width2);
    QSizeF getTabButtonSize(int index) const;
    void setTabButtonOrigin(const QPointF& p0, const QPointF& p1, const QPointF& p2);
    // The tabs side by side with one-point gaps; the strip directly above the phase area. Both
    // rectangles are y-up, in the strip and in the window's content.
    void setTabButtonViewRect(const QRectF& phaseArea);
    QRectF stripFrame() const { return m_stripFrame; }
    QRectF tabButtonRect(int index) const;
    QSizeF getTabButtonImageSize() const;

    // Draws one face of the given kind over rectangle r of the target: the source's left four
    // ninths, its fifth ninth stretched across the middle, and its right four ninths. Kinds other
    // than 5 to 9, or a missing source, draw nothing.
    QImage& tabButtonDrawing(const QRectF& r, QImage& target, int kind) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage* sourceForKind(int kind) const;

    QImage mTabBtnBackImage, mTabHilightImage, mTabBtnPushedImage, mTabBtnFocusImage, mTabBtnEnableImage,
        mTabBtnEnable_LeftImage;
    QRectF mTabBtnSelectPos, mTabBtnStitch, mTabBtnSave;
    QRectF m_stripFrame;
};
