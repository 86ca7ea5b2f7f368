// Opening a batch of photographs under the progress dialog, as the arrange phase's open command
// and a drop of files both do: the bar follows the files, Cancel stops before the next one, and
// the first photo the model refuses ends the batch; what was opened before stays.
#pragma once

#include <QStringList>

struct PhotoLoadingOptions {
    // A drop defers the model's alert to after the batch; the open command shows it at once.
    bool deferAlerts = false;
    // A drop passes over folders and missing files (they still count for the bar).
    bool skipNonFiles = false;
};

// False when the model refused a photo; a cancel is not a refusal.
bool LoadPhotosWithProgress(const QStringList& paths, const PhotoLoadingOptions& options);
