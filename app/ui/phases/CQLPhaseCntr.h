// What every phase controller answers to the main window controller and the menus. Each phase
// owns a page of the phase tab view: its toolbar on top of the page's base picture and the scroll
// view of its document view under it.
#pragma once

#include "ui/NotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <initializer_list>

class CImgScrollView;
class CQLTToolBarView;
class CToolBarButton;

// The zoom steps of the three phases, in percent; each phase starts at 25.
class CZoomSteps {
public:
    int rate() const { return kRates[m_index]; }
    bool stepUp();    // false at 200
    bool stepDown();  // false at 10
    int index() const { return m_index; }

private:
    static constexpr int kRates[] = {10, 25, 50, 100, 200, -1};
    int m_index = 1;
};

class CQLPhaseCntr : public QObject {
public:
    CQLPhaseCntr();
    ~CQLPhaseCntr() override;

    virtual void toolbarSetup() = 0;
    virtual void controlPanelUpDate() = 0;
    virtual void setButtonDisable() = 0;
    virtual void setButtonTracking() = 0;
    virtual void deleteButtonTracking() = 0;
    virtual void setHelpButtonTracking() = 0;
    virtual void deleteHelpButtonTracking() = 0;

    // The zoom of the phase's view, in percent; its zoom buttons and menu items step it.
    int getZoomRate() const { return m_zoom.rate(); }
    void clickZoomUp();
    void clickZoomDown();
    void clickHelp();

    QWidget* page() const { return m_page; }
    CQLTToolBarView* toolBarView() const { return m_toolBarView; }
    CImgScrollView* scrollView() const { return m_scrollView; }
    QWidget* documentView() const { return m_documentView; }
    // The window the phase shows in, the main window.
    QWidget* window() const;

protected:
    // Builds the page around the phase's document view (taken over by the page).
    void buildPage(QWidget* documentView);
    // Places a toolbar button at the next slot from the left.
    void placeButton(QWidget* button);

    struct PlacedButton {
        CToolBarButton* button;
        int tag;
        std::function<void()> action;
    };
    // Tags the buttons, places them from the left in this order and gives each its action.
    void placeButtons(std::initializer_list<PlacedButton> buttons);
    struct ButtonFaces {
        CToolBarButton* button;
        const char* pictureBase;  // of the four face pictures
        const char* title;        // the name key of the caption and the tooltip
    };
    static void setFaces(std::initializer_list<ButtonFaces> buttons);
    // Whether the view may zoom now.
    virtual bool canZoom() const { return true; }
    // Shows the view at the zoom just stepped to and updates the buttons.
    virtual void zoomChanged() = 0;

private:
    QPointer<QWidget> m_page;  // owned by the tab view once it shows there
    CQLTToolBarView* m_toolBarView = nullptr;
    CImgScrollView* m_scrollView = nullptr;
    QWidget* m_documentView = nullptr;
    int m_nextButtonX = 0;
    CZoomSteps m_zoom;
};
