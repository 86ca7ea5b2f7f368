// The kit's files of the EC140 kind's modules (EC140, EC139, EC137, EC119_121 and EC131_129) in
// either byte order the heap format allows: a big-endian ("MM") file, every heap of it
// big-endian, develops to the little-endian ("II") file's eighth and thumbnail.
#include <gtest/gtest.h>

#include "support/RawFixtures.h"
#include "support/WholeDevelop.h"

using namespace rawtest;

namespace {

TEST(ByteOrderDevelop, AnMMFilesEighthAndThumbnailAreTheIIFiles)
{
    for (const std::shared_ptr<TestProfile>& p :
         {ec140Profile(), ec139Profile(), ec137Profile(), p03Profile(0x1190000), p04Profile(0x1310000)}) {
        qltest::VkfRawLayout desc = p->desc;
        const qltest::SensorPlane plane = qltest::makeRggbMosaic(p->mosaic);
        const qltest::Bytes ii = qltest::buildVkfRawFile(desc, plane);
        desc.order = qltest::Endian::Big;
        const qltest::Bytes mm = qltest::buildVkfRawFile(desc, plane);
        ASSERT_EQ(mm[0], 'M') << p->name;
        for (const auto& [mode, request] : {std::pair{2u, qlcDevelopRequest{2, 0, 0, 0, 0, 512}},
                                            std::pair{1u, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}}}) {
            const WholeDevelop little = developWhole(*p, ii, mode, request, 4, nullptr);
            const WholeDevelop big = developWhole(*p, mm, mode, request, 4, nullptr);
            ASSERT_EQ(little.status, 0) << p->name << " mode " << mode;
            ASSERT_EQ(big.status, 0) << p->name << " mode " << mode;
            ASSERT_FALSE(little.bytes.empty()) << p->name << " mode " << mode;
            EXPECT_TRUE(big.bytes == little.bytes) << p->name << " mode " << mode << " differs";
        }
    }
}

}  // namespace
