#include "ui/PanelService.h"

#include <gtest/gtest.h>

namespace {

// The saved file must carry the extension of the type it holds: a name typed with another
// extension gets the required one added, the long forms and any case are taken as they are.
TEST(NameWithRequiredExtension, KeepsMatchingNamesAndAddsTheExtensionOtherwise)
{
    struct Case {
        const char* name;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"pano.tif", "tif", "pano.tif"},
        {"pano.TIFF", "tif", "pano.TIFF"},
        {"pano.jpeg", "jpg", "pano.jpeg"},
        {"pano.PICT", "pct", "pano.PICT"},
        {"pano.mov", "mov", "pano.mov"},
        {"pano.pct", "tif", "pano.pct.tif"},
        {"pano.jpg", "bmp", "pano.jpg.bmp"},
        {"pano", "JPG", "pano.jpg"},
        {"my.holiday", "tif", "my.holiday.tif"},
        {".tif", "tif", ".tif.tif"},
        {"pano.tif", "", "pano.tif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::NameWithRequiredExtension(c.name, c.extension).toStdString(), c.expected)
            << c.name << " / " << c.extension;
}

TEST(DescribedNameFilter, NamesTheTypeAndListsItsExtensionsInLowerCase)
{
    EXPECT_EQ(platform::DescribedNameFilter("JPEG image", platform::AcceptedExtensions("JPG")),
              "JPEG image (*.jpg *.jpeg)");
    EXPECT_EQ(platform::DescribedNameFilter("TIFF image", platform::AcceptedExtensions("TIF")),
              "TIFF image (*.tif *.tiff)");
    EXPECT_EQ(platform::DescribedNameFilter("QuickTime VR movie", platform::AcceptedExtensions("MOV")),
              "QuickTime VR movie (*.mov)");
    EXPECT_EQ(platform::DescribedNameFilter("", {"bmp"}), "(*.bmp)");
    EXPECT_EQ(platform::DescribedNameFilter("BMP image", {}), "");
}

}  // namespace
