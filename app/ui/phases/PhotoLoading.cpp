#include "PhotoLoading.h"

#include "dialogs/ProgressDialog/CQLTProgressCtrl.h"
#include "model/CQLTImageModel.h"
#include "ui/StringsTable.h"

#include <QFileInfo>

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
    bool result = true;
    // A cancel already in the first run skips the whole batch; the run after the last photo
    // shows the full bar.
    if (progress.doDialog() != CQLTProgressCtrl::kCancelResponse) {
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
            progress.setValue(double(100 * k / n));
            result = model->openImage(path, options.deferAlerts);
            if (!result)
                break;
        }
    }
    progress.endDialog();
    return result;
}
