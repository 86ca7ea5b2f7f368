/*
 * Tests timers against a running event loop and bundle lookups against real files. The timer tests
 * run a local loop for a fixed time, count the calls and then delete the timer themselves. The
 * bundle tests build a small bundle in a temporary directory and point MainBundle at it, a
 * process-wide setting that the fixture resets after each test.
 */
#include "ui/MainBundle.h"
#include "ui/Pictures.h"
#include "ui/Timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using platform::MainBundle;
using platform::Timer;

TEST(TimerTest, AOneShotTimerFiresOnceAndThenIsNoLongerValid)
{
    int fired = 0;
    Timer* timer = Timer::scheduledTimer(0.01, false, [&](Timer&) { ++fired; });
    QEventLoop loop;
    // 200 ms is twenty times the timer's 10 ms interval, so an unwanted repeat would show in the
    // count.
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
    delete timer;
}

TEST(TimerTest, AnInvalidatedTimerNeverFires)
{
    int fired = 0;
    Timer* timer = Timer::scheduledTimer(0.01, true, [&](Timer&) { ++fired; });
    // Stopped before the loop runs, so not even the first call may happen.
    timer->invalidate();
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(fired, 0);
    delete timer;
}

namespace {

class MainBundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir root(dir.path());
        root.mkpath("Resources/en.lproj");
        root.mkpath("Resources/fr.lproj");
        QFile info(root.filePath("Info"));
        info.open(QIODevice::WriteOnly);
        // The version line has spaces around its equals sign, and the test expects the value
        // without them.
        info.write("identifier=com.orvan.Panoquilt\nCFBundleShortVersionString = 3.1\n");
        info.close();
        QFile picture(root.filePath("Resources/dot.png"));
        picture.open(QIODevice::WriteOnly);
        QImage(3, 2, QImage::Format_RGB32).save(&picture, "PNG");
        MainBundle::setBundlePath(dir.path());
        platform::ForgetPictures();
    }
    void TearDown() override
    {
        MainBundle::setBundlePath(QString());
        platform::ForgetPictures();
    }

    // Deletes the directory when the fixture is destroyed, which is after TearDown has reset the
    // bundle path.
    QTemporaryDir dir;
};

}  // namespace

TEST_F(MainBundleTest, CountsLocalizationsAndReadsTheInfoFile)
{
    EXPECT_EQ(MainBundle::localizations(), QStringList({"en", "fr"}));
    EXPECT_EQ(MainBundle::infoValue("CFBundleShortVersionString"), "3.1");
    EXPECT_EQ(MainBundle::infoValue("Missing"), "");
}

TEST_F(MainBundleTest, ResourcesAreFoundOnlyInsideTheResourcesFolder)
{
    EXPECT_EQ(MainBundle::pathForResource("dot", "png"), dir.filePath("Resources/dot.png"));
    // Info does exist one level above Resources, so an empty answer shows that climbing out is
    // refused. The next path does the same from inside a real subfolder.
    EXPECT_EQ(MainBundle::pathForResource("../Info", ""), "");
    EXPECT_EQ(MainBundle::pathForResource("en.lproj/../../Info", ""), "");
    EXPECT_EQ(MainBundle::pathForResource("none", "png"), "");
    EXPECT_EQ(platform::ImageNamed("dot").size(), QSize(3, 2));
    EXPECT_TRUE(platform::ImageNamed("none").isNull());
}
