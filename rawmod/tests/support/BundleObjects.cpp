/*
 * Opens a plug-in bundle, binds its exports and takes one object per codec file through create,
 * unfocus, replace and dispose, then checks that the calls refuse a null object with 96.
 */
#include "support/BundleObjects.h"

#include <gtest/gtest.h>

#include "bundle/Bundle.h"
#include "support/ModuleExports.h"
#include "support/RawFixtures.h"

namespace rawtest {

// The ASSERT checks end only this function, so a caller that must stop as well has to test for a
// fatal failure itself.
void ExpectBundleMakesObjectsAndRefusesNull(
    const std::string &bundle, const std::string &family,
    const std::vector<std::pair<uint32_t, qltest::Bytes>> &files,
    size_t recordBytes) {
  platform::Bundle opened;
  ASSERT_EQ(platform::Bundle::OpenByName(PANOQUILT_PLUGINS_DIR, bundle, opened),
            0)
      << bundle;
  ModuleExports e;
  ASSERT_TRUE(e.bind(opened, family)) << family;
  ASSERT_FALSE(files.empty());
  for (const auto &[codec, file] : files) {
    BytesStream s(file);
    qlcRawInfo *raw = nullptr;
    ASSERT_EQ(e.create(s.stream, &raw), 0) << std::hex << codec;
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->info.codecId, codec);
    if (recordBytes)
      EXPECT_EQ(raw->record.size(), recordBytes) << std::hex << codec;
    EXPECT_EQ(e.unfocus(raw), 0);
    // The stream is given back after unfocus, and the object is disposed of while that stream
    // still exists.
    EXPECT_EQ(e.replace(raw, s.stream), 0);
    EXPECT_EQ(e.dispose(raw), 0);
  }
  BytesStream s(files.front().second);
  EXPECT_EQ(e.dispose(nullptr), 96);
  EXPECT_EQ(e.replace(nullptr, s.stream), 96);
  EXPECT_EQ(e.unfocus(nullptr), 96);
  EXPECT_EQ(e.develop(nullptr, 0, qlcDevelopRequest{}, 4, nullptr, s.stream),
            96);
}

} // namespace rawtest
