/*
 * Tests how files are handed to other programs. In the fixture a fake launcher notes each program
 * with its arguments as one string and returns launchSucceeds instead of starting anything. The
 * launcher and the environment variables are process-wide, so they are put back after use.
 */
#include "ui/Workspace.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using platform::HandOff;
using platform::Workspace;

namespace {

class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures this, so TearDown must remove it before the fixture is destroyed.
        Workspace::setLauncher([this](const QString& program, const QStringList& arguments) {
            launches << program + " " + arguments.join(' ');
            return launchSucceeds;
        });
        // Creates an empty file, which is enough because the tests need only an existing path; the
        // temporary QFile closes it at once.
        QFile(dir.filePath("pano.jpg")).open(QIODevice::WriteOnly);
    }
    void TearDown() override
    {
        Workspace::setLauncher({});
        qunsetenv("PANOQUILT_IMAGE_BROWSER");
    }

    QTemporaryDir dir;
    QStringList launches;
    bool launchSucceeds = true;
};

}  // namespace

TEST_F(WorkspaceTest, EachExistingFileGoesToTheDesktopsDefaultProgramAsAnAbsolutePath)
{
    const QString relative = QDir::current().relativeFilePath(dir.filePath("pano.jpg"));
    // The missing file does not fail the call: it is dropped and the existing one is still
    // launched.
    EXPECT_TRUE(Workspace::openFiles(HandOff::StillImage, {relative, dir.filePath("missing.jpg")}));
    EXPECT_EQ(launches, QStringList({"xdg-open " + dir.filePath("pano.jpg")}));
}

TEST_F(WorkspaceTest, NoImageBrowserUnlessOneIsConfigured)
{
    // Holds only if PANOQUILT_IMAGE_BROWSER is not set in the environment running the tests.
    EXPECT_FALSE(Workspace::isAvailable(HandOff::ImageBrowser));
    EXPECT_FALSE(Workspace::openFiles(HandOff::ImageBrowser, {dir.filePath("pano.jpg")}));
    EXPECT_TRUE(launches.isEmpty());

    qputenv("PANOQUILT_IMAGE_BROWSER", "albumview");
    EXPECT_TRUE(Workspace::openFiles(HandOff::ImageBrowser, {dir.filePath("pano.jpg")}));
    EXPECT_EQ(launches, QStringList({"albumview " + dir.filePath("pano.jpg")}));
}

TEST_F(WorkspaceTest, AProgramThatDoesNotStartIsAFailure)
{
    launchSucceeds = false;
    EXPECT_FALSE(Workspace::openFiles(HandOff::Movie, {dir.filePath("pano.jpg")}));
}

// Does not use the fixture, so no fake launcher is installed here.
TEST(WorkspaceRealLaunchTest, AConfiguredProgramThatDoesNotExistIsNotAvailable)
{
    qputenv("PANOQUILT_MOVIE_PLAYER", "/nonexistent/player");
    EXPECT_FALSE(Workspace::isAvailable(HandOff::Movie));
    EXPECT_FALSE(Workspace::openFiles(HandOff::Movie, {"/etc/hostname"}));
    qunsetenv("PANOQUILT_MOVIE_PLAYER");
}
