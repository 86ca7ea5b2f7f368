// Open and save panels. The application asks the shared service, which tests replace with one
// that answers chosen paths without a window.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform {

struct OpenPanelRequest {
    QString title;
    QString directory;              // empty: the panel chooses
    QStringList extensions;         // without dots, any case; empty: every file
    bool allowsMultipleSelection = false;
    bool canChooseDirectories = false;
    std::function<bool(const QString&)> shouldShowFilename;  // may hide files, e.g. ones already open
};

struct SavePanelRequest {
    QString title;
    QString directory;
    QString proposedName;
    QString requiredExtension;  // without dot; added when the name lacks it
};

class PanelService {
public:
    virtual ~PanelService() = default;
    // The chosen paths, or nothing when the user cancelled.
    virtual std::optional<QStringList> runOpenPanel(const OpenPanelRequest& request) = 0;
    virtual std::optional<QString> runSavePanel(const SavePanelRequest& request) = 0;

    static PanelService& shared();
    static void replace(PanelService* service);  // not owned; nullptr: the desktop's panels
};

}  // namespace platform
