/*
 * Exercises the parser for quoted key and value pairs, the lookup through the shared main table
 * and the filling of format strings. Parsing gives a table even for bad input and lists the
 * problems in errors(), so the tests check entries and errors together. The main table and its
 * miss observer are process-wide state.
 */
#include "ui/StringsTable.h"

#include <gtest/gtest.h>

#include <QVariant>

using platform::FormatString;
using platform::StringsTable;

TEST(StringsTableTest, ReadsQuotedPairsWithCommentsAndEscapes)
{
    // The C++ literal undoes one level of escaping: \\n reaches the parser as a backslash and an
    // n, which it must turn into a newline itself.
    const StringsTable table = StringsTable::parse(
        "/* header\n comment */\n"
        "\"#A\" = \"Plain\";\n"
        "// a line comment\n"
        "\"#B\"=\"Two\\nlines, \\\"quoted\\\" and \\\\\" ;\n"
        "\"#C\" = \"Ünïcode ✓\";\n");
    EXPECT_TRUE(table.errors().isEmpty()) << table.errors().join("; ").toStdString();
    EXPECT_EQ(table.size(), 3);
    EXPECT_EQ(table.text("#A"), "Plain");
    EXPECT_EQ(table.text("#B"), "Two\nlines, \"quoted\" and \\");
    EXPECT_EQ(table.text("#C"), QString::fromUtf8("Ünïcode ✓"));
}

TEST(StringsTableTest, AMissingKeyAnswersTheKeyItself)
{
    const StringsTable table = StringsTable::parse("\"#A\" = \"x\";");
    EXPECT_EQ(table.text("#Nothing"), "#Nothing");
}

TEST(StringsTableTest, MalformedTextKeepsWhatCameBeforeAndNamesTheLine)
{
    struct Case {
        const char* text;
        int entries;
        const char* errorStart;
    };
    const Case cases[] = {
        {"\"#A\" = \"x\";\n\"#B\" = \"unterminated;\n", 1, "line 2"},
        {"\"#A\" = \"x\"\n\"#B\" = \"y\";", 0, "line 1"},
        {"\"#A\" \"x\";", 0, "line 1"},
        {"\"#A\" = \"x\";\n\"#A\" = \"y\";", 1, "line 2: #A given twice"},
        {"\"#A\" = \"x\"; /* open", 1, "line 1: comment"},
    };
    for (const Case& c : cases) {
        const StringsTable table = StringsTable::parse(c.text);
        EXPECT_EQ(table.size(), c.entries) << c.text;
        ASSERT_FALSE(table.errors().isEmpty()) << c.text;
        EXPECT_TRUE(table.errors().first().startsWith(c.errorStart)) << table.errors().first().toStdString();
    }
}

TEST(StringsTableTest, LookupsOfTheMainTableReportEveryMiss)
{
    StringsTable table = StringsTable::parse("\"#Known\" = \"Known text\";");
    StringsTable::setMainTable(table);
    QStringList misses;
    StringsTable::setMissObserver([&](const QString& key) { misses << key; });
    EXPECT_EQ(platform::LocalizedString("#Known"), "Known text");
    EXPECT_EQ(platform::LocalizedString("#Unknown"), "#Unknown");
    // The observer refers to the local list misses, so it must be gone before the test returns.
    StringsTable::setMissObserver({});
    StringsTable::reloadMainTable();
    EXPECT_EQ(misses, QStringList({"#Unknown"}));
}

TEST(StringsTableTest, FormatsFillSpecifiersFromTheValuesAndNeverPastThem)
{
    struct Case {
        const char* format;
        QVariantList values;
        const char* expected;
    };
    // A position such as %2$@ counts from 1. Specifiers beyond the last value become empty, so the
    // Quit case with one value ends in two spaces. Unknown specifiers and a lone percent sign stay
    // as typed.
    const Case cases[] = {
        {"No. of images: %d", {7}, "No. of images: 7"},
        {"%d x %d pixels %@", {640, 480, "True color"}, "640 x 480 pixels True color"},
        {"%@%@(%dL)", {"Version ", "3.1", 12}, "Version 3.1(12L)"},
        {"%2$@ before %1$@", {"one", "two"}, "two before one"},
        {"%.1f mm and %ld%%", {28.04, 100}, "28.0 mm and 100%"},
        {"Quit %@? %@ %d", {"Panoquilt"}, "Quit Panoquilt?  "},
        {"100% sure, %q stays", {}, "100% sure, %q stays"},
        {"trailing %", {}, "trailing %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatString(c.format, c.values), c.expected) << c.format;
}
