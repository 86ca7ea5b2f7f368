// The desktop's open and save panels, driven as a user drives them: names typed into the name
// field, a type picked while the panel shows, Return.
#include "ui/PanelService.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Waits are bounded by time, not by rounds of events: an idle event loop returns at once, and
// the panel reads its folder on a thread of its own, late on a loaded machine.
constexpr int kPatienceMs = 20000;

QFileDialog* ShownPanel()
{
    QFileDialog* panel = nullptr;
    QTest::qWaitFor([&] {
        panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        return panel != nullptr;
    }, kPatienceMs);
    return panel;
}

QLineEdit* NameField(QFileDialog& panel)
{
    return panel.findChild<QLineEdit*>("fileNameEdit");
}

void PressReturn(QWidget& widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
}

// Acts on the panel once it shows; a panel left open afterwards is cancelled.
void WhenShown(const std::function<void(QFileDialog&)>& act)
{
    QTimer::singleShot(0, [act] {
        QFileDialog* panel = ShownPanel();
        if (!panel) {
            ADD_FAILURE() << "no panel showed";
            return;
        }
        act(*panel);
        if (panel->isVisible())
            panel->reject();
    });
}

// The list of files in the panel once it has read the folder; empty when it never did.
QAbstractItemView* ReadList(QFileDialog& panel, int files)
{
    auto* list = panel.findChild<QAbstractItemView*>("listView");
    if (list)
        QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) >= files; }, kPatienceMs);
    return list && list->model()->rowCount(list->rootIndex()) >= files ? list : nullptr;
}

class PanelDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        for (const char* name : {"IMG_7355.JPG", "IMG_7356.JPG", "IMG_7357.JPG", "IMG_7358.JPG"}) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }
    QStringList paths(const QStringList& names) const
    {
        QStringList all;
        for (const QString& name : names)
            all << QFileInfo(folder.filePath(name)).absoluteFilePath();
        return all;
    }

    QTemporaryDir folder;
};

}  // namespace

// Typed quoted names open every one of them, also with another file highlighted in the list;
// a single typed name and a picked file still work as they did.
TEST_F(PanelDialogsTest, TheOpenPanelAnswersEveryNameTypedInQuotes)
{
    platform::OpenPanelRequest request;
    request.directory = folder.path();
    request.allowsMultipleSelection = true;
    request.shouldShowFilename = [](const QString&) { return true; };

    struct Case {
        const char* typed;
        QStringList expected;
    } cases[] = {
        {R"("IMG_7355.JPG" "IMG_7356.JPG" "IMG_7357.JPG" "IMG_7358.JPG")",
         {"IMG_7355.JPG", "IMG_7356.JPG", "IMG_7357.JPG", "IMG_7358.JPG"}},
        {R"("IMG_7358.JPG" "IMG_7356.JPG")", {"IMG_7358.JPG", "IMG_7356.JPG"}},
        {"IMG_7357.JPG", {"IMG_7357.JPG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        WhenShown([&](QFileDialog& panel) {
            QAbstractItemView* list = ReadList(panel, 4);
            ASSERT_TRUE(list);
            // The user clicked a file first, then typed the names.
            list->setFocus();
            list->setCurrentIndex(list->model()->index(0, 0, list->rootIndex()));
            QLineEdit* name = NameField(panel);
            ASSERT_TRUE(name);
            name->setFocus();
            name->clear();
            for (const QChar ch : QString(c.typed))
                name->insert(QString(ch));
            PressReturn(*name);
        });
        const auto chosen = platform::PanelService::shared().runOpenPanel(request);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(*chosen, paths(c.expected));
    }

    // A folder typed is opened in the panel, not answered.
    QDir(folder.path()).mkdir("more.d");
    WhenShown([&](QFileDialog& panel) {
        QLineEdit* name = NameField(panel);
        ASSERT_TRUE(name);
        name->setText("more.d");
        PressReturn(*name);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(QDir(panel.directory()).dirName(), "more.d");
    });
    EXPECT_FALSE(platform::PanelService::shared().runOpenPanel(request));
}

// Picking another type changes the extension of the file's name only: a dot in a folder's name
// typed with it is not the name's extension.
TEST_F(PanelDialogsTest, PickingATypeChangesTheExtensionOfTheFileNameOnly)
{
    platform::SavePanel panel;
    panel.setRequiredFileType("jpg", "JPEG image");
    platform::SavePanelRequest request;
    request.directory = folder.path();
    request.proposedName = "pano.jpg";
    request.panel = &panel;

    struct Case {
        const char* typed;
        const char* shown;  // once the type is QuickTime VR
    } cases[] = {
        {"/some/dir.d/name", "/some/dir.d/name.mov"},
        {"/some/dir.d/name.jpg", "/some/dir.d/name.mov"},
        {"holiday.2024/pano.tif", "holiday.2024/pano.mov"},
        {"pano.tif", "pano.mov"},
        {"my.holiday.jpg", "my.holiday.mov"},
        {".hidden", ".hidden.mov"},
        {"/some/dir.d/", "/some/dir.d/"},
    };
    WhenShown([&](QFileDialog& shown) {
        QLineEdit* name = NameField(shown);
        ASSERT_TRUE(name);
        for (const Case& c : cases) {
            panel.setRequiredFileType("jpg", "JPEG image");
            name->setText(c.typed);
            panel.setRequiredFileType("mov", "QuickTime VR movie");
            EXPECT_EQ(name->text().toStdString(), c.shown) << c.typed;
        }
        // What Save writes: the folder typed, the name with the type's extension.
        QDir(folder.path()).mkdir("sub.d");
        name->setText(folder.filePath("sub.d/pano"));
        panel.setRequiredFileType("mov", "QuickTime VR movie");
        PressReturn(*name);
    });
    const auto chosen = platform::PanelService::shared().runSavePanel(request);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, QFileInfo(folder.filePath("sub.d/pano.mov")).absoluteFilePath());
}
