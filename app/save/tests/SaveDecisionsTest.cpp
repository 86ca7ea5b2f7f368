// The save command's refusals and questions, and what follows a save, as tables.
#include <gtest/gtest.h>

#include <cstring>

#include "SaveDecisions.h"

using namespace platform;
using namespace save;

namespace {

// A null key means no message. Spelling it "none" keeps a failure readable and lets a plain string
// stand for the missing key in the comparisons below.
const char* Key(const char* key) { return key ? key : "none"; }

}  // namespace

// The BMP, PICT and JPEG width limits are tested from both sides. A fraction does not count for
// BMP, where 10000.9 proceeds and 10001 asks, but it does for PICT, where 4000.5 is refused.
TEST(SaveDecisions, SizeRefusalsAndQuestions)
{
    struct Case {
        const char* name;
        SaveType type;
        SaveSizes sizes;
        // At three bytes a pixel, 40000 x 40000 takes 4.8 billion bytes, more than the
        // 4,294,967,296 that 32 bits can count. The wide BMP is also past 10000, so its row shows
        // that a refusal wins over a question.
        SizeVerdict verdict;
        const char* key;
        // Compared for refused rows too. The two 3600 x 600 movies differ only in their last
        // number, 3 against 1, and that alone turns the expected value from true to false.
        bool wholeWidth;
    } cases[] = {
        {"BMP 10000 wide", SaveType::Bmp, {10000.9, 500, 0, 0, true, 0}, SizeVerdict::Proceed, nullptr, false},
        {"BMP 10001 wide", SaveType::Bmp, {10001, 500, 0, 0, true, 0}, SizeVerdict::Ask, "#WarningMsg_21000", false},
        {"BMP only the width counts", SaveType::Bmp, {500, 20000, 0, 0, true, 0}, SizeVerdict::Proceed, nullptr, false},
        {"PICT output 4000", SaveType::Pict, {3000, 500, 4000, 500, true, 0}, SizeVerdict::Proceed, nullptr, false},
        {"PICT output 4001", SaveType::Pict, {3000, 500, 4000.5, 500, true, 0}, SizeVerdict::Refuse, "#ErrorMsg_10006", false},
        {"movie as high as wide", SaveType::QuickTimeVR, {800, 800, 800, 800, false, 3}, SizeVerdict::Refuse, "#WarningMsg_20006", true},
        {"movie of a circle", SaveType::QuickTimeVR, {3600, 600, 3600, 600, true, 3}, SizeVerdict::Proceed, nullptr, true},
        {"movie of a row", SaveType::QuickTimeVR, {3600, 600, 3600, 600, true, 1}, SizeVerdict::Proceed, nullptr, false},
        {"JPEG wider than its format", SaveType::Jpeg, {65501, 500, 65501, 500, true, 0}, SizeVerdict::Refuse, "#SaveErrors_ImageTooLarge", false},
        {"JPEG at its limit", SaveType::Jpeg, {65500, 500, 65500, 500, true, 0}, SizeVerdict::Proceed, nullptr, false},
        {"TIFF past 4 GB", SaveType::Tiff, {40000, 40000, 40000, 40000, true, 0}, SizeVerdict::Refuse, "#SaveErrors_ImageTooLarge", false},
        {"wide BMP past 4 GB", SaveType::Bmp, {40000, 40000, 40000, 40000, true, 0}, SizeVerdict::Refuse, "#SaveErrors_ImageTooLarge", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SizeDecision d = DecideSaveSize(c.type, c.sizes);
        EXPECT_EQ(d.verdict, c.verdict);
        EXPECT_STREQ(Key(d.messageKey), Key(c.key));
        EXPECT_EQ(d.wholeWidth, c.wholeWidth);
    }
}

TEST(SaveDecisions, WhatFollowsASave)
{
    struct Case {
        const char* name;
        SaveType type;
        // The failed BMP row sets saveFolder and still expects no post, so the folder flag counts
        // only after a successful save.
        bool saved, saveFolder;
        bool postIB, ask;
        const char* notification;
    } cases[] = {
        {"still image", SaveType::Jpeg, true, false, false, true, "openDocuments"},
        {"still image from the browser", SaveType::Tiff, true, true, true, true, "openDocuments"},
        {"movie", SaveType::QuickTimeVR, true, false, false, true, "openDocumentQTVR"},
        {"failed save", SaveType::Bmp, false, true, false, false, nullptr},
        {"failed movie", SaveType::QuickTimeVR, false, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AfterSave after = DecideAfterSave(c.type, c.saved, c.saveFolder);
        EXPECT_EQ(after.postOpenDocumentsIB, c.postIB);
        EXPECT_EQ(after.askOpen, c.ask);
        EXPECT_STREQ(Key(after.openNotification), Key(c.notification));
        EXPECT_STREQ(Key(after.questionKey), c.ask ? "#WarningMsg_20004" : "none");
    }
}

TEST(SaveTypes, TableOfTypes)
{
    int count = 0;
    const SaveTypeRow* rows = SaveTypeRows(&count);
    // Fatal, because the loop below uses this count to index arrays of five entries.
    ASSERT_EQ(count, 5);
    const char* extensions[] = {"PCT", "JPG", "BMP", "TIF", "MOV"};
    const char* types[] = {"PICT", "JPEG", "BMP ", "TIFF", ""};
    for (int i = 0; i < count; ++i) {
        EXPECT_STREQ(rows[i].extension, extensions[i]);
        EXPECT_STREQ(rows[i].hfsType, types[i]);
        // Compares addresses: the lookup must return the table's own row, and two rows sharing a
        // key would fail here.
        EXPECT_EQ(RowOfKey(rows[i].key), &rows[i]);
    }
    EXPECT_EQ(RowOfKey("#ImageTypePopupMenu_GIF"), nullptr);
}
