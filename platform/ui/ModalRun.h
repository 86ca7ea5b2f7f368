// Running a window modally.
#pragma once

class QDialog;

namespace platform {

// Runs the dialog's modal session and hands the keyboard back to the window that had it before.
// A window manager usually does this; without one the main window stays inactive after the
// dialog closes and its toolbar, which follows the window's active state, stays disabled.
int RunModal(QDialog& dialog);

}  // namespace platform
