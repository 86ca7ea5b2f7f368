// The save phase's document view: the merged panorama's card, centred with a margin of at least
// 12 points in the phase's scroll view.
#pragma once

#include <QWidget>

class CQLTSaveItemView;

class CImgViewSave : public QWidget {
public:
    explicit CImgViewSave(QWidget* parent = nullptr);
    ~CImgViewSave() override;

    void initializeView();
    void setupItems();
    void setZoomRate(int zoom);
    int zoomRate() const { return _zoomRate; }
    void relocateItems();
    void showHide(bool shown);
    void deleteTrackingRect();
    CQLTSaveItemView* saveItemView() const { return _saveView; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    // The visible area changed: the card is centred again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize visibleSize() const;

    int _zoomRate = 0;
    CQLTSaveItemView* _saveView = nullptr;  // owned, as a child
};
