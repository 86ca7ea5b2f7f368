// Opening a batch of photographs under the progress dialog, as the arrange phase's open command
// and a drop of files both do: the bar follows the files and Cancel stops before the next one.
// A photo the model refuses does not end the batch: every photo that opens is opened, and one
// alert afterwards names every one that did not, with its reason.
#pragma once

#include "model/CQLTImageModel.h"

#include <QList>
#include <QStringList>

struct PhotoLoadingOptions {
    // A drop shows the alert shortly after the batch, once the drop is over; the open command
    // shows it at once.
    bool deferAlerts = false;
    // A drop passes over folders and missing files (they still count for the bar).
    bool skipNonFiles = false;
};

// False when the model refused a photo; a cancel is not a refusal.
bool LoadPhotosWithProgress(const QStringList& paths, const PhotoLoadingOptions& options);

// The one alert of a batch's refused photos: a single photo's own alert, or for several the
// count and one line for each photo with its reason.
void ShowRefusedPhotos(const QList<PhotoRefusal>& refusals);
