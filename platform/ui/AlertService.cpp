#include "AlertService.h"

#include "ModalRun.h"
#include "StringsTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

class DesktopAlertService : public AlertService {
public:
    int runAlert(const AlertRequest& request) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setIcon(QMessageBox::Icon(AlertIcon(request)));
        box.setWindowTitle(LocalizedString("#Panoquilt"));
        box.setText(request.message);
        box.setInformativeText(request.informative);
        QPushButton* defaultButton = box.addButton(request.defaultButton, QMessageBox::AcceptRole);
        QPushButton* alternateButton = nullptr;
        QPushButton* otherButton = nullptr;
        if (!request.alternateButton.isEmpty())
            alternateButton = box.addButton(request.alternateButton, QMessageBox::RejectRole);
        if (!request.otherButton.isEmpty())
            otherButton = box.addButton(request.otherButton, QMessageBox::RejectRole);
        box.setDefaultButton(defaultButton);
        // Escape answers the button that backs out, as the platform's Cancel key does.
        if (alternateButton)
            box.setEscapeButton(alternateButton);
        else if (otherButton)
            box.setEscapeButton(otherButton);
        RunModal(box);
        if (box.clickedButton() == alternateButton && alternateButton)
            return kAlertAlternateReturn;
        if (box.clickedButton() == otherButton && otherButton)
            return kAlertOtherReturn;
        return kAlertDefaultReturn;
    }
};

AlertService*& replacement()
{
    static AlertService* service = nullptr;
    return service;
}

}  // namespace

int AlertIcon(const AlertRequest& request)
{
    // Nearly every alert of the application is of the critical style, also the questions ("the
    // panorama was saved, open it?", "discard the merged panorama?"); the desktop's critical
    // icon is a red error cross, which reads as a failure. An alert that offers a choice shows
    // the question icon; one-button alerts keep the icon of their style.
    if (!request.alternateButton.isEmpty() || !request.otherButton.isEmpty())
        return QMessageBox::Question;
    static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Information, QMessageBox::Critical};
    return icons[int(request.style)];
}

AlertService& AlertService::shared()
{
    static DesktopAlertService desktop;
    return replacement() ? *replacement() : desktop;
}

void AlertService::replace(AlertService* service)
{
    replacement() = service;
}

void RunErrorAlert(const QString& messageKey, const QString& informativeKey)
{
    RunErrorAlertWithDetail(messageKey, informativeKey.isEmpty() ? QString() : LocalizedString(informativeKey));
}

void RunErrorAlertWithDetail(const QString& messageKey, const QString& detail)
{
    AlertRequest request;
    request.message = LocalizedString(messageKey);
    request.informative = detail;
    request.defaultButton = LocalizedString("#AlertOKButtons_OK");
    AlertService::shared().runAlert(request);
}

void RunWarningAlert(const QString& message)
{
    AlertRequest request;
    request.style = AlertStyle::Warning;
    request.message = message;
    request.defaultButton = LocalizedString("#AlertOKButtons_OK");
    AlertService::shared().runAlert(request);
}

bool RunYesNoAlert(const QString& message)
{
    AlertRequest request;
    request.message = message;
    request.defaultButton = LocalizedString("#AlertOKButtons_Yes");
    request.alternateButton = LocalizedString("#AlertCancelButtons_No");
    return AlertService::shared().runAlert(request) == kAlertDefaultReturn;
}

}  // namespace platform
