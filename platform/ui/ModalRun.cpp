/*
 * Remembers the active window through a QPointer, because that window may be destroyed while
 * exec() runs its event loop.
 */
#include "ModalRun.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace platform {

int RunModal(QDialog& dialog)
{
    const QPointer<QWidget> previous = QApplication::activeWindow();
    const int result = dialog.exec();
    if (previous && previous != &dialog && previous->isVisible())
        previous->activateWindow();
    return result;
}

}  // namespace platform
