/*
 * Keeps one tagged button as the default and switches its face between the highlight (2) and its
 * resting face. setDefaultButton chooses the button, and updateButton, run after each hover
 * change, compares the pointer position and the faces of the current phase's buttons to decide
 * whether the highlight stays. A face is stored either in a tab button itself or in a toolbar
 * button's cell; setFace and faceOf hide that difference from the rest. The current phase comes
 * from the current image model, which may be absent.
 */
#include "CButtonController.h"

#include "CTabButton.h"
#include "CTabButtonView.h"
#include "CTaggedView.h"
#include "model/CQLTImageModel.h"

#include <QCursor>

#include <memory>

namespace {

CButtonController* gShared = nullptr;

std::function<QPoint()>& pointerSource()
{
    static std::function<QPoint()> source;
    return source;
}

bool IsTabTag(int tag)
{
    return tag == 1 || tag == 2;
}

}  // namespace

CButtonController::CButtonController()
{
    // The instance made last becomes the shared one.
    gShared = this;
}

CButtonController::~CButtonController()
{
    // A newer instance may have taken over the shared place, and must keep it when this one goes.
    if (gShared == this)
        gShared = nullptr;
}

CButtonController* CButtonController::sharedButtonController()
{
    // The main nib makes the shared instance; buttons that live without one get this one.
    static std::unique_ptr<CButtonController> standIn;
    if (!gShared)
        standIn = std::make_unique<CButtonController>();
    return gShared;
}

void CButtonController::setPointerSource(std::function<QPoint()> source)
{
    pointerSource() = std::move(source);
}

QPoint CButtonController::pointerPosition()
{
    return pointerSource() ? pointerSource()() : QCursor::pos();
}

void CButtonController::setFace(CTaggedView* view, int state)
{
    // Tags 1 and 2 are looked up as tabs only; any other view needs a cell, and one without keeps
    // no face.
    if (IsTabTag(view->tag())) {
        if (auto* tab = dynamic_cast<CTabButton*>(view))
            tab->changeButtonState(state);
    } else if (CFaceCell* cell = view->faceCell()) {
        cell->changeButtonState(state);
    }
    view->update();
}

int CButtonController::faceOf(CTaggedView* view) const
{
    if (IsTabTag(view->tag())) {
        if (auto* tab = dynamic_cast<CTabButton*>(view))
            return tab->getButtonState();
        return -1;
    }
    if (CFaceCell* cell = view->faceCell())
        return cell->getButtonState();
    return -1;
}

void CButtonController::forgetDefaultIfGone(QObject* gone)
{
    // Only addresses are compared, because the derived parts of the object are already destroyed
    // when this signal arrives.
    if (gone == _defaultButton)
        _defaultButton = nullptr;
}

void CButtonController::setDefaultButton(int tag)
{
    // The old default must get its resting face back while the pointer still names it. Its
    // connection goes too, so that choosing the same button again does not add a second one.
    defaultButtonUnfocused();
    if (_defaultButton)
        disconnect(_defaultButton, nullptr, this, nullptr);
    _defaultButton = nullptr;

    QWidget* containers[] = {_toolBarView_Pos, _toolBarView_Stitch, _toolBarView_Save, _tabButtonView};
    for (QWidget* container : containers) {
        // A null container yields nothing, so outlets that are not set are passed over.
        CTaggedView* found = FindTaggedSubview(container, tag);
        if (!found)
            continue;
        _defaultButton = found;
        // A button that goes away must not stay behind as the default.
        connect(found, &QObject::destroyed, this, [this](QObject* gone) { forgetDefaultIfGone(gone); });
        setFace(found, 2);
        if (container != _tabButtonView)
            container->update();
        if (_tabButtonView)
            _tabButtonView->update();
        return;
    }
}

void CButtonController::defaultButtonFocused()
{
    if (_defaultButton)
        setFace(_defaultButton, 2);
}

void CButtonController::defaultButtonUnfocused()
{
    if (!_defaultButton)
        return;
    if (IsTabTag(_defaultButton->tag())) {
        const CQLTImageModel* model = CQLTImageModel::GetCurrent();
        const int phase = model ? model->getPhase() : 0;
        // A tab rests at 0 when its phase is the current one and at 1 otherwise: tag 2 during
        // phase 1 gets 1.
        setFace(_defaultButton, phase == _defaultButton->tag() ? 0 : 1);
    } else {
        // A default that was disabled meanwhile (Start after the last merge) keeps its disabled
        // face; the enabled one would offer a command that cannot run.
        setFace(_defaultButton, _defaultButton->isEnabled() ? 0 : 1);
    }
}

void CButtonController::updateButton()
{
    const CQLTImageModel* model = CQLTImageModel::GetCurrent();
    const int phase = model ? model->getPhase() : -1;
    QWidget* toolbars[] = {_toolBarView_Pos, _toolBarView_Stitch, _toolBarView_Save};
    // Without a model the phase is -1 and the toolbar null; the loop below then has no views and
    // never dereferences it.
    QWidget* toolbar = (phase >= 0 && phase <= 2) ? toolbars[phase] : nullptr;

    const QPoint pointer = pointerPosition();
    int hoveredFaces = 0;
    bool anotherHovered = false;
    for (CTaggedView* view : TaggedSubviews(toolbar)) {
        if (view->tag() < 1)
            continue;
        if (faceOf(view) == 2)
            ++hoveredFaces;
        // A view's geometry is in its parent's coordinates, hence the mapping into the toolbar.
        if (view != _defaultButton && view->geometry().contains(toolbar->mapFromGlobal(pointer)))
            anotherHovered = true;
    }
    for (CTaggedView* view : TaggedSubviews(_tabButtonView)) {
        if (view->tag() > 0 && faceOf(view) == 2)
            ++hoveredFaces;
    }

    // With the default at 2, entering another button that also turns 2 makes two such faces, and
    // the default steps back; once that button has left 2, the count is zero and the default
    // lights up again. A single highlighted face with no other button under the pointer is left
    // alone.
    if (anotherHovered || hoveredFaces > 1)
        defaultButtonUnfocused();
    else if (hoveredFaces == 0)
        defaultButtonFocused();
}
