// The phase pages, one per phase, under the tab strip. Its base picture runs along its top edge;
// the toolbar of each page sits on it.
#pragma once

#include <QImage>
#include <QStackedWidget>

class CToolBarTabView : public QStackedWidget {
public:
    explicit CToolBarTabView(QWidget* parent = nullptr) : QStackedWidget(parent) {}

    void setTabBaseImage(const QImage& image) { mBaseImage = image; update(); }
    const QImage& tabBaseImage() const { return mBaseImage; }
    void selectTabViewItemAtIndex(int index) { setCurrentIndex(index); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage mBaseImage;
};
