/*
 * Feeds XML text to ReadPropertyList and inspects the result. Success is an empty error with the
 * data in nested QVariant maps and lists; failure is an invalid value together with an error text.
 */
#include "ui/PropertyList.h"

#include <gtest/gtest.h>

using platform::ReadPropertyList;

TEST(PropertyListTest, ReadsDictionariesArraysAndScalars)
{
    const auto result = ReadPropertyList(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>AppLens_Array</key>
  <array>
    <dict><key>FocalLength</key><integer>35</integer><key>LensName</key><string>Wide &amp; bright</string>
          <key>IsUserEdit</key><false/></dict>
    <real>2.5</real><true/>
  </array>
</dict></plist>)");
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    const QVariantList lenses = result.value.toMap().value("AppLens_Array").toList();
    // An assertion, because lenses[0] to lenses[2] below would be out of range on a shorter list.
    ASSERT_EQ(lenses.size(), 3);
    const QVariantMap lens = lenses[0].toMap();
    EXPECT_EQ(lens.value("FocalLength").toInt(), 35);
    EXPECT_EQ(lens.value("LensName").toString(), "Wide & bright");
    // The type is checked as well as the value, since a missing key would also give false from
    // toBool().
    EXPECT_EQ(lens.value("IsUserEdit").typeId(), QMetaType::Bool);
    EXPECT_FALSE(lens.value("IsUserEdit").toBool());
    EXPECT_DOUBLE_EQ(lenses[1].toDouble(), 2.5);
    EXPECT_TRUE(lenses[2].toBool());
}

TEST(PropertyListTest, MalformedInputIsAnErrorWithoutAValue)
{
    // The last text breaks off after a 1 that looks complete, so a half-read value must not be
    // returned.
    const char* cases[] = {
        "",
        "<html/>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><dict><key>a</key><integer>1",
    };
    for (const char* xml : cases) {
        const auto result = ReadPropertyList(xml);
        EXPECT_FALSE(result.value.isValid()) << xml;
        EXPECT_FALSE(result.error.isEmpty()) << xml;
    }
}

TEST(PropertyListTest, AbsurdNestingIsRefused)
{
    // All 100 arrays are closed again, so the XML is well formed and the depth alone has to cause
    // the error.
    QByteArray xml = "<plist>";
    for (int i = 0; i < 100; ++i)
        xml += "<array>";
    for (int i = 0; i < 100; ++i)
        xml += "</array>";
    xml += "</plist>";
    const auto result = ReadPropertyList(xml);
    EXPECT_FALSE(result.value.isValid());
    EXPECT_EQ(result.error, "nested too deeply");
}
