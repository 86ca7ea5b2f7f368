// The one object that knows the three phases' scroll views and document views: it gives the
// scroll views their common frame and scrolls the current document to its resting place.
#pragma once

#include <QObject>
#include <QRectF>

class CImgScrollView;
class QWidget;

class CImgListCtrl : public QObject {
public:
    CImgListCtrl();
    ~CImgListCtrl() override;
    static CImgListCtrl* GetCurrent();

    // Outlets.
    QWidget* mSelectImgView = nullptr;
    QWidget* mStitchImgView = nullptr;
    QWidget* mSaveImgView = nullptr;
    CImgScrollView* mSelectImgScrollView = nullptr;
    CImgScrollView* mStitchImgScrollView = nullptr;
    CImgScrollView* mSaveImgScrollView = nullptr;

    QWidget* getImageView() const;
    CImgScrollView* getImgScrollView() const;
    // r is the phase area (y-up in the window's content); each scroll view fills it below the
    // strip of the base picture, inside its page, which covers the same area.
    void setScrollViewRect(const QRectF& r);
    void scrollToCenter();
    void adjustScrollPosition();
    void adjustSaveViewScrollPosition();

private:
    void scrollTo(const QPointF& p);
};
