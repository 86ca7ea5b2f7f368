// The round help button of a toolbar: a plain toolbar button that reacts only where the pixels of
// its mask picture are not white.
#pragma once

#include "CToolBarButton.h"

#include <array>
#include <cstdint>

class CToolBarHelpButton : public CToolBarButton {
public:
    explicit CToolBarHelpButton(QWidget* parent = nullptr);

    // Row r, bit 31 - c: pixel (c, r) of the mask picture is not pure white. A missing picture,
    // one larger than 32 x 32 or one that is not plain 24-bit colour makes the whole square count.
    void makeMaskData(const QImage& mask);
    const std::array<uint32_t, 32>& maskData() const { return _maskData; }
    // The mask, the four faces and the caption every phase's toolbar gives its help button.
    void setPhaseFaces();
    // The 32 x 32 square is centred across the button with its top 4 points below the top.
    bool hitsMask(const QPointF& where) const;

    void mouseDown(const QPoint& where) override;
    void mouseEntered() override;
    void mouseExited() override;
    void mouseMoved(const QPoint& where);

    QSize sizeHint() const override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::array<uint32_t, 32> _maskData{};
};
