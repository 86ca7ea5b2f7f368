/*
 * Checks the preference store through its shared instance: the values a fresh user sees, the lens
 * list with built-in lenses first and the user's after them, and the choice of the default lens.
 * Persistence is tested by writing through prefs() and then calling reread(), which points the
 * defaults at defaults.ini again and drops the shared instance before asking for a new one.
 * Because prefs() fetches the instance on each call, it follows such a reset.
 */
#include "prefs/CPreferences.h"
#include "ui/MainBundle.h"
#include "ui/UserDefaults.h"

#include "ShellFixture.h"

#include <QTemporaryDir>

namespace {

class PreferencesTest : public ShellTest {
protected:
    CPreferences* prefs() { return CPreferences::sharedPreferences(); }
    // A new instance over the same file, as the next start reads it.
    CPreferences* reread()
    {
        platform::UserDefaults::useStorageFile(path("defaults.ini"));
        CPreferences::resetSharedPreferences();
        return CPreferences::sharedPreferences();
    }
};

}  // namespace

TEST_F(PreferencesTest, AFreshUserGetsTheDefaults)
{
    EXPECT_EQ(prefs()->defaultShootingMode(), 0);
    EXPECT_EQ(prefs()->middleSize(), 400);
    EXPECT_EQ(prefs()->getMainWindow(), QRectF(0, 0, 640, 400));
    EXPECT_FALSE(prefs()->isPrefMainWindowBounds());
    EXPECT_FALSE(prefs()->isStdBounds());
    EXPECT_TRUE(prefs()->getMainGuidanceVisible());
    EXPECT_TRUE(prefs()->getSubGuidanceVisible());
    // The built-in list alone, its first 35 mm lens as the default.
    const QVariantList lenses = prefs()->lensArray();
    ASSERT_EQ(lenses.size(), prefs()->builtInLensCount());
    ASSERT_GT(lenses.size(), 0);
    EXPECT_EQ(lenses[prefs()->defaultIndex()].toMap().value("FocalLength").toInt(), 35);
    for (const QVariant& lens : lenses)
        EXPECT_FALSE(lens.toMap().value("IsUserEdit").toBool());
}

TEST_F(PreferencesTest, EverySettingIsOnDiskWhenItsSetterReturns)
{
    // The values written here all differ from the fresh user's defaults, so a setter that did not
    // reach the disk would show up after the reread.
    prefs()->setDefaultShootingMode(2);
    prefs()->setMiddleSize(800);
    prefs()->setMainWindow(QRectF(12, 34, 700, 500), true);
    prefs()->setMainGuidanceVisible(false);
    prefs()->setSubGuidanceVisible(false);

    CPreferences* next = reread();
    EXPECT_EQ(next->defaultShootingMode(), 2);
    EXPECT_EQ(next->middleSize(), 800);
    EXPECT_EQ(next->getMainWindow(), QRectF(12, 34, 700, 500));
    EXPECT_TRUE(next->isPrefMainWindowBounds());
    EXPECT_TRUE(next->isStdBounds());
    EXPECT_FALSE(next->getMainGuidanceVisible());
    EXPECT_FALSE(next->getSubGuidanceVisible());
    // The key says "hide" and holds the visible state: hiding stores NO.
    const QVariant stored = platform::UserDefaults::standardUserDefaults().objectForKey("MainGuidanceHide");
    // An invalid QVariant also converts to false, so without this check a missing key would pass
    // the next expectation.
    ASSERT_TRUE(stored.isValid());
    EXPECT_FALSE(stored.toBool());
    const auto frame = platform::UserDefaults::standardUserDefaults().dictionaryForKey("MainWindow");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->keys(), QStringList({"Window_height", "Window_width", "Window_x", "Window_y"}));
}

TEST_F(PreferencesTest, UserLensesFollowTheBuiltInOnesAndAreDeletedByTheirPlaceInTheList)
{
    const int builtIn = prefs()->builtInLensCount();
    prefs()->addLens(28, "Mine");
    prefs()->addLens(90, "");
    QVariantList lenses = reread()->lensArray();
    ASSERT_EQ(lenses.size(), builtIn + 2);
    EXPECT_EQ(lenses[builtIn].toMap(), QVariantMap({{"FocalLength", 28}, {"LensName", "Mine"}, {"IsUserEdit", true}}));
    EXPECT_EQ(lenses[builtIn + 1].toMap().value("FocalLength").toInt(), 90);

    prefs()->deleteLens(0);            // a built-in lens: not the user's to delete
    prefs()->deleteLens(builtIn + 5);  // past the end
    EXPECT_EQ(prefs()->lensArray().size(), builtIn + 2);
    // Indices count through the joined list, so builtIn is the 28 mm lens. Once it is gone, the 90
    // mm lens moves up from builtIn + 1 to builtIn.
    prefs()->deleteLens(builtIn);      // the first user lens
    lenses = reread()->lensArray();
    ASSERT_EQ(lenses.size(), builtIn + 1);
    EXPECT_EQ(lenses[builtIn].toMap().value("FocalLength").toInt(), 90);
}

TEST_F(PreferencesTest, TheDefaultLensIsTheFirstOf35mmOrElseTheFirstUserLens)
{
    auto lens = [](int focal) { return QVariant(QVariantMap{{"FocalLength", focal}}); };
    struct Case {
        QVariantList lenses;
        int index;
    };
    // Of two 35 mm lenses the first wins, hence index 2 in the first row. Without one the result
    // is the list's size: 50 and 85 give 2, the place the first user lens takes once it is
    // appended. An empty list gives 0 by the same rule.
    const Case cases[] = {
        {{lens(24), lens(28), lens(35), lens(35)}, 2},
        {{lens(35)}, 0},
        {{lens(50), lens(85)}, 2},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPreferences::computeDefaultIndex(c.lenses), c.index);
}

TEST_F(PreferencesTest, WithoutTheBuiltInListOnlyTheUsersLensesRemain)
{
    QTemporaryDir emptyBundle;
    // The bundle path must change before the reset, so that the next instance looks for its
    // built-in list in the empty folder.
    platform::MainBundle::setBundlePath(emptyBundle.path());
    CPreferences::resetSharedPreferences();
    prefs()->addLens(50, "Only");
    EXPECT_EQ(prefs()->builtInLensCount(), 0);
    EXPECT_EQ(prefs()->defaultIndex(), 0);
    ASSERT_EQ(prefs()->lensArray().size(), 1);
    EXPECT_EQ(prefs()->lensArray()[0].toMap().value("LensName").toString(), "Only");
}
