// The application's delegate, at the end of the responder chain: the launch sequence, requests
// to open documents, the quit question, and the Edit menu's Clear and Select All and the Help
// menu's Guidance.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CPanoquiltCntr;
class CQLSelectPositionCntr;
class CQLTImageModel;
class CSplashWindowCtrl;
class CToolBarTabViewCntr;
class QAction;

class CQLTAppDelegator : public QObject {
public:
    CQLTAppDelegator();
    ~CQLTAppDelegator() override;

    // Outlets. The main window controller is the delegate's to release at termination.
    QObject* selectPosCtrl = nullptr;
    CPanoquiltCntr* stitchCtrl = nullptr;
    CQLSelectPositionCntr* _selectCtrl = nullptr;
    CToolBarTabViewCntr* _tabCtrl = nullptr;
    QAction* _menuGuidance = nullptr;
    void adoptMainWindowController(std::unique_ptr<CPanoquiltCntr> controller);

    // launcherSignature: the four-character signature of the program that started this one; the
    // companion launcher ("QLLc") gets no splash window.
    void applicationDidFinishLaunching(const QString& launcherSignature);
    bool application_openFile(const QString& path);
    // Several documents at once (the launch's and another start's): the last folder becomes the
    // save folder, and the photos open as one batch whose refusals one alert names. False when
    // any of them was refused.
    bool application_openFiles(const QStringList& paths);
    // Files handed over by a second start: opened in the arrange phase, else the user is told
    // that they were not, and where they can be.
    bool application_openRequestedFiles(const QStringList& paths);
    bool applicationShouldTerminate();
    void applicationWillTerminate();
    void applicationDidBecomeActive();

    // Actions.
    void delete_();
    void selectAll();
    void ShowGuidance();
    bool validateMenuItem(QAction* item);

    // The system check: it passes when the version cannot be read or lies above the floor.
    bool checkEnvironment();
    using VersionSource = std::function<std::optional<int>()>;
    static void setSystemVersionCheck(VersionSource source, int floor);
    static void resetSystemVersionCheck();

    bool versionCheckFlag() const { return _versionCheckFlag; }
    bool mainGuidanceFlag() const { return _mainGuidanceHideFlag; }
    bool subGuidanceFlag() const { return _subGuidanceHideFlag; }
    CSplashWindowCtrl* splash() const { return m_splash.get(); }

private:
    bool mainWindowIsKey() const;
    // What the windows and the stitch checks learn after photos were opened.
    void photosOpened(CQLTImageModel& model);

    bool _versionCheckFlag = false;
    // Despite their names these hold the VISIBLE state of the two guidance areas.
    bool _mainGuidanceHideFlag = true;
    bool _subGuidanceHideFlag = true;
    std::unique_ptr<CPanoquiltCntr> m_mainCntr;
    std::unique_ptr<CSplashWindowCtrl> m_splash;
};

// The launcher signature of the companion launching program.
inline constexpr char kCompanionLauncherSignature[] = "QLLc";
