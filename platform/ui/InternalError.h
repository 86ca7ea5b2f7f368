// Internal errors: conditions the program notes and then works past (a missing help page, an
// unexpected pop-up selection). They go to standard error, or to a test that listens.
#pragma once

#include <QString>

#include <functional>

namespace platform {

void ReportInternalError(const QString& description);
void SetInternalErrorObserver(std::function<void(const QString&)> observer);  // empty: stderr

}  // namespace platform
