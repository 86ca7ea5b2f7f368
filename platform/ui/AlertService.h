// Modal alerts. Every alert of the application goes through the shared service, which tests
// replace with one that records the alert and answers as scripted.
#pragma once

#include <QString>

class QWidget;

namespace platform {

enum class AlertStyle { Warning = 0, Informational = 1, Critical = 2 };

// Which button ended the alert, numbered as the platform numbers them.
enum AlertReturn { kAlertDefaultReturn = 1, kAlertAlternateReturn = 0, kAlertOtherReturn = -1 };

struct AlertRequest {
    AlertStyle style = AlertStyle::Critical;
    QString message;       // texts already localized
    QString informative;
    QString defaultButton;
    QString alternateButton;  // empty: none
    QString otherButton;      // empty: none
};

class AlertService {
public:
    virtual ~AlertService() = default;
    virtual int runAlert(const AlertRequest& request) = 0;

    static AlertService& shared();
    // Installs a replacement (not owned); nullptr brings back the desktop's own alerts.
    static void replace(AlertService* service);
};

// The desktop icon (a QMessageBox::Icon value) that the alert shows.
int AlertIcon(const AlertRequest& request);

// The application's alert of one key: critical style, the key's text, the one button
// "#AlertOKButtons_OK".
void RunErrorAlert(const QString& messageKey, const QString& informativeKey = QString());

// The same with a detail already in words (a file's name and what went wrong) as its informative
// text.
void RunErrorAlertWithDetail(const QString& messageKey, const QString& detail);

// A warning-style alert of a text already localized, with the one button "#AlertOKButtons_OK".
void RunWarningAlert(const QString& message);

// A critical question with "#AlertOKButtons_Yes" as default and "#AlertCancelButtons_No" as the
// alternate button; true for Yes.
bool RunYesNoAlert(const QString& message);

}  // namespace platform
