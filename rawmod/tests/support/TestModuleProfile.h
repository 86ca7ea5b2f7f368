// A module of the tests' own, made only to show that the framework's variation points work
// before a real module depends on them. It develops the files of the small EC140-kind sensor
// but differs from the EC140 module in four ways:
// - its develop-information record is 16 bytes longer, every slot 16 bytes further on;
// - its graph is EC140's with the A-filter aperture stage made by a module stage of the same
//   kind that gives no detail;
// - its EC138 codec neither checks nor adds the shot's sharpening amount, as the EC140 codec;
// - its sensor decoder is its own (the framework's decoder, counted).
#pragma once

#include <memory>

#include "support/RawFixtures.h"

namespace rawtest {

constexpr uint32_t kTestModuleLead = 16;

std::shared_ptr<TestProfile> testModuleProfile();

// How often the module's decoder and its A-filter aperture stage were made use of.
struct TestModuleCounts {
    int decodes = 0;
    int flatStages = 0;
};
TestModuleCounts& testModuleCounts();

}  // namespace rawtest
