/*
 * Drives the arrange phase: it opens photos, sets the merge direction, and reverses, rotates,
 * clears and selects cards. Commands that change the arrangement first call askResetStitching and
 * do their work only if it returns true. The model holds the photos and the direction, the view
 * holds the cards, and the ticked item of the direction menu records the direction in force.
 * Directions count from 0 in the model and from 1 in the menu, so code going from one to the other
 * adds or subtracts 1. Most commands end in setImagePosition or updateView, which bring button,
 * view and scroll position back in line with the model.
 */
#include "CQLSelectPositionCntr.h"

#include "CImgScrollView.h"
#include "CImgViewSelectPos.h"
#include "PhotoLoading.h"
#include "ResetGuard.h"
#include "common/PostNotification.h"
#include "controls/CQLTToolBarView.h"
#include "controls/CToolBarButton.h"
#include "controls/CToolBarHelpButton.h"
#include "controls/CToolBarPopUpButton.h"
#include "model/CQLTImageModel.h"
#include "ui/NotificationNames.h"
#include "ui/PanelService.h"
#include "ui/Pictures.h"
#include "ui/StringsTable.h"

#include <QAction>
#include <QMenu>

namespace {

// The toolbar tags; the main window controller picks the default button by them.
enum ArrangeTags { kOpenTag = 1001, kPositionTag = 1002, kTurnOverTag, kClearTag, kRotateTag, kBigTag, kSmallTag, kHelpTag };

// Indexed by the model's direction: 0 is the row, 1 the column, 2 the tile and 3 the 360 degree
// form.
const char* const kDirectionPictures[4] = {"Horizon", "Vertical", "Tile", "360"};
// The order is fixed by setImagePosition, which takes faces 0 to 3 as enabled, disabled, pushed
// and focused.
const char* const kFaceSuffixes[4] = {"_Enable", "_Disable", "_Pushed", "_Focus"};

// Null when there is no current model, so callers check it before use. It is fetched anew on each
// call and not kept.
CQLTImageModel* Model()
{
    return CQLTImageModel::GetCurrent();
}

}  // namespace

// Builds the view, the buttons and empty menus. The menu items, captions and faces come later from
// toolbarSetup, which also connects the menus to their buttons.
CQLSelectPositionCntr::CQLSelectPositionCntr()
{
    _selectView = new CImgViewSelectPos;
    buildPage(_selectView);
    _scrollView = scrollView();
    mBtnOpen = new CToolBarButton;
    mBtnImagePosition = new CToolBarPopUpButton;
    mBtnTurnOver = new CToolBarButton;
    mBtnClear = new CToolBarPopUpButton;
    mBtnRotate = new CToolBarPopUpButton;
    mBtnBig = new CToolBarButton;
    mBtnSmall = new CToolBarButton;
    mBtnHelp = new CToolBarHelpButton;
    const std::pair<CTaggedView*, int> buttons[] = {{mBtnOpen, kOpenTag},     {mBtnImagePosition, kPositionTag},
                                                    {mBtnTurnOver, kTurnOverTag}, {mBtnClear, kClearTag},
                                                    {mBtnRotate, kRotateTag}, {mBtnBig, kBigTag},
                                                    {mBtnSmall, kSmallTag}};
    // The array order is the order on the toolbar, since placeButton hands out the next free slot
    // on each call.
    for (const auto& [button, tag] : buttons) {
        button->setTag(tag);
        placeButton(button);
    }
    mBtnHelp->setTag(kHelpTag);
    placeButton(mBtnHelp);
    toolBarView()->anchorToRightEnd(mBtnHelp, 8);

    mMenuImagePosition = new QMenu;
    // This hidden item takes index 0, so a menu position from 1 to 4 is also the index of its
    // action. The loops over the direction items start at 1 for the same reason.
    mMenuImagePosition->addAction(QString())->setVisible(false);  // the pull-down's own title item
    mMenuClear = new QMenu;
    mMenuRotate = new QMenu;

    mBtnOpen->setAction([this] { clickFileOpen(); });
    mBtnTurnOver->setAction([this] { clickReverseItem(); });
    mBtnBig->setAction([this] { clickZoomUp(); });
    mBtnSmall->setAction([this] { clickZoomDown(); });
    mBtnHelp->setAction([this] { clickHelp(); });
}

// The menus were created without a parent widget, so they are deleted here. The submenus for left
// and right belong to mMenuRotate and go with it.
CQLSelectPositionCntr::~CQLSelectPositionCntr()
{
    delete mMenuImagePosition;
    delete mMenuClear;
    delete mMenuRotate;
}

// The tag is stored as the action's data, where validateMenuItem reads it. With an empty action
// nothing is connected, and the caller connects the item itself, as toolbarSetup does for the
// directions.
QAction* CQLSelectPositionCntr::addMenuItem(QMenu* menu, const char* key, int tag, std::function<void()> action)
{
    QAction* item = menu->addAction(platform::LocalizedString(key));
    item->setData(tag);
    if (action)
        connect(item, &QAction::triggered, this, std::move(action));
    return item;
}

// Fills the menus and applies the first direction. Each call adds the items again, so it is meant
// for one call per controller.
void CQLSelectPositionCntr::toolbarSetup()
{
    mBtnOpen->setFacesFromPictureBase("Open");
    mBtnOpen->setTitle("FileOpen");
    mBtnImagePosition->setTitleName_No(0);
    mBtnTurnOver->setFacesFromPictureBase("Reverse");
    mBtnTurnOver->setTitle("TurnOver");
    mBtnClear->setFacesFromPictureBase("Clear");
    mBtnClear->setTitleName_No(1);
    mBtnRotate->setFacesFromPictureBase("Rotate");
    mBtnRotate->setTitleName_No(2);
    mBtnBig->setFacesFromPictureBase("Zoom-in");
    mBtnBig->setTitle("Big");
    mBtnSmall->setFacesFromPictureBase("Zoom-out");
    mBtnSmall->setTitle("Small");
    mBtnHelp->setPhaseFaces();

    const char* directionKeys[] = {"#MergeDirPopupMenu_Horizontal", "#MergeDirPopupMenu_Vertical",
                                   "#MergeDirPopupMenu_Matrix", "#MergeDirPopupMenu_360Degrees"};
    const char* menuPictures[] = {"horizon", "Vertical", "Tile", "360"};
    for (int position = 1; position <= 4; ++position) {
        QAction* item = addMenuItem(mMenuImagePosition, directionKeys[position - 1], position, {});
        item->setIcon(QIcon(QPixmap::fromImage(platform::ImageNamed(menuPictures[position - 1]))));
        item->setCheckable(true);
        // The toolkit ticks a checkable item before its trigger arrives; the tick stands for the
        // direction applied, so it goes back to what the user saw before the choice is applied.
        connect(item, &QAction::triggered, this, [this, item, position] {
            item->setChecked(!item->isChecked());
            changeImagePos(position);
        });
    }
    addMenuItem(mMenuClear, "#ClearPopupMenu_ClearAll", 10, [this] { clearAllItems(); });
    addMenuItem(mMenuClear, "#ClearPopupMenu_ClearSelectedImageS", 11, [this] { clearSelectedItems(); });
    QMenu* left = mMenuRotate->addMenu(platform::LocalizedString("#RotatePopupMenu_Rotate90DegreesCounterclockwise"));
    addMenuItem(left, "#RotateLPopupSubmenu_RotateAll", 1, [this] { clickRotateImage(1); });
    addMenuItem(left, "#RotateLPopupSubmenu_RotateSelectedImageS", 2, [this] { clickRotateImage(2); });
    QMenu* right = mMenuRotate->addMenu(platform::LocalizedString("#RotatePopupMenu_Rotate90DegreesClockwise"));
    addMenuItem(right, "#RotateRPopupSubmenu_RotateAll", 3, [this] { clickRotateImage(3); });
    addMenuItem(right, "#RotateRPopupSubmenu_RotateSelectedImageS", 4, [this] { clickRotateImage(4); });
    // The items are checked each time a menu opens, because the selection may have changed since.
    // mMenuRotate itself is not in the list: it holds just the two submenus.
    for (QMenu* menu : {mMenuClear, left, right}) {
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            for (QAction* item : menu->actions())
                item->setEnabled(validateMenuItem(item));
        });
    }
    mBtnImagePosition->menuSetup(mMenuImagePosition);
    mBtnClear->menuSetup(mMenuClear);
    mBtnRotate->menuSetup(mMenuRotate);

    // The faces must be loaded before changeImagePos, which copies them to the button. No
    // direction is ticked yet, so position 1 is applied in full and not skipped as already in
    // force.
    setupPositionButtonImage();
    changeImagePos(1);
}

// Loads 16 pictures, four faces for each direction, so that a change of direction only copies
// images. Entry [2][2], for example, is Tile_Pushed.
void CQLSelectPositionCntr::setupPositionButtonImage()
{
    for (int direction = 0; direction < 4; ++direction) {
        for (int face = 0; face < 4; ++face) {
            const QString name = QString(kDirectionPictures[direction]) + kFaceSuffixes[face];
            m_directionFaces[direction][face] = mBtnImagePosition->compositeIconImageNamed(name);
        }
    }
}

bool CQLSelectPositionCntr::askResetStitching()
{
    return AskResetStitching();
}

// _selectPosition is the direction asked for, which the user may still decline. appliedPosition
// tells which one is in force.
void CQLSelectPositionCntr::changeImagePos(int tag)
{
    _selectPosition = tag;
    setImagePosition();
}

// Reads the tick in the menu, which setImagePosition moves only after the reset question is
// passed. The result is 0 while nothing is ticked, as before the first direction is applied.
int CQLSelectPositionCntr::appliedPosition() const
{
    const QList<QAction*> items = mMenuImagePosition->actions();
    for (int position = 1; position < items.size(); ++position)
        if (items[position]->isChecked())
            return position;
    return 0;
}

// Applies _selectPosition to the menu, the model, the button, the view and the scroll position, in
// that order. It runs askResetStitching itself, also for callers that have already done so.
void CQLSelectPositionCntr::setImagePosition()
{
    // The question comes first, also when the direction chosen is already in force.
    if (!askResetStitching()) {
        _change = false;
        return;
    }
    const QList<QAction*> items = mMenuImagePosition->actions();
    // The direction is in force already: model and view are left alone, and _change keeps its
    // value.
    if (_selectPosition >= 1 && _selectPosition < items.size() && items[_selectPosition]->isChecked())
        return;
    for (int position = 1; position < items.size(); ++position)
        items[position]->setChecked(position == _selectPosition);
    // Position 3 becomes direction 2, the tile, and takes the faces of row 2. A position outside 1
    // to 4 falls back to direction 0, ticks no direction and leaves the button's faces as they
    // are.
    const bool known = _selectPosition >= 1 && _selectPosition <= 4;
    const int direction = known ? _selectPosition - 1 : 0;
    if (Model())
        Model()->setMergeDir(direction);
    if (known) {
        const QImage* faces = m_directionFaces[direction];
        mBtnImagePosition->setEnableImage(faces[0]);
        mBtnImagePosition->setDisableImage(faces[1]);
        mBtnImagePosition->setPushedImage(faces[2]);
        mBtnImagePosition->setFocusImage(faces[3]);
        _enablePositionImage = faces[0];
        _focusPositionImage = faces[3];
    }
    mBtnImagePosition->setTitleName_No(0);
    // The view takes its new form first, because the scroll position is worked out from the view's
    // size.
    setMergeDirection(direction);
    setPositionOfScrollbar(direction);
    mBtnImagePosition->update();
    _change = true;
}

// Passes true for relocate, as the direction has just changed. updateView and updateImageList pass
// false when they apply the form again.
void CQLSelectPositionCntr::setMergeDirection(int direction)
{
    _selectView->setForm(direction, true);
}

// A view of 1000 by 600 in a viewport of 600 by 400 gives cx 200 and cy 100. A row or 360 degree
// form then starts at its left end, at (0, 100), and a column at its top, at (200, 1). The tile
// asks the view for its resting point.
void CQLSelectPositionCntr::setPositionOfScrollbar(int direction)
{
    // The scroll ranges are the document's size less what the scroll view shows, so the middle of
    // each range centres the document.
    const QSize frame = _selectView->size();
    const QSize shown = _scrollView->viewport()->size();
    const double cx = (frame.width() - shown.width()) * 0.5;
    const double cy = (frame.height() - shown.height()) * 0.5;
    switch (direction) {
    case 0:
    case 3:
        _scrollView->scrollPoint(QPointF(0, cy));
        break;
    case 1:
        _scrollView->scrollPoint(QPointF(cx, 1));
        break;
    case 2:
        _scrollView->scrollPoint(_selectView->gridRestingPoint(shown));
        break;
    default:
        break;
    }
}

// The model's middle width over its longest image length, the factor given to every card. The
// width is cut to a whole number; without a model the fraction keeps its default value.
qlt_SFraction CQLSelectPositionCntr::coefficient() const
{
    qlt_SFraction fraction;
    if (Model()) {
        fraction.numerator = int(Model()->getMiddleSize().width());
        fraction.denominator = Model()->getMaxImageLength();
    }
    return fraction;
}

// Brings the cards in line with the zoom and the model. Zoom and coefficient go first and the
// scroll position last, since it depends on the size of the view. Without a model there is no form
// to apply.
void CQLSelectPositionCntr::updateView()
{
    _selectView->setZoomRateAll(getZoomRate());
    _selectView->setCoefficientAll(coefficient());
    if (Model()) {
        _selectView->setForm(Model()->getMergeDir(), false);
        setPositionOfScrollbar(Model()->getMergeDir());
    }
    _selectView->update();
}

// Photos that are already open are hidden from the panel as well, so they cannot be picked a
// second time there.
bool CQLSelectPositionCntr::panelShouldShowFilename(const QString& path) const
{
    return Model() && Model()->checkFileType(path) && !Model()->isFileOpened(path);
}

void CQLSelectPositionCntr::clickFileOpen()
{
    platform::OpenPanelRequest request;
    request.allowsMultipleSelection = true;
    // The photo types go by extension or by HFS type code, which a name filter cannot tell; the
    // model's type check decides which files the panel shows.
    request.shouldShowFilename = [this](const QString& path) { return panelShouldShowFilename(path); };
    // Offered first, the photo types by their extensions; "All files" adds the photos known by
    // their type code alone.
    request.extensions = {"jpg", "jpeg", "tif", "tiff", "bmp", "pict", "pct"};
    request.extensionsDescription = platform::LocalizedString("#OpenPanel_PhotosFilter");
    request.allFilesDescription = platform::LocalizedString("#OpenPanel_AllFilesFilter");
    const auto paths = platform::PanelService::shared().runOpenPanel(request);
    // The order of the tests matters: the reset question comes up only after files were chosen, so
    // leaving the panel does not touch the stitching.
    if (paths && !paths->isEmpty() && askResetStitching() && Model()) {
        LoadPhotosWithProgress(*paths, {.deferAlerts = false, .skipNonFiles = false});
        PostNotification(platform::notify::kUpdateImageList, this);
        Model()->try_relocate_by_stitch_assist_mode();
        // Read back after the stitch assist step, so that the toolbar follows whatever direction
        // the model holds by then. A model direction of 1 becomes menu position 2.
        _selectPosition = Model()->getMergeDir() + 1;
        setImagePosition();
        PostNotification(platform::notify::kShowGuidance, this);
        Model()->check_enable_to_stitch(true);
    }
    // Runs on every path, also when nothing was opened.
    controlPanelUpDate();
}

// The model reverses the order of the photos, and updateView then has the view take its form again
// from the model.
void CQLSelectPositionCntr::clickReverseItem()
{
    if (!askResetStitching() || !Model())
        return;
    Model()->reverseItem();
    updateView();
}

void CQLSelectPositionCntr::clearAllItems()
{
    if (askResetStitching()) {
        // Clearing everything also returns the direction to position 1, the row.
        _selectPosition = 1;
        setImagePosition();
        _selectView->deleteAllItems();
        // Comes after the deletion, because the buttons are enabled by the number of photos left.
        controlPanelUpDate();
        _selectView->repaint();
    }
    if (Model())
        Model()->try_relocate_by_stitch_assist_mode();
    PostNotification(platform::notify::kUpdateStitchList, this);
    PostNotification(platform::notify::kSetSaveImage, this);
    PostNotification(platform::notify::kShowGuidance, this);
}

// Removes the selected cards and then follows the model's direction, or returns to the row if no
// photo is left.
void CQLSelectPositionCntr::clearSelectedItems()
{
    if (!askResetStitching() || !Model())
        return;
    _selectView->deleteSelectedItems();
    controlPanelUpDate();
    _selectView->repaint();
    Model()->try_relocate_by_stitch_assist_mode();
    // Counted after the deletion. With photos left in direction 2 the position becomes 3; with
    // none left it becomes 1.
    const bool remain = Model()->getImgaeCount() > 0;
    _selectPosition = remain ? Model()->getMergeDir() + 1 : 1;
    if (remain)
        mBtnClear->cell()->changeButtonState(0);
    setImagePosition();
    PostNotification(platform::notify::kUpdateStitchList, this);
    PostNotification(platform::notify::kSetSaveImage, this);
    PostNotification(platform::notify::kShowGuidance, this);
}

// The tags pair up: 1 and 3 turn all photos, 2 and 4 only the selected ones. Tag 4, for example,
// gives 270 degrees for the selection.
void CQLSelectPositionCntr::clickRotateImage(int tag)
{
    if (!askResetStitching() || !Model())
        return;
    // Counterclockwise quarter turns; 270 is the clockwise one.
    struct Turn { float angle; bool all; };
    Turn turn{0, true};
    switch (tag) {
    case 1: turn = {90, true}; break;
    case 2: turn = {90, false}; break;
    case 3: turn = {270, true}; break;
    case 4: turn = {270, false}; break;
    default: break;
    }
    _selectView->setRotateRate(turn.angle, turn.all);
    Model()->try_relocate_by_stitch_assist_mode();
    // The stitch assist step ran just before, so the direction is taken from the model again and
    // not assumed unchanged.
    _selectPosition = Model()->getMergeDir() + 1;
    setImagePosition();
}

// Needs no reset question, since a selection does not alter the arrangement. controlPanelUpDate
// and the status notification follow so that the rest of the window can react.
void CQLSelectPositionCntr::selectAllItems()
{
    _selectView->setSelectAll(true);
    controlPanelUpDate();
    _selectView->repaint();
    PostNotification(platform::notify::kUpdateStatus, this);
}

// Checked by the base class before it steps the zoom, so without photos the rate itself stays
// unchanged, not just the display.
bool CQLSelectPositionCntr::canZoom() const
{
    return Model() && Model()->getImgaeCount() > 0;
}

void CQLSelectPositionCntr::zoomChanged()
{
    controlPanelUpDate();
    updateView();
}

// Adds the missing cards and leaves existing ones alone, so repeated notifications make no
// duplicates: with three photos shown and two new ones, two cards are added. Photos gone from the
// model are not removed here; the delete commands do that through the view.
void CQLSelectPositionCntr::updateImageList(const platform::Notification& notification)
{
    CQLTImageModel* model = Model();
    if (!model)
        return;
    const QList<CQLTImage*> images = model->getSelectImageList();
    if (!images.isEmpty()) {
        // Computed once for the whole batch, so all new cards get the same scale.
        const qlt_SFraction fraction = coefficient();
        for (CQLTImage* image : images) {
            if (!_selectView->isExist(image))
                _selectView->addQLTItem(image, fraction, getZoomRate());
        }
        _selectView->setForm(model->getMergeDir(), false);
    }
    // The entry counts only if its value is the key's own name. The stitch assist layout comes
    // after setForm, so that it works on the complete set of cards.
    if (notification.userInfo.value(platform::notify::kRelocate).toString() == platform::notify::kRelocate)
        _selectView->relocateItemsForStitchAssistMode();
    setPositionOfScrollbar(model->getMergeDir());
    _selectView->update();
}

// For a direction changed in the model. If that direction is already ticked, setImagePosition
// stops before it touches the view.
void CQLSelectPositionCntr::updateMergeDir(const platform::Notification&)
{
    if (!Model())
        return;
    _selectPosition = Model()->getMergeDir() + 1;
    setImagePosition();
}

void CQLSelectPositionCntr::unSelectAllItems(const platform::Notification&)
{
    _selectView->setSelectAll(false);
    controlPanelUpDate();
    _selectView->repaint();
    PostNotification(platform::notify::kShowGuidance, this);
}

void CQLSelectPositionCntr::draggingStart(const platform::Notification& notification)
{
    _selectView->draggingItems(notification);
}

void CQLSelectPositionCntr::deleteTrackingRectAll()
{
    _selectView->deleteTrackingRectAll();
}

QSizeF CQLSelectPositionCntr::getImageSize() const
{
    return _selectView->getSelectedImageSize();
}

int CQLSelectPositionCntr::selectedItemCount() const
{
    return _selectView->selectedItemCount();
}

bool CQLSelectPositionCntr::getCurrentForcusItem() const
{
    return _selectView->getFocusImageFlag();
}

// Tags 2, 4 and 11 are the commands for selected photos and need a selection. Direction items 2
// and 4 carry the same numbers, but their menu is not connected to this check; connecting it would
// switch them off without a selection.
bool CQLSelectPositionCntr::validateMenuItem(QAction* item) const
{
    const int tag = item->data().toInt();
    if (tag == 2 || tag == 4 || tag == 11)
        return getCurrentForcusItem();
    return true;
}

// Turning over needs two photos, the other commands one, and Open none. With one photo at 25
// percent everything but Turn Over is enabled; at 200 percent zooming in is off too.
void CQLSelectPositionCntr::controlPanelUpDate()
{
    const int n = Model() ? Model()->getImgaeCount() : 0;
    const int z = getZoomRate();
    mBtnOpen->setEnabled(true);
    mBtnImagePosition->setEnabled(n >= 1);
    mBtnTurnOver->setEnabled(n >= 2);
    mBtnClear->setEnabled(n >= 1);
    mBtnRotate->setEnabled(n >= 1);
    mBtnBig->setEnabled(n >= 1 && z != 200);
    mBtnSmall->setEnabled(n >= 1 && z != 10);
}

// Help stays enabled. controlPanelUpDate restores the others according to the photos and the zoom.
void CQLSelectPositionCntr::setButtonDisable()
{
    for (QWidget* button : std::initializer_list<QWidget*>{mBtnOpen, mBtnImagePosition, mBtnTurnOver, mBtnClear,
                                                           mBtnRotate, mBtnBig, mBtnSmall})
        button->setEnabled(false);
}

// Pop-up buttons are a separate type from plain ones, hence the two loops.
void CQLSelectPositionCntr::setButtonTracking()
{
    for (CToolBarButton* button : {mBtnOpen, mBtnTurnOver, mBtnBig, mBtnSmall})
        button->setTrackingRect();
    for (CToolBarPopUpButton* button : {mBtnImagePosition, mBtnClear, mBtnRotate})
        button->setTrackingRect();
    mBtnHelp->setTrackingRect();
}

void CQLSelectPositionCntr::deleteButtonTracking()
{
    for (CToolBarButton* button : {mBtnOpen, mBtnTurnOver, mBtnBig, mBtnSmall})
        button->deleteButtonTrackingRect();
    // Pop-up buttons have a removal method with a name of its own, so they cannot join the loop
    // above.
    for (CToolBarPopUpButton* button : {mBtnImagePosition, mBtnClear, mBtnRotate})
        button->deletePopUpButtonTrackingRect();
    mBtnHelp->deleteButtonTrackingRect();
}

void CQLSelectPositionCntr::setHelpButtonTracking()
{
    mBtnHelp->setTrackingRect();
}

void CQLSelectPositionCntr::deleteHelpButtonTracking()
{
    mBtnHelp->deleteButtonTrackingRect();
}
