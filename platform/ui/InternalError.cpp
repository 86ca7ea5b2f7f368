/*
 * Hands each internal error to the one process-wide observer if it is set, otherwise prints it to
 * standard error as UTF-8.
 */
#include "InternalError.h"

#include <cstdio>

namespace platform {

namespace {

std::function<void(const QString&)>& observer()
{
    // Built on first use, so a report made during static initialization finds it ready.
    static std::function<void(const QString&)> current;
    return current;
}

}  // namespace

void ReportInternalError(const QString& description)
{
    if (observer()) {
        observer()(description);
        return;
    }
    std::fprintf(stderr, "Panoquilt: internal error: %s\n", description.toUtf8().constData());
}

void SetInternalErrorObserver(std::function<void(const QString&)> newObserver)
{
    observer() = std::move(newObserver);
}

}  // namespace platform
