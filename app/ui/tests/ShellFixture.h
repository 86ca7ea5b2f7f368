// A fixture that starts the application as the program does, in a fresh user's defaults, with
// alerts, panels and launches of other programs answered by fakes.
#pragma once

#include "ui/AlertService.h"
#include "ui/NotificationCenter.h"
#include "ui/PanelService.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

class CMainNib;

class FakeAlerts : public platform::AlertService {
public:
    int runAlert(const platform::AlertRequest& request) override;

    std::vector<platform::AlertRequest> shown;
    std::deque<int> answers;  // empty: the default button
    QStringList messages() const;
};

class FakePanels : public platform::PanelService {
public:
    std::optional<QStringList> runOpenPanel(const platform::OpenPanelRequest& request) override;
    std::optional<QString> runSavePanel(const platform::SavePanelRequest& request) override;

    std::optional<QStringList> openAnswer;  // nothing: the user cancels
    int openPanels = 0;
    platform::OpenPanelRequest lastOpen;
};

// Counts the notifications of the given names from the moment it is made.
class NotificationLog : public QObject {
public:
    explicit NotificationLog(const QStringList& names);
    int count(const QString& name) const { return int(m_log.count(name)); }
    const QStringList& all() const { return m_log; }
    void clear() { m_log.clear(); }

private:
    QStringList m_log;
};

class ShellTest : public ::testing::Test {
protected:
    ShellTest();
    ~ShellTest() override;
    void SetUp() override;
    void TearDown() override;

    // The nib made and woken and launched as by the companion launcher (no splash).
    void startApplication();
    // As the program's quit does: the delegate's question, then the release of the window.
    void stopApplication();

    // Real photographs on disk, one per name.
    QString writePhoto(const QString& name, int width = 320, int height = 240);
    void openPhotos(int count);
    void clickTab(int tab);
    void makeStitched(int mergeSteps);

    QString path(const QString& name) const { return m_dir.filePath(name); }
    CMainNib* nib() const { return m_nib.get(); }

    FakeAlerts alerts;
    FakePanels panels;
    QStringList launches;
    QStringList internalErrors;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CMainNib> m_nib;
};
