/*
 * Builds the joint dialog's window in code and takes one joint through it. setParam picks the
 * photographs and restores a stored correction, so it comes before doDialog, which runs the window
 * modally until dialogOk or dialogCancel ends it. The mode is kept here and also in the image
 * model, where the photograph views read it to decide what a drag does. Whether OK can be pressed
 * is worked out again at each kCheckCanModify notification, which the dialog and the photograph
 * views post.
 */
#include "CQLTModifyDialogCtrl.h"

#include "ui/ModalRun.h"
#include "CQLTAnimationView.h"
#include "CQLTGuidanceView.h"
#include "CQLTModifyView.h"
#include "common/CQLTGuidanceScrollView.h"
#include "common/WindowCentering.h"
#include "dialogs/Help/HelpCntr.h"
#include "model/CQLTImage.h"
#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "ui/AlertService.h"
#include "ui/NotificationCenter.h"
#include "ui/NotificationNames.h"
#include "ui/StringsTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace {

// _guidanceHeight starts at the same 100, so the area shows until guidanceVisible says otherwise;
// change the two together.
constexpr int kGuidanceHeight = 100;
constexpr QSize kMinimumSize(800, 600);
constexpr QSize kAnimationSize(156, 92);

// The dialog's window: it lays itself out as it is resized, and Escape or its close box back out
// as Cancel does.
class ModifyWindow : public QDialog {
public:
    explicit ModifyWindow(QWidget* outer) : QDialog(outer) {}

    std::function<void()> onResize;
    std::function<void()> onCancel;

    // QDialog's own reject is not called, so Escape cannot end the dialog without dialogCancel,
    // which first puts the model's mode back and then calls done.
    void reject() override
    {
        if (onCancel)
            onCancel();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QDialog::resizeEvent(event);
        if (onResize)
            onResize();
    }
};

QPushButton* SmallButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFixedSize(28, 24);
    // An auto-default button would take the Return key from OK while it has the focus.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CQLTModifyDialogCtrl::CQLTModifyDialogCtrl()
{
    // Over the window it was opened from, which gets the keyboard back when the dialog ends.
    auto* window = new ModifyWindow(QApplication::activeWindow());
    _window = window;
    window->setModal(true);
    // The callback uses child views that are made further down, so the window gets its sizes only
    // at the end of the constructor, when they all exist.
    window->onResize = [this] {
        layoutWindow();
        updateSubGuidance();
    };
    window->onCancel = [this] { dialogCancel(); };

    _resizeView = new QWidget(window);
    _button_Mode_Image = new QRadioButton(_resizeView);
    _button_Mode_Point = new QRadioButton(_resizeView);
    // The two are kept apart from the usual group: the dialog itself keeps exactly one on.
    _button_Mode_Image->setAutoExclusive(false);
    _button_Mode_Point->setAutoExclusive(false);
    _button_AdjustImage = new QCheckBox(_resizeView);
    _button_REDUCE = SmallButton(QString::fromUtf8("\u2212"), _resizeView);
    _button_ZOOM = SmallButton("+", _resizeView);
    _button_Help = SmallButton("?", _resizeView);
    _button_CANCEL = new QPushButton(_resizeView);
    _button_OK = new QPushButton(_resizeView);
    _button_CANCEL->setAutoDefault(false);
    _button_OK->setDefault(true);

    _scrollView = new QScrollArea(_resizeView);
    // The view keeps its own size instead of being stretched to the viewport, so photographs
    // larger than the area can be scrolled. setWidget also takes over ownership of the view.
    _scrollView->setWidgetResizable(false);
    _scrollView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _scrollView->setBackgroundRole(QPalette::Base);
    _modifyView = new CQLTModifyView;
    _scrollView->setWidget(_modifyView);

    auto* modes = new QVBoxLayout;
    modes->setSpacing(4);
    auto* imageRow = new QHBoxLayout;
    imageRow->addWidget(_button_Mode_Image);
    imageRow->addSpacing(18);
    imageRow->addWidget(_button_AdjustImage);
    imageRow->addStretch(1);
    modes->addLayout(imageRow);
    modes->addWidget(_button_Mode_Point);
    auto* top = new QHBoxLayout;
    top->addLayout(modes, 1);
    top->addWidget(_button_REDUCE, 0, Qt::AlignBottom);
    top->addWidget(_button_ZOOM, 0, Qt::AlignBottom);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(_button_Help);
    bottom->addStretch(1);
    bottom->addWidget(_button_CANCEL);
    bottom->addWidget(_button_OK);
    auto* column = new QVBoxLayout(_resizeView);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    column->addLayout(top);
    column->addWidget(_scrollView, 1);
    column->addLayout(bottom);

    _guidanceView = new CQLTGuidanceView(window);
    _animationView = new CQLTAnimationView(_guidanceView);
    _guidanceScrollView = new CQLTGuidanceScrollView(_guidanceView);

    // clicked fires for the user's clicks but not for setChecked, so setupControl and switchMode
    // can set the buttons without starting another mode switch.
    QObject::connect(_button_OK, &QPushButton::clicked, this, [this] { dialogOk(); });
    QObject::connect(_button_CANCEL, &QPushButton::clicked, this, [this] { dialogCancel(); });
    QObject::connect(_button_Mode_Image, &QRadioButton::clicked, this, [this] { modeImage(); });
    QObject::connect(_button_Mode_Point, &QRadioButton::clicked, this, [this] { modePoint(); });
    QObject::connect(_button_AdjustImage, &QCheckBox::clicked, this, [this] { adjustImage(); });
    QObject::connect(_button_ZOOM, &QPushButton::clicked, this, [this] { zoomImage(); });
    QObject::connect(_button_REDUCE, &QPushButton::clicked, this, [this] { reduceImage(); });
    QObject::connect(_button_Help, &QPushButton::clicked, this, [this] { showHelp(); });

    awakeFromNib();
    window->setMinimumSize(kMinimumSize);
    // The maximum is never below the minimum: a screen with 1024 x 560 available gives a maximum
    // of 1024 x 600.
    if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        window->setMaximumSize(screen->availableGeometry().size().expandedTo(kMinimumSize));
    window->resize(kMinimumSize);
    layoutWindow();
    centerOnScreen(window);
}

CQLTModifyDialogCtrl::~CQLTModifyDialogCtrl()
{
    // If the opener was destroyed first, the window and its child views went with it. _window is
    // then null, but _animationView is a plain pointer that must not be touched. Otherwise
    // deleting the window deletes the child views too.
    if (_window) {
        _animationView->stopAnimation();
        delete _window.data();
    }
}

QWidget* CQLTModifyDialogCtrl::window() const
{
    return _window;
}

void CQLTModifyDialogCtrl::awakeFromNib()
{
    setupString();
}

void CQLTModifyDialogCtrl::setupString()
{
    using platform::LocalizedString;
    _window->setWindowTitle(LocalizedString("#ModifyDialog_AmendMergeResults"));
    _button_Mode_Image->setText(LocalizedString("#ModifyDialog_SpecifyOverlappingAreas"));
    _button_Mode_Point->setText(LocalizedString("#ModifyDialog_Specify2OrMoreCorrespondingAreas"));
    _button_AdjustImage->setText(LocalizedString("#ModifyDialog_AutoAdjustOverlap"));
    _button_OK->setText(LocalizedString("#ModifyDialog_OK"));
    _button_CANCEL->setText(LocalizedString("#ModifyDialog_Cancel"));
    _button_ZOOM->setToolTip(LocalizedString("#ToolTip_Enlarge"));
    _button_REDUCE->setToolTip(LocalizedString("#ToolTip_Reduce"));
    _button_Help->setToolTip(LocalizedString("#ToolTip_Help"));
}

// Splits the window between the photographs above and the guidance area below. At 800 x 600 with
// guidance shown, the photographs' part is 500 high and the guidance starts at y = 500. The
// animation then sits at (12, 4), and the text starts at x = 12 + 156 + 10 = 178 and is 800 - 178
// - 12 = 610 wide. With a guidance height of 0 the upper part gets everything.
void CQLTModifyDialogCtrl::layoutWindow()
{
    const int width = _window->width();
    const int height = _window->height();
    _resizeView->setGeometry(0, 0, width, height - _guidanceHeight);
    _guidanceView->setGeometry(0, height - _guidanceHeight, width, _guidanceHeight);
    _guidanceView->setVisible(_guidanceHeight > 0);
    const int margin = (kGuidanceHeight - kAnimationSize.height()) / 2;
    _animationView->setGeometry(QRect(QPoint(12, margin), kAnimationSize));
    const int textLeft = 12 + kAnimationSize.width() + 10;
    _guidanceScrollView->setGeometry(textLeft, margin, width - textLeft - 12, kGuidanceHeight - 2 * margin);
}

// Setting up a joint.

void CQLTModifyDialogCtrl::setParam(const qlt_SJointInfo& joint)
{
    _param = joint;
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    const QList<CQLTImage*> photos = model ? model->getModifyImageList() : QList<CQLTImage*>();
    // A descriptor naming photographs the model does not have shows an empty joint that cannot
    // be sent, rather than reading past the list.
    auto photo = [&](int index) { return index >= 1 && index <= photos.size() ? photos[index - 1] : nullptr; };
    _item1 = photo(joint.firstIndex);
    _item2 = photo(joint.secondIndex);
    const CQLTStitch* bridge = CQLTStitch::GetCurrent();
    // Only a stitch in force lays the photographs out; an ended one's record is stale.
    const int perRow = bridge && bridge->isInitialized() ? bridge->getMergeImage().horNoOfImg : 0;
    // The joint is vertical when its photographs lie in different rows. With 3 per row,
    // photographs 1 and 4 give rows 0 and 1, so vertical; 1 and 2 are both in row 0, so
    // horizontal. Without a stitch in force, perRow is 0 and the joint counts as horizontal.
    _vertical = perRow > 0 && (joint.firstIndex - 1) / perRow != (joint.secondIndex - 1) / perRow;
    // The window is sized from what surrounds the photographs, so that must be laid out first.
    layoutWindow();
    _resizeView->layout()->activate();
    _modifyView->setModifyImage(_item1, _item2, _vertical);
    setupControl();
    // Removed before it is added, so that a second setParam does not leave the dialog registered
    // twice.
    platform::NotificationCenter::defaultCenter().removeObserver(this, platform::notify::kCheckCanModify);
    platform::NotificationCenter::defaultCenter().addObserver(this, &CQLTModifyDialogCtrl::check_can_modify,
                                                              platform::notify::kCheckCanModify);
}

void CQLTModifyDialogCtrl::setupControl()
{
    // Without a stored correction the dialog opens in image mode with automatic adjustment ticked.
    // OK stays disabled until a notification asks for a check.
    _button_OK->setEnabled(false);
    _mode = 0;
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    qlt_PointInfo stored;
    const bool found = model && model->pointInfo(_param.firstIndex, _param.secondIndex, stored);
    bool noAdjust = false;
    if (found) {
        // The stored flags run the other way round from the dialog's: imageMode 1 becomes mode 0,
        // and noAdjust is the opposite of the tick.
        _mode = stored.imageMode == 1 ? 0 : 1;
        noAdjust = stored.noAdjust != 0;
    }
    // Remembered for dialogCancel, which hands this mode back to the model however often the user
    // switched in between.
    _lastMode = _mode;
    _button_AdjustImage->setChecked(!noAdjust);
    _button_Mode_Image->setChecked(_mode == 0);
    _button_Mode_Point->setChecked(_mode != 0);
    _button_AdjustImage->setEnabled(_mode == 0);
    if (model)
        model->setModifyMode(_mode);
    // Point mode brings back every stored pair as squares; image mode needs only the first record,
    // which holds the placement of the photographs.
    if (found && !stored.points.isEmpty()) {
        if (_mode != 0)
            _modifyView->setupPointsView(stored.points);
        else
            _modifyView->adjustViewPosition(stored.points.first());
    }
    _modifyView->setHiddenPointsArray(_mode == 0);
    updateSubGuidance();
}

int CQLTModifyDialogCtrl::doDialog()
{
    setupAnimation();
    const int result = platform::RunModal(*_window);
    _animationView->stopAnimation();
    _window->close();
    // Dragging a pair of squares hides the system pointer, so it is shown again however the dialog
    // ended.
    _modifyView->showSystemPointer();
    // Any result other than OK counts as Cancel, so callers see only the two values.
    return result == kResultOK ? kResultOK : kResultCancel;
}

void CQLTModifyDialogCtrl::setupAnimation()
{
    // setup starts a timer only when there is none; stopping first gives the new mode's frames a
    // fresh loop.
    _animationView->stopAnimation();
    _animationView->setup(_mode);
}

// Modes, zoom and help.

void CQLTModifyDialogCtrl::modeImage()
{
    switchMode(0);
}

void CQLTModifyDialogCtrl::modePoint()
{
    switchMode(1);
}

void CQLTModifyDialogCtrl::switchMode(int mode)
{
    const bool imageMode = mode == 0;
    if (imageMode)
        _modifyView->setHiddenPointsArray(true);
    // With auto-exclusion off, a click on the button that is already on turns it off. Setting both
    // here turns it on again and the other one off.
    _button_Mode_Image->setChecked(imageMode);
    _button_Mode_Point->setChecked(!imageMode);
    _button_AdjustImage->setEnabled(imageMode);
    // A click on the current mode leaves the running animation alone.
    if (_mode != mode) {
        _mode = mode;
        setupAnimation();
    }
    updateSubGuidance();
    if (CQLTImageModel* model = CQLTImageModel::GetCurrent())
        model->setModifyMode(mode);
    // Also when the mode was already on: the photographs go back to their first layout.
    _modifyView->updateView();
    // The squares come back in front of the photographs that updateView raised.
    if (!imageMode)
        _modifyView->setHiddenPointsArray(false);
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kCheckCanModify, this);
}

void CQLTModifyDialogCtrl::adjustImage()
{
    // The tick itself is read when OK is pressed; here it only asks for OK to be checked again.
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::notify::kCheckCanModify, this);
}

void CQLTModifyDialogCtrl::zoomImage()
{
    // The closing -1 of kZoomRates is never selected. From the initial 100 % (index 3) one step
    // reaches 200 % (index 4); the next entry is -1, so the button is disabled.
    if (kZoomRates[_zoomRateIndex + 1] != -1) {
        ++_zoomRateIndex;
        _modifyView->setZoomRate(kZoomRates[_zoomRateIndex]);
    }
    _button_ZOOM->setEnabled(kZoomRates[_zoomRateIndex + 1] != -1);
    _button_REDUCE->setEnabled(true);
}

void CQLTModifyDialogCtrl::reduceImage()
{
    // Index 0 is the lowest step: going from 25 % to 10 % reaches it and disables the button. A
    // step down always leaves a higher rate, so enlarging is enabled again.
    if (_zoomRateIndex > 0) {
        --_zoomRateIndex;
        _modifyView->setZoomRate(kZoomRates[_zoomRateIndex]);
    }
    _button_REDUCE->setEnabled(_zoomRateIndex != 0);
    _button_ZOOM->setEnabled(true);
}

void CQLTModifyDialogCtrl::showHelp()
{
    HelpCntr::sharedHelpCntr()->showHelpWindowWithOuterWindow(_window, true);
}

// The guidance area.

void CQLTModifyDialogCtrl::subGuidanceVisible(bool visible)
{
    guidanceVisible(visible);
}

void CQLTModifyDialogCtrl::guidanceVisible(bool visible)
{
    // The area is either its full height or none, whatever it was, so that two calls alike
    // never take the photographs' room twice.
    _guidanceHeight = visible ? kGuidanceHeight : 0;
    // The window keeps its size here, so no resize event would lay it out again.
    layoutWindow();
    _window->update();
    updateSubGuidance();
}

void CQLTModifyDialogCtrl::updateSubGuidance()
{
    QString title, text;
    if (_mode == 0) {
        title = platform::LocalizedString("#Guidance_Page08Title");
        text = platform::LocalizedString("#Guidance_Page08Contents");
    } else if (_mode == 1) {
        title = platform::LocalizedString("#Guidance_Page09Title");
        text = platform::LocalizedString("#Guidance_Page09Contents");
    }
    _guidanceScrollView->setGuidanceTitle(title);
    _guidanceScrollView->setGuidanceDescription(text);
    _guidanceScrollView->update();
}

// OK and Cancel.

QSizeF CQLTModifyDialogCtrl::shownSize(const CQLTImage* photo) const
{
    if (!photo)
        return QSizeF(0, 0);
    const QSizeF size = photo->getMiddleImageNS().size();
    const float angle = photo->getRotateAngle();
    // A quarter turn swaps the sides: 600 x 400 at 90 or 270 degrees is shown as 400 x 600. At any
    // other angle the size is returned as it is.
    return angle == 90 || angle == 270 ? size.transposed() : size;
}

void CQLTModifyDialogCtrl::dialogOk()
{
    const bool imageMode = _button_Mode_Image->isChecked();
    const bool adjust = _button_AdjustImage->isChecked();
    // Each photograph as it is shown, turned by its own angle: the records are in those pixels.
    const QSizeF size1 = shownSize(_item1);
    const QSizeF size2 = shownSize(_item2);
    // The tick counts in image mode only: ticked gives kPlacementAdjusted, unticked
    // kPlacementAsMade. Point mode always gives kCorrespondingPoints.
    const int kind = !imageMode ? kCorrespondingPoints : adjust ? kPlacementAdjusted : kPlacementAsMade;
    const QList<qlt_STwoPoints> records = _modifyView->modifyView_GetParam(kind);
    // An empty list fails this test too, so records.first() below has a record to return. On
    // failure the dialog stays open with the user's input intact.
    if (!checkOverlap(size1, size2, _vertical, kind, records)) {
        platform::RunErrorAlert(kind == kCorrespondingPoints ? "#ErrorMsg_10015" : "#ErrorMsg_10014");
        return;
    }
    QList<QByteArray> data;
    // Each record travels as its raw bytes, so a change to the layout of qlt_STwoPoints changes
    // what modify_joint receives.
    for (const qlt_STwoPoints& record : records)
        data.append(QByteArray(reinterpret_cast<const char*>(&record), sizeof record));
    CQLTStitch* bridge = CQLTStitch::GetCurrent();
    // A refused correction leaves everything as it was; the bridge has told the user why.
    if (!bridge || !bridge->modify_joint(_param, kind, data))
        return;
    // Reached only once the bridge has accepted the correction, so a refused one never replaces
    // what the model holds for this joint.
    if (CQLTImageModel* model = CQLTImageModel::GetCurrent()) {
        if (kind == kCorrespondingPoints) {
            // The pairs kept are the view's own, not the records sent to the bridge; setupControl
            // gives them back to setupPointsView when the joint is opened again.
            QList<qlt_STwoPoints> pairs;
            for (const qlt_SModifyPoint& pair : _modifyView->pointArray())
                pairs.append({pair.x1, pair.y1, pair.x2, pair.y2});
            model->registPointArray(_param.firstIndex, _param.secondIndex, int8_t(imageMode), int8_t(!adjust), pairs);
        } else {
            model->registPoint(_param.firstIndex, _param.secondIndex, int8_t(imageMode), int8_t(!adjust),
                               records.first());
        }
    }
    _window->done(kResultOK);
}

void CQLTModifyDialogCtrl::dialogCancel()
{
    // The model's mode was changed by each switch, so Cancel must undo it; OK leaves the mode last
    // chosen.
    if (CQLTImageModel* model = CQLTImageModel::GetCurrent())
        model->setModifyMode(_lastMode);
    _window->done(kResultCancel);
}

void CQLTModifyDialogCtrl::check_can_modify(const platform::Notification&)
{
    // The mode is read from the button, which switchMode sets before it posts the notification, so
    // the test is for the new mode.
    _button_OK->setEnabled(_modifyView->canModify(_button_Mode_Image->isChecked()));
}
