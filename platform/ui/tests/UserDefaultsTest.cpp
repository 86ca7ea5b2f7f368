/*
 * Checks the defaults store with a file in a temporary directory. The fixture points the one
 * standard store at that file before each test and at an empty path afterwards. Tests write by key
 * and read back as plain objects, dictionaries or arrays, and one sets the storage file again to
 * show that values reach the disk. The dictionary and array reads answer nothing when the key is
 * absent or holds the other kind.
 */
#include "ui/UserDefaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using platform::UserDefaults;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { UserDefaults::useStorageFile(dir.filePath("defaults.ini")); }
    void TearDown() override { UserDefaults::useStorageFile(QString()); }
    UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    // GoogleTest makes a new fixture object for each test, so SetUp starts with an empty
    // directory.
    QTemporaryDir dir;
};

}  // namespace

TEST_F(UserDefaultsTest, AbsentKeysAnswerNothingOfAnyKind)
{
    EXPECT_FALSE(defaults().hasKey("MainWindow"));
    EXPECT_FALSE(defaults().objectForKey("MainWindow").isValid());
    EXPECT_FALSE(defaults().dictionaryForKey("MainWindow"));
    EXPECT_FALSE(defaults().arrayForKey("UserLens_Array"));
}

TEST_F(UserDefaultsTest, ValuesDictionariesAndArraysSurviveAWriteToDisk)
{
    defaults().setObject(800, "DefaultMiddleSize");
    defaults().setObject(false, "MainGuidanceHide");
    defaults().setObject(QVariantMap{{"Window_x", 12.5}, {"Window_width", 640.0}}, "MainWindow");
    defaults().setObject(QVariantList{QVariantMap{{"FocalLength", 28}, {"LensName", "Wide"}, {"IsUserEdit", true}},
                                      QVariantMap{{"FocalLength", 90}, {"LensName", ""}, {"IsUserEdit", true}}},
                         "UserLens_Array");
    // The write has to succeed before the file is set again, or the reads below would prove
    // nothing.
    ASSERT_TRUE(defaults().synchronize());

    UserDefaults::useStorageFile(dir.filePath("defaults.ini"));  // read back from the file
    // Numbers are compared after toInt() or toFloat(), so the test does not fix the type in which
    // they come back.
    EXPECT_EQ(defaults().objectForKey("DefaultMiddleSize").toInt(), 800);
    // A stored false must differ from an absent key, and toBool() alone would give false for both.
    EXPECT_TRUE(defaults().objectForKey("MainGuidanceHide").isValid());
    EXPECT_FALSE(defaults().objectForKey("MainGuidanceHide").toBool());
    const auto window = defaults().dictionaryForKey("MainWindow");
    ASSERT_TRUE(window);
    EXPECT_FLOAT_EQ(window->value("Window_x").toFloat(), 12.5f);
    EXPECT_FLOAT_EQ(window->value("Window_width").toFloat(), 640.0f);
    // MainWindow holds a dictionary, so the array read must give nothing rather than an empty or
    // converted list.
    EXPECT_FALSE(defaults().arrayForKey("MainWindow"));
    const auto lenses = defaults().arrayForKey("UserLens_Array");
    ASSERT_TRUE(lenses);
    ASSERT_EQ(lenses->size(), 2);
    EXPECT_EQ(lenses->at(1).toMap().value("FocalLength").toInt(), 90);
    EXPECT_EQ(lenses->at(0).toMap().value("LensName").toString(), "Wide");
    EXPECT_TRUE(lenses->at(0).toMap().value("IsUserEdit").toBool());
    EXPECT_FALSE(defaults().dictionaryForKey("UserLens_Array"));
}

TEST_F(UserDefaultsTest, WritingAKeyAgainReplacesItsWholeValue)
{
    defaults().setObject(QVariantList{1, 2, 3}, "List");
    // The second list is shorter, so the old elements 2 and 3 would show up if the write only
    // covered the first position.
    defaults().setObject(QVariantList{7}, "List");
    EXPECT_EQ(defaults().objectForKey("List").toList(), QVariantList({7}));
    defaults().setObject(QVariantMap{{"a", 1}, {"b", 2}}, "Dict");
    // The two dictionaries share no key, so a merge would answer a, b and c.
    defaults().setObject(QVariantMap{{"c", 3}}, "Dict");
    EXPECT_EQ(defaults().objectForKey("Dict").toMap().keys(), QStringList({"c"}));
    defaults().removeObjectForKey("Dict");
    EXPECT_FALSE(defaults().hasKey("Dict"));
}
