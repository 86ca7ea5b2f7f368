// The save phase over a real stitch of generated photographs: the save command with its file
// types, what it refuses and asks, the files it writes and reads back, the movie of a full
// circle, and that a failed or cancelled save is reported as such and offers nothing to open.
#include "../../../platform/tests/ImageTestSupport.h"

#include "dialogs/AdjustingDialog/CAdjustingDialogWinCntr.h"
#include "dialogs/CompressionDialog/CQLTCompressionDialog.h"
#include "common/CQLTProgressCtrl.h"
#include "controls/CToolBarButton.h"
#include "files/HfsCodes.h"
#include "files/PrivateTempFolder.h"
#include "image/ImageFile.h"
#include "model/CQLTImageModel.h"
#include "model/CQLTStitch.h"
#include "movie/AtomReader.h"
#include "bytes/ByteBuffer.h"
#include "CQuickTimeVR.h"
#include "movie/QtAtomContainer.h"
#include "movie/ScalerBuffer.h"
#include "movie/TileCodec.h"
#include "phases/CImgViewSave.h"
#include "phases/CQLSaveCntr.h"
#include "phases/CQLStitchCntr.h"
#include "phases/CQLTCropGroupView.h"
#include "phases/CQLTSaveItemView.h"
#include "phases/SaveFailureDetail.h"
#include "prefs/CPreferences.h"
#include "shell/CMainNib.h"
#include "shell/CPanoquiltCntr.h"
#include "shell/CQLTAppDelegator.h"
#include "ui/NotificationNames.h"
#include "ui/MainBundle.h"
#include "ui/StringsTable.h"

#include "ShellFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTextBoundaryFinder>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QTimer>

#include <sys/xattr.h>

#include <cerrno>
#include <cmath>
#include <deque>

namespace {

QString Text(const char* key)
{
    return platform::LocalizedString(key);
}

// The save panel as a user answers it: a type chosen in the accessory and a path, or Cancel.
class ScriptedSavePanels : public platform::PanelService {
public:
    // One scripted reply to one showing of the panel. A default-built answer has an empty path and
    // therefore cancels.
    struct Answer {
        int typeItem = -1;  // the pop-up's item to choose; -1 leaves the proposed type
        QString path;       // empty: Cancel
        bool typed = false;  // the path typed in the name field, handed back as the panel does
    };
    std::optional<QStringList> runOpenPanel(const platform::OpenPanelRequest&) override { return std::nullopt; }
    std::optional<QString> runSavePanel(const platform::SavePanelRequest& request) override
    {
        Shown shown{request.directory, request.proposedName, {}, {}, {}};
        QComboBox* types = request.panel ? request.panel->accessoryView()->findChild<QComboBox*>() : nullptr;
        shown.proposedType = types ? types->currentText() : QString();
        // Answers are used up from the front. When none are left the panel is cancelled, so a save
        // that shows its panel again comes to an end instead of looping.
        const Answer answer = answers.empty() ? Answer{} : answers.front();
        if (!answers.empty())
            answers.pop_front();
        if (types && answer.typeItem >= 0) {
            types->setCurrentIndex(answer.typeItem);
            // Qt emits activated() only when a user picks an item, not for setCurrentIndex(), so
            // the signal is sent by hand to reach handlers that listen for it.
            emit types->activated(answer.typeItem);
        }
        // Read after the type was chosen, while proposedType was taken before. One record can thus
        // hold JPEG as the proposal and TIF as the required type. A type changed later by a typed
        // name is not in the record.
        shown.requiredType = request.panel ? request.panel->requiredFileType() : request.requiredExtension;
        shown.typeDescription = request.panel ? request.panel->fileTypeDescription() : QString();
        panels.push_back(shown);
        if (answer.path.isEmpty())
            return std::nullopt;
        // A typed name goes through the same function as in the SavePanelNames test, which may
        // append an extension or switch the panel's type. Other paths are returned exactly as
        // scripted.
        if (answer.typed)
            return platform::ChosenSaveName(request.panel, answer.path, request.requiredExtension);
        return answer.path;
    }

    struct Shown {
        QString directory, proposedName, proposedType, requiredType, typeDescription;
    };
    std::deque<Answer> answers;
    std::vector<Shown> panels;
};

// The values serve as indices into the accessory's pop-up, so their order has to match the order
// of its items.
enum TypeItem { kPict, kJpeg, kBmp, kTiff, kMovie };

constexpr double kDegree = M_PI / 180.0;

class SavePhaseTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Installed after the base set-up, so that nothing done there can take the place of the
        // scripted panels.
        platform::PanelService::replace(&savePanels);
    }

    // Photographs of the sample scene, left to right, merged in the stitch phase; a full circle
    // takes twelve at 30 degrees.
    void stitch(int count, double stepDegrees, int mergeDir, int width = 360, int height = 270)
    {
        startApplication();
        for (int i = 0; i < count; ++i) {
            // Spreads the views evenly about straight ahead: three photos at 30 degrees stand at
            // -30, 0 and 30, and twelve run from -165 to 165.
            const double azimuth = (i - (count - 1) / 2.0) * stepDegrees;
            samples::CameraPose pose{0, -azimuth * kDegree, 0};
            // The 35 in this ratio is the focal length given to the model further down. The two
            // have to agree, or the stitch would work from a lens the photos were not rendered
            // with.
            samples::RgbImage photo = samples::RenderPanPhoto(width, height, 35.0 / 43.26, pose);
            // Numbers are padded to two digits, giving pan-01.jpg, pan-02.jpg and so on; the test
            // of the proposed save name relies on these names.
            const std::string file = path(QString("pan-%1.jpg").arg(i + 1, 2, 10, QChar('0'))).toStdString();
            platform::WriteOptions options;
            options.jpegQuality = 92;
            // A failed ASSERT returns from this helper only. The calling test carries on, so its
            // later failures may just follow from this one.
            ASSERT_TRUE(platform::WriteImageFile(file, platform::ImageFormat::Jpeg, photo, options).ok());
            ASSERT_TRUE(nib()->delegate()->application_openFile(QString::fromStdString(file)));
        }
        model()->setFocalLengthData(QVariantMap{{prefkeys::kFocalLength, 35},
                                                {prefkeys::kLensName, QString()},
                                                {prefkeys::kIsUserEdit, false}});
        // Zero keeps the merge direction the model already has and skips the rearranging; the
        // full-circle test passes 3.
        if (mergeDir != 0) {
            model()->setMergeDir(mergeDir);
            model()->ArrangeImage();
        }
        clickTab(1);
        nib()->mainController()->mQLStitchCntr->clickStart();
        // Checked straight after the click, so the stitch has to be finished when clickStart()
        // returns. The alerts are printed on failure, as they may tell why it stopped.
        ASSERT_TRUE(model()->isStitched()) << alerts.messages().join('\n').toStdString();
        clickTab(2);
        // Drops alerts raised while opening and stitching, so that a test sees only those of its
        // own saves.
        alerts.shown.clear();
    }
    // The full-size panorama the save writes from, as the bridge rendered it.
    platform::RgbImage finalImage()
    {
        QString file;
        float angle = 0;
        // Asking for the file also makes sure the render exists. The cancel test calls this
        // function for that effect alone and ignores the pixels.
        EXPECT_TRUE(bridge()->getFinalImageFile(file, angle, false));
        platform::ImageFile final;
        EXPECT_TRUE(platform::ReadImageFile(file.toStdString(), final).ok());
        return final.pixels;
    }
    // Not every file system takes extended attributes, so the test folder is probed with a
    // throwaway file. Where the probe fails, the type and creator codes are not checked.
    bool attributesWork()
    {
        const std::string probe = path("probe").toStdString();
        imagetest::WriteBytes(probe, {1});
        const bool works = setxattr(probe.c_str(), "user.probe", "x", 1, 0) == 0;
        std::remove(probe.c_str());
        return works;
    }

    CQLTImageModel* model() const { return CQLTImageModel::GetCurrent(); }
    CQLTStitch* bridge() const { return CQLTStitch::GetCurrent(); }
    CQLSaveCntr* save() const { return nib()->mainController()->mQLSaveCntr; }

    ScriptedSavePanels savePanels;
};

}  // namespace

TEST_F(SavePhaseTest, EachStillTypeIsSavedFromTheStitchAndReadsBackAsItsPixels)
{
    stitch(3, 30, 0);
    const platform::RgbImage panorama = finalImage();
    ASSERT_FALSE(panorama.empty());
    const bool attributes = attributesWork();
    // A meanTolerance of 0 demands identical pixels; any other value is a limit on the mean
    // difference, which JPEG needs because it loses detail. The imageMagick flag adds a second
    // reading by an independent program. The HFS type has four characters, hence the trailing
    // space in "BMP ".
    struct Case {
        TypeItem item;
        const char* file;
        const char* hfsType;
        double meanTolerance;
        bool imageMagick;
    } cases[] = {
        {kPict, "pano.pct", "PICT", 0, true},
        {kJpeg, "pano.jpg", "JPEG", 2.0, false},
        {kBmp, "pano.bmp", "BMP ", 0, true},
        {kTiff, "pano.tif", "TIFF", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        alerts.shown.clear();
        // Reset for each type, along with the launches and the panel answers, so that the counts
        // below belong to one save.
        alerts.answers = {platform::kAlertDefaultReturn};  // Yes: open it
        launches.clear();
        savePanels.answers = {{c.item, path(c.file)}};
        save()->clickSave();
        EXPECT_EQ(alerts.messages(), QStringList{Text("#WarningMsg_20004")});
        // Answering Yes must launch exactly one thing; the list is printed if it does not.
        EXPECT_EQ(launches.size(), 1) << launches.join('\n').toStdString();

        platform::ImageFile back;
        ASSERT_TRUE(platform::ReadImageFile(path(c.file).toStdString(), back).ok());
        if (c.meanTolerance == 0) {
            EXPECT_EQ(imagetest::MaxDifference(back.pixels, panorama), 0);
        } else {
            EXPECT_LT(imagetest::MeanDifference(back.pixels, panorama), c.meanTolerance);
        }
        // Reading back with the project's own code could hide an error shared by its writer and
        // reader. The check is skipped when the convert tool is not available.
        if (c.imageMagick && imagetest::Convert()) {
            EXPECT_EQ(imagetest::MaxDifference(imagetest::ReadWithImageMagick(path(c.file).toStdString()), panorama), 0);
        }
        if (attributes) {
            std::string type, creator;
            ASSERT_TRUE(platform::GetHfsCodes(path(c.file).toStdString(), type, creator));
            EXPECT_EQ(type, c.hfsType);
            EXPECT_EQ(creator, "QLVc");
        }
    }
}

TEST_F(SavePhaseTest, TheTypeSavedLastIsProposedNextWithItsExtension)
{
    stitch(3, 30, 0);
    model()->setSaveFolderPath(path(""));
    alerts.answers = {platform::kAlertAlternateReturn, platform::kAlertAlternateReturn};  // No: leave it
    NotificationLog log({platform::notify::kOpenDocumentsIB, platform::notify::kOpenDocuments});
    // The second answer has type item -1 and leaves the pop-up alone, so the TIFF in the second
    // record can only come from the first save.
    savePanels.answers = {{kTiff, path("first.tif")}, {-1, path("second.tif")}};
    save()->clickSave();
    save()->clickSave();
    ASSERT_EQ(savePanels.panels.size(), 2u);
    // Nothing has been saved yet, so this is the proposal at the start; the required type next to
    // it already reflects the TIFF chosen in the answer.
    EXPECT_EQ(savePanels.panels[0].proposedType, Text("#ImageTypePopupMenu_JPEG"));
    EXPECT_EQ(savePanels.panels[0].requiredType, "TIF");
    EXPECT_EQ(savePanels.panels[0].directory, path(""));
    EXPECT_EQ(savePanels.panels[1].proposedType, Text("#ImageTypePopupMenu_TIFF"));
    EXPECT_EQ(savePanels.panels[1].requiredType, "TIF");
    // Handed to the image browser that gave the folder whatever the answer; not opened on No.
    EXPECT_EQ(log.count(platform::notify::kOpenDocumentsIB), 2);
    EXPECT_EQ(log.count(platform::notify::kOpenDocuments), 0);
    EXPECT_TRUE(QFile::exists(path("second.tif")));
}

// A name typed with the extension of another type chooses that type: no "graz.bmp.tif", and the
// type remembered from the last save gives way to the name.
TEST_F(SavePhaseTest, ATypedExtensionOfASupportedTypeChoosesThatType)
{
    stitch(3, 30, 0);
    alerts.answers = {platform::kAlertAlternateReturn, platform::kAlertAlternateReturn};  // No: leave it
    // Both answers have a type that disagrees with the typed name: TIFF is picked for graz.bmp,
    // and the remembered BMP stands for cath.tif. The name has to win both times.
    savePanels.answers = {{kTiff, path("graz.bmp"), true}, {-1, path("cath.tif"), true}};
    save()->clickSave();
    EXPECT_TRUE(QFile::exists(path("graz.bmp")));
    EXPECT_FALSE(QFile::exists(path("graz.bmp.tif")));
    QFile bmp(path("graz.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    // BMP files begin with the letters BM, so this proves that the content changed type and not
    // just the file name.
    EXPECT_EQ(bmp.read(2), "BM");

    save()->clickSave();  // BMP remembered, "cath.tif" typed
    ASSERT_EQ(savePanels.panels.size(), 2u);
    EXPECT_EQ(savePanels.panels[1].proposedType, Text("#ImageTypePopupMenu_BMP"));
    EXPECT_TRUE(QFile::exists(path("cath.tif")));
    EXPECT_FALSE(QFile::exists(path("cath.tif.bmp")));
    platform::ImageFile tiff;
    ASSERT_TRUE(platform::ReadImageFile(path("cath.tif").toStdString(), tiff).ok());
    EXPECT_EQ(tiff.format, platform::ImageFormat::Tiff);
}

// While the adjust dialog shows, the status bar tells the size it would save, not the old one.
TEST_F(SavePhaseTest, TheStatusBarFollowsTheAdjustDialogsSize)
{
    stitch(3, 30, 0);
    CPanoquiltCntr* main = nib()->mainController();
    const QSizeF whole = model()->saveImageSizeOrg();
    const QString before = main->mTxtFocalLength_State->text();
    QString during;
    CAdjustingDialogWinCntr* window = CAdjustingDialogWinCntr::sharedAdjustingDialogWinCntr();
    // showAdjustingDialog() does not return until the dialog closes, so the edit is queued
    // beforehand and runs inside the dialog's event loop. The lambda may refer to locals because
    // it has run by the time the call returns.
    QTimer::singleShot(0, window, [&] {
        window->mReductionRatioTextField->setText("50");
        // Setting the text from code is not typing, so the handler for a changed field is called
        // directly.
        window->controlTextDidChange();
        during = main->mTxtFocalLength_State->text();
        // Closing the window lets showAdjustingDialog() return; without it the test would hang.
        window->clickClose();
    });
    main->showAdjustingDialog();
    // The expected size is cut to whole pixels, not rounded: a width of 1001 at 50 percent gives
    // 500.
    const QString half =
        platform::FormatString(Text("#ImageSize0X1"), {int(whole.width() * 50 / 100), int(whole.height() * 50 / 100)});
    // Makes sure the halved size reads differently from the old text, since otherwise the two
    // checks below would pass with a status bar that was not updated.
    EXPECT_NE(before, half);
    EXPECT_EQ(during, half);
    EXPECT_EQ(main->mTxtFocalLength_State->text(), half);
}

TEST(SavePanelNames, ATypedExtensionNamesItsTypeOrGetsTheRequiredOne)
{
    platform::SavePanel panel;
    panel.setRequiredFileType("TIF");
    QStringList asked;
    // Stands in for the save accessory: it notes each extension it is asked about, accepts bmp and
    // mov in any case and switches the panel to that type, and turns down the rest.
    panel.typeForExtension = [&](const QString& extension) {
        asked << extension;
        if (extension.compare("bmp", Qt::CaseInsensitive) != 0 && extension.compare("mov", Qt::CaseInsensitive) != 0)
            return false;
        panel.setRequiredFileType(extension.toUpper());
        return true;
    };
    EXPECT_EQ(platform::ChosenSaveName(&panel, "graz.bmp", QString()), "graz.bmp");
    EXPECT_EQ(panel.requiredFileType(), "BMP");
    // The accepted extension changed the required type to BMP, so TIF is set again before the next
    // name is tried.
    panel.setRequiredFileType("TIF");
    EXPECT_EQ(platform::ChosenSaveName(&panel, "/out/walk.MOV", QString()), "/out/walk.MOV");
    panel.setRequiredFileType("TIF");
    EXPECT_EQ(platform::ChosenSaveName(&panel, "pano.v2", QString()), "pano.v2.tif");  // no type of ours
    EXPECT_EQ(platform::ChosenSaveName(&panel, "pano.tiff", QString()), "pano.tiff");  // the type's own
    // The dot belongs to the folder and not to the file name, so the name counts as having no
    // extension and gets the required one, in lower case.
    EXPECT_EQ(platform::ChosenSaveName(&panel, "my.dir/pano", QString()), "my.dir/pano.tif");
    // The callback was not asked about "tiff", which already fits the required TIF, nor about the
    // name without an extension. "MOV" arrives as typed, with its case kept.
    EXPECT_EQ(asked, QStringList({"bmp", "MOV", "v2"}));
    // Without a panel there is no type to switch to, so the extension passed as the third argument
    // is appended even after ".bmp".
    EXPECT_EQ(platform::ChosenSaveName(nullptr, "graz.bmp", "JPG"), "graz.bmp.jpg");
}

TEST_F(SavePhaseTest, AWideBmpIsAskedAboutAndNoShowsThePanelAgain)
{
    stitch(3, 30, 0);
    // The size is set on the model directly, so the question can be provoked without a panorama
    // that is really this wide.
    model()->setSaveImageSize(QSizeF(10001, 3000));
    alerts.answers = {platform::kAlertAlternateReturn};
    // The first answer leads to the question, which is answered No; the second one cancels the
    // panel that comes back and so ends the save.
    savePanels.answers = {{kBmp, path("wide.bmp")}, {-1, QString()}};
    save()->clickSave();
    EXPECT_EQ(alerts.messages(), QStringList{Text("#WarningMsg_21000")});
    ASSERT_EQ(savePanels.panels.size(), 2u);
    EXPECT_EQ(savePanels.panels[1].directory, savePanels.panels[0].directory);
    EXPECT_EQ(savePanels.panels[1].proposedName, savePanels.panels[0].proposedName);
    // The pop-up keeps the BMP just picked although no file was saved with it.
    EXPECT_EQ(savePanels.panels[1].proposedType, Text("#ImageTypePopupMenu_BMP"));
    EXPECT_FALSE(QFile::exists(path("wide.bmp")));
}

TEST_F(SavePhaseTest, AFailedOrCancelledSaveIsReportedAndOffersNothingToOpen)
{
    stitch(3, 30, 0);
    // An existing file with known bytes, to show later that a cancelled save neither truncates nor
    // replaces its target.
    imagetest::WriteBytes(path("old.jpg").toStdString(), {'o', 'l', 'd'});
    NotificationLog log({platform::notify::kOpenDocuments});

    // A folder that does not exist takes no file, and the alert says so below its message.
    savePanels.answers = {{kJpeg, path("missing/pano.jpg")}};
    save()->clickSave();
    EXPECT_EQ(alerts.messages(), QStringList{Text("#SaveErrors_WriteFailed")});
    ASSERT_EQ(alerts.shown.size(), 1u);
    // The detail text has word joiners, U+2060, inside the path to keep it on one line. They are
    // taken out of a copy, because remove() changes the string in place.
    EXPECT_EQ(QString(alerts.shown[0].informative).remove(QChar(0x2060)),
              platform::FormatString(Text("#SaveDetail_NoFolder"), {QFileInfo(path("missing/pano.jpg")).absolutePath()}));

    // Cancel in the progress dialog: nothing written, nothing said. The full-size render is
    // there already, so the dialog that takes the click is the save's.
    finalImage();
    alerts.shown.clear();
    // Runs once the save processes events. If no progress dialog were current then, nothing would
    // be clicked, the save would go through, and the check of the old bytes would fail.
    QTimer::singleShot(0, [] {
        if (CQLTProgressCtrl* progress = CQLTProgressCtrl::current())
            progress->_button->click();
    });
    savePanels.answers = {{kJpeg, path("old.jpg")}};
    save()->clickSave();
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(imagetest::ReadBytes(path("old.jpg").toStdString()), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(log.count(platform::notify::kOpenDocuments), 0);
}

TEST_F(SavePhaseTest, AFullCircleBecomesAPanoramaMovie)
{
    stitch(12, 30, 3, 320, 240);
    ASSERT_EQ(model()->getMergeDir(), 3);
    // A still image first, of a narrower crop; the movie after it takes the whole circle.
    tagRECT crop = bridge()->getMergeImage().midCropRect;
    // Taking 60 pixels off each side leaves the still clearly short of the full circle, which the
    // comparison of angles further down depends on.
    crop.left += 60;
    crop.right -= 60;
    bridge()->setMiddleCropRect(crop);
    alerts.answers = {platform::kAlertAlternateReturn};
    savePanels.answers = {{kJpeg, path("circle.jpg")}};
    save()->clickSave();
    QString final;
    float stillAngle = 0, angle = 0;
    // The angle is read now, before a movie is saved, so that it describes the cropped still.
    ASSERT_TRUE(bridge()->getFinalImageFile(final, stillAngle, false));  // the still's render, kept
    alerts.shown.clear();

    // Cancelled compression settings write nothing.
    // Answered once it shows: the full-size render runs its own progress dialog before it.
    auto answerCompression = [](bool ok) {
        // The timer outlives this call, so it captures by value. Every 10 ms it looks at the
        // active modal widget; the cast yields null for a progress dialog, and the polling goes on
        // until the compression dialog appears.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, ok] {
            if (auto* dialog = dynamic_cast<CQLTCompressionDialog*>(QApplication::activeModalWidget())) {
                // Stopped before the click, which can process further events and would otherwise
                // let the timer fire again. Deletion is deferred because this code runs inside the
                // timer's own signal.
                poll->stop();
                poll->deleteLater();
                (ok ? dialog->mBtnOK : dialog->mBtnCancel)->click();
            }
        });
        poll->start(10);
    };
    savePanels.answers = {{kMovie, path("circle.mov")}};
    answerCompression(false);
    save()->clickSave();
    EXPECT_FALSE(QFile::exists(path("circle.mov")));
    // Cancelling was the user's choice, so it must not be reported as a failure.
    EXPECT_TRUE(alerts.shown.empty());

    alerts.answers = {platform::kAlertDefaultReturn};
    NotificationLog log({platform::notify::kOpenDocumentQTVR});
    savePanels.answers = {{kMovie, path("circle.mov")}};
    answerCompression(true);
    save()->clickSave();
    EXPECT_EQ(savePanels.panels.back().requiredType, "MOV");
    EXPECT_EQ(alerts.messages(), QStringList{Text("#WarningMsg_20004")});
    EXPECT_EQ(log.count(platform::notify::kOpenDocumentQTVR), 1);
    // The dialog was accepted unchanged, so this is the codec that default movie settings carry.
    EXPECT_EQ(save()->spatialSettings().codec, "cvid");

    // The movie's render spans the circle, not the still's crop.
    ASSERT_TRUE(bridge()->getFinalImageFile(final, angle, true));
    platform::ImageFile whole;
    ASSERT_TRUE(platform::ReadImageFile(final.toStdString(), whole).ok());
    // The stitch estimates the angle, so some deviation from 360 is allowed. The still has to be
    // at least 15 degrees narrower, which shows that its crop was not reused.
    EXPECT_NEAR(angle, 360, 10);
    EXPECT_LT(stillAngle, angle - 15);

    platform::Movie movie;
    std::string reason;
    ASSERT_TRUE(platform::ReadMovieFile(path("circle.mov").toStdString(), movie, reason)) << reason;
    ASSERT_EQ(movie.tracks.size(), 3u);
    const platform::MovieTrack& image = movie.tracks[2];
    EXPECT_EQ(movie.tracks[0].mediaType, "qtvr");
    EXPECT_EQ(movie.tracks[1].mediaType, "pano");
    EXPECT_EQ(image.format(), "cvid");
    EXPECT_EQ(image.samples.size(), 24u);
    // The tiles: the panorama's whole width in 24 strips, each turned a quarter.
    EXPECT_EQ(int(image.width), whole.pixels.height);
    EXPECT_EQ(int(image.height), whole.pixels.width / 24);
    // The panorama track has to name the tile track by its id, as this reference is what links the
    // two. The pointer is checked first because the next line dereferences it.
    ASSERT_NE(movie.tracks[1].Reference("imgt"), nullptr);
    EXPECT_EQ(*movie.tracks[1].Reference("imgt"), std::vector<uint32_t>{image.id});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::ReadSampleBytes(path("circle.mov").toStdString(), movie.tracks[1].samples[0], bytes));
    platform::QtAtomContainer sample;
    ASSERT_TRUE(platform::QtAtomContainer::Parse(bytes.data(), bytes.size(), sample));
    const platform::QtAtom* pdat = sample.root().Child("pdat");
    ASSERT_NE(pdat, nullptr);
    // Reads three big-endian 32-bit values starting 48 bytes into the atom's data. The reader
    // moves on with each call, so the order of the next three checks matters.
    platform::ByteReader fields(pdat->data.data() + 48, 12);
    EXPECT_EQ(fields.BE32(), image.width);          // image size: the panorama's height
    EXPECT_EQ(fields.BE32(), image.height * 24);    // and 24 strips
    // Two 16-bit fields are read as one number: 1 in the upper half and 24 in the lower make
    // 65560.
    EXPECT_EQ(fields.BE32(), (1u << 16) | 24u);     // frames 1 x 24
    // An outside check that runs only where ffprobe is installed. Error output is merged into the
    // result, so any complaint about the file breaks the comparison.
    if (access("/usr/bin/ffprobe", X_OK) == 0) {
        const std::string probe = imagetest::Capture("/usr/bin/ffprobe -v error -show_entries "
                                                     "stream=codec_tag_string,duration,width,height -of csv=p=0 '" +
                                                     path("circle.mov").toStdString() + "' 2>&1");
        EXPECT_EQ(probe, "qtvr,2.000000\npano,2.000000\ncvid," + std::to_string(image.width) + "," +
                             std::to_string(image.height) + ",2.000000\n")
            << probe;
    }
    // Both work items must be gone from the process's private folder once the movie is written.
    for (const char* work : {"/.temp", "/.tile"})
        EXPECT_FALSE(QFile::exists(QString::fromStdString(platform::PrivateTempFolder::Process().path()) + work));
}

TEST_F(SavePhaseTest, TheSaveViewCentresThePanoramaAndZoomsIt)
{
    stitch(3, 30, 0);
    CImgViewSave* view = save()->_saveView;
    CQLTSaveItemView* item = view->saveItemView();
    ASSERT_NE(item, nullptr);
    const QImage& middle = model()->stitchResultImage()->getMiddleImageNS();
    // The view starts at a quarter of the panorama's size, with fractions dropped by the integer
    // division.
    EXPECT_EQ(item->imageViewFrame().size(), QSizeF(middle.width() / 4, middle.height() / 4));
    EXPECT_TRUE(item->cropGroupView()->isVisibleTo(item));
    // Copied before zooming, so the checks on margin and centring are about the first layout.
    const QRect placed = item->geometry();
    EXPECT_GE(placed.left(), 12);
    EXPECT_EQ(placed.left(), (view->width() - placed.width()) / 2);
    save()->clickZoomUp();
    save()->clickZoomUp();
    save()->clickZoomUp();  // 200 %
    EXPECT_EQ(save()->getZoomRate(), 200);
    EXPECT_EQ(item->imageViewFrame().size(), QSizeF(middle.size()) * 2);
    // At double size the view has to grow with the item and still leave the margin of 12 pixels on
    // both sides, 24 together.
    EXPECT_GE(view->width(), item->width() + 24);
    // 200 percent is the upper end of the zoom, so the button for enlarging must switch itself off
    // there.
    EXPECT_FALSE(save()->mBtnBig->isEnabled());
}

TEST(CompressionDialog, OffersTheCodecsWithTheirDepthsAndGivesTheChoiceBack)
{
    QImage test(120, 120, QImage::Format_RGB32);
    test.fill(QColor(200, 120, 40));
    save::MovieSettings settings;
    // Codec codes are four characters long, so the trailing space is part of the code and the
    // lookup fails without it.
    settings.codec = "rle ";
    settings.depth = platform::kGreyDepth;
    settings.spatialQuality = platform::kCodecNormalQuality;
    CQLTCompressionDialog dialog(test, settings);
    EXPECT_EQ(dialog.mPopUpCodec->currentData().toString(), "rle ");
    EXPECT_EQ(dialog.mPopUpDepth->currentText(), Text("#CompressionDialog_256Grays"));
    EXPECT_EQ(dialog.settings().spatialQuality, platform::kCodecNormalQuality);
    // Grey tiles come back grey in the test image.
    const QColor shown = dialog.compressedTestImage().pixelColor(10, 10);
    // The source colour has three different channel values, so equal ones here can only come from
    // the conversion to grey.
    EXPECT_EQ(shown.red(), shown.green());
    EXPECT_EQ(shown.green(), shown.blue());

    // Every codec listed can be chosen; Graphics stores the platform's 256 colours, None the
    // pixels as they are.
    auto* items = qobject_cast<QStandardItemModel*>(dialog.mPopUpCodec->model());
    ASSERT_NE(items, nullptr);
    for (int i = 0; i < items->rowCount(); ++i)
        EXPECT_TRUE(items->item(i)->isEnabled()) << items->item(i)->text().toStdString();
    // The 256-colour row expects each channel at the nearest multiple of 51: 200 becomes 204
    // (0xCC), 120 becomes 102 (0x66) and 40 becomes 51 (0x33). The uncompressed row expects the
    // source colour untouched.
    const struct {
        const char* codec;
        const char* depthKey;
        int depth;
        QColor shown;
    } stored[] = {{"smc ", "#CompressionDialog_256Colors", 8, QColor(0xCC, 0x66, 0x33)},
                  {"raw ", "#CompressionDialog_MillionsOfColors", 24, QColor(200, 120, 40)}};
    for (const auto& c : stored) {
        SCOPED_TRACE(c.codec);
        dialog.mPopUpCodec->setCurrentIndex(dialog.mPopUpCodec->findData(QString(c.codec)));
        // Choosing a codec refills the depth list, and these codecs leave a single entry in it.
        ASSERT_EQ(dialog.mPopUpDepth->count(), 1);
        EXPECT_EQ(dialog.mPopUpDepth->currentText(), Text(c.depthKey));
        EXPECT_EQ(dialog.settings().codec, c.codec);
        EXPECT_EQ(dialog.settings().depth, c.depth);
        EXPECT_EQ(dialog.compressedTestImage().pixelColor(10, 10), c.shown);
    }

    // Video stores thousands of colours only.
    dialog.mPopUpCodec->setCurrentIndex(dialog.mPopUpCodec->findData(QString("rpza")));
    ASSERT_EQ(dialog.mPopUpDepth->count(), 1);
    // The top of the slider has to map to the codec's maximum quality.
    dialog.mSliderQuality->setValue(dialog.mSliderQuality->maximum());
    const save::MovieSettings chosen = dialog.settings();
    EXPECT_EQ(chosen.codec, "rpza");
    EXPECT_EQ(chosen.depth, 16);
    EXPECT_EQ(chosen.spatialQuality, platform::kCodecMaxQuality);

    // No final image: nothing to choose from, and the settings stay.
    save::MovieSettings kept;
    EXPECT_EQ(CQLTCompressionDialog::getCompression("/nonexistent/.BMP", kept), CQLTCompressionDialog::kImageNotLoadable);
    // The settings object is passed in to be filled, so the failed call must leave its default
    // codec as it was.
    EXPECT_EQ(kept.codec, "cvid");
}

TEST_F(SavePhaseTest, ThePanelStartsBesideThePhotosThenWhereTheLastSaveWentAndProposesANameFromThem)
{
    stitch(3, 30, 0);
    alerts.answers = {platform::kAlertAlternateReturn, platform::kAlertAlternateReturn};  // No: leave it
    // The folder has to exist beforehand, because saving into a missing one fails, as the test of
    // failed saves shows.
    ASSERT_TRUE(QDir().mkpath(path("out")));
    savePanels.answers = {{kTiff, path("out/first.tif")}, {kJpeg, path("out/second.jpg")}};
    save()->clickSave();
    save()->clickSave();
    ASSERT_EQ(savePanels.panels.size(), 2u);
    // No save folder was set on the model here, so the first panel falls back to the folder of the
    // photos.
    EXPECT_EQ(savePanels.panels[0].directory, QFileInfo(path("pan-01.jpg")).absolutePath());
    EXPECT_EQ(savePanels.panels[1].directory, QFileInfo(path("out/first.tif")).absolutePath());
    // The second proposal is again made from the photo's name and not from "first", the name just
    // saved.
    for (const auto& shown : savePanels.panels)
        EXPECT_EQ(shown.proposedName, platform::FormatString(Text("#SavePanel_ProposedName"), {"pan-01"}));
    // The name comes from the photo in the first cell, not the one opened first.
    model()->reverseItem();
    // Reversing three photos puts pan-03 in the first cell. The name is asked for directly,
    // without another panel.
    EXPECT_EQ(save()->proposedSaveName(), platform::FormatString(Text("#SavePanel_ProposedName"), {"pan-03"}));
    EXPECT_EQ(savePanels.panels[0].typeDescription, Text("#SavePanelFilter_TIFF"));
    EXPECT_EQ(savePanels.panels[1].typeDescription, Text("#SavePanelFilter_JPEG"));
    EXPECT_TRUE(QFile::exists(path("out/second.jpg")));
}

TEST(SaveFailureDetails, NameTheFolderForTheSystemsReasonsAndTheFileForTheWritersOwn)
{
    struct Case {
        int error;
        const char* key;
    } cases[] = {{EACCES, "#SaveDetail_NoPermission"}, {EROFS, "#SaveDetail_ReadOnly"}, {ENOSPC, "#SaveDetail_DiskFull"},
                 {ENOENT, "#SaveDetail_NoFolder"}};
    for (const Case& c : cases) {
        save::SaveOutcome outcome;
        outcome.code = platform::ImageCode::WriteFailed;
        outcome.reason = "could not be written completely";
        // With a system error set, the message names the folder and leaves the writer's reason
        // out. The two outcomes further down have no system error and show the file name with the
        // reason instead.
        outcome.systemError = c.error;
        QString shown = SaveFailureDetail(outcome, "/photos/out/pano.jpg");
        shown.remove(QChar(0x2060));
        EXPECT_EQ(shown, platform::FormatString(Text(c.key), {"/photos/out"})) << c.key;
    }
    save::SaveOutcome tooLarge;
    tooLarge.code = platform::ImageCode::TooLarge;
    tooLarge.reason = "is wider than the format allows";
    // Only the file name appears, not its path. Here the reason reads on as a sentence, while the
    // library's text in the next case is set off by a colon.
    EXPECT_EQ(SaveFailureDetail(tooLarge, "/photos/out/pano.bmp"), "pano.bmp is wider than the format allows");
    save::SaveOutcome library;
    library.code = platform::ImageCode::WriteFailed;
    library.reason = "Output file write error";
    EXPECT_EQ(SaveFailureDetail(library, "/photos/pano.jpg"), "pano.jpg: Output file write error");
}

TEST(SaveFailureDetails, TheFolderIsNeverBrokenAcrossTwoLines)
{
    platform::MainBundle::setBundlePath(PANOQUILT_BUNDLE_DIR);
    // This test has no ShellTest set-up, so it chooses the bundle and loads its strings itself.
    // The path must be set first, since the reload reads from it.
    platform::StringsTable::reloadMainTable();
    // The path holds spaces, slashes and a hyphen, places where a text layout might otherwise
    // break the line.
    const QString folder = QStringLiteral("/media/card one/DCIM/100-PANO/read only");
    save::SaveOutcome outcome;
    outcome.code = platform::ImageCode::WriteFailed;
    outcome.reason = "could not be written completely";
    outcome.systemError = EROFS;
    const QString shown = SaveFailureDetail(outcome, folder + "/pano.jpg");
    // The text reads as the folder's path, and the layout finds no place to break inside it.
    QString read = shown;
    // Undoes the protection of the path: word joiners vanish and no-break spaces become ordinary
    // ones, so the remainder must equal the plain message.
    read.remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' '));
    EXPECT_EQ(read, platform::FormatString(Text("#SaveDetail_ReadOnly"), {folder}));
    const int start = int(shown.indexOf(QLatin1Char('/')));
    ASSERT_GE(start, 0);
    // Adding 4, the length of "only", moves the end just past the path.
    const int end = int(shown.indexOf(QStringLiteral("only"), start)) + 4;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, shown);
    // Walks through the permitted line breaks until -1 marks the end of the text. A break right
    // before or right after the path is fine, hence the strict comparisons.
    for (int at = lines.toNextBoundary(); at != -1; at = lines.toNextBoundary())
        EXPECT_FALSE(at > start && at < end) << "a line may break at " << at << " in " << shown.toStdString();
}

TEST(CompressionDialog, EveryCompressorDepthAndQualityShowsItsTestImageInsideTheScalersBuffers)
{
    // The size of a final image's test square is not a multiple of the scaler's blocks.
    QImage test(203, 131, QImage::Format_RGB32);
    // The channels change at different rates, so neighbouring pixels differ and the codecs get
    // real detail to compress. The bottom right pixel (202, 130), for instance, has red 202, green
    // 260 - 256 = 4 and blue 332 - 256 = 76.
    for (int y = 0; y < test.height(); ++y)
        for (int x = 0; x < test.width(); ++x)
            test.setPixelColor(x, y, QColor(x % 256, (y * 2) % 256, (x + y) % 256));
    int buffers = 0, overrun = 0;
    // Set before the dialog is built, so that compression done during construction is counted too.
    // The lambda refers to local counters, which is why the observer is removed again before the
    // function ends.
    platform::ScalerBuffer::SetGuardObserver([&](bool intact) { ++buffers, overrun += intact ? 0 : 1; });
    CQLTCompressionDialog dialog(test, save::MovieSettings{});
    for (int codec = 0; codec < dialog.mPopUpCodec->count(); ++codec) {
        dialog.mPopUpCodec->setCurrentIndex(codec);
        // The number of depths depends on the codec just chosen, so it is read inside the outer
        // loop.
        for (int depth = 0; depth < dialog.mPopUpDepth->count(); ++depth) {
            dialog.mPopUpDepth->setCurrentIndex(depth);
            for (int quality = dialog.mSliderQuality->minimum(); quality <= dialog.mSliderQuality->maximum(); ++quality) {
                SCOPED_TRACE(dialog.mPopUpCodec->currentText().toStdString() + " " +
                             dialog.mPopUpDepth->currentText().toStdString() + " " + std::to_string(quality));
                dialog.mSliderQuality->setValue(quality);
                EXPECT_FALSE(dialog.compressedTestImage().isNull());
            }
        }
    }
    platform::ScalerBuffer::SetGuardObserver(nullptr);
    // If no buffer had been reported, an overrun count of zero would prove nothing.
    EXPECT_GT(buffers, 0);
    EXPECT_EQ(overrun, 0);
}
