/*
 * Opens photos one by one under a progress dialog and gathers the refusals into a single alert.
 * Each pass of the loop runs the dialog once before its photo, which is where a cancel is noticed.
 * The alert comes after the dialog has ended, at once or through a short timer.
 */
#include "PhotoLoading.h"

#include "common/CQLTProgressCtrl.h"
#include "ui/AlertService.h"
#include "ui/StringsTable.h"
#include "ui/Timer.h"

#include <QFileInfo>

namespace {

// A drop's alert waits until the drop has been answered.
constexpr double kDeferredAlertSeconds = 0.3;

// Every reason is a sentence of its own: two of them never run together.
QString Sentence(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.endsWith('.') || trimmed.endsWith('?') || trimmed.endsWith('!'))
        return trimmed;
    return trimmed + '.';
}

// A refusal's own detail is used alone; without one, the line is built from the file name and the
// general message.
QString LineOf(const PhotoRefusal& refusal)
{
    if (!refusal.detail.isEmpty())
        return Sentence(refusal.detail);
    return Sentence(platform::FormatString(platform::LocalizedString("#ErrorDetail_0NotUsable1"),
                                           {refusal.fileName, platform::LocalizedString(refusal.messageKey)}));
}

}  // namespace

void ShowRefusedPhotos(const QList<PhotoRefusal>& refusals)
{
    if (refusals.isEmpty())
        return;
    platform::AlertRequest request;
    request.style = platform::AlertStyle::Critical;
    request.defaultButton = platform::LocalizedString("#AlertOKButtons_OK");
    // A single refusal shows its own message as the headline; several share a headline with their
    // count and get a line each.
    if (refusals.size() == 1) {
        request.message = platform::LocalizedString(refusals[0].messageKey);
        request.informative = Sentence(refusals[0].detail);
    } else {
        request.message =
            platform::FormatString(platform::LocalizedString("#ErrorMsg_0PhotosNotOpened"), {int(refusals.size())});
        QStringList lines;
        for (const PhotoRefusal& refusal : refusals)
            lines << LineOf(refusal);
        request.informative = lines.join('\n');
    }
    platform::AlertService::shared().runAlert(request);
}

bool LoadPhotosWithProgress(const QStringList& paths, const PhotoLoadingOptions& options)
{
    CQLTImageModel* model = CQLTImageModel::GetCurrent();
    if (!model)
        return false;
    const int n = int(paths.size());
    CQLTProgressCtrl progress;
    progress.setTitle(platform::LocalizedString("#Panoquilt"));
    progress.setText1(platform::LocalizedString("#LoadingImageFileS"));
    progress.setButtunText(platform::LocalizedString("#AlertCancelButtons_Cancel"));
    // One photo goes too fast to be worth cancelling.
    progress.setButtonState(n > 1 ? 1 : 0);
    QList<PhotoRefusal> refusals;
    // A cancel already in the first run skips the whole batch; the run after the last photo
    // shows the full bar.
    if (progress.doDialog() != CQLTProgressCtrl::kCancelResponse) {
        // The dialog runs before k is checked, so n photos that all get their turn mean n + 1 runs
        // here.
        for (int k = 1; progress.doDialog() != CQLTProgressCtrl::kCancelResponse && k <= n; ++k) {
            const QString& path = paths[k - 1];
            if (options.skipNonFiles) {
                const QFileInfo info(path);
                if (!info.exists() || info.isDir())
                    continue;
            }
            progress.setText2(
                platform::FormatString(platform::LocalizedString("#FileName0"), {QFileInfo(path).fileName()}));
            if (!options.deferAlerts)
                progress.doDialog();
            // Whole-number percent: three files give 33, 66 and 100. It is set before the photo is
            // opened, so it counts the photo now being worked on.
            progress.setValue(double(100 * k / n));
            if (auto refusal = model->openImageForBatch(path))
                refusals << *refusal;
        }
    }
    progress.endDialog();
    if (options.deferAlerts && !refusals.isEmpty()) {
        // The list is captured by copy, because the local one is gone by the time the timer fires.
        platform::Timer::scheduledTimer(kDeferredAlertSeconds, false, [refusals](platform::Timer& timer) {
            timer.deleteLater();
            ShowRefusedPhotos(refusals);
        }, model);
    } else {
        // Also reached when nothing was refused; an empty list shows no alert.
        ShowRefusedPhotos(refusals);
    }
    return refusals.isEmpty();
}
