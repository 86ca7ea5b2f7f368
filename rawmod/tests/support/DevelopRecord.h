// Every whole develop the framework's tests and the develop benchmark make goes through here, so
// that each one's output can be held to the bytes recorded for it. A develop is known by the
// test that makes it and its place among that test's develops; its record is a hash of the
// bytes it wrote and of the white-balance result it handed back.
//
// A develop made under an ExpectScene (support/DevelopScene.h) must first show the scene; a
// develop that fails fails its test unless an ExpectRefusals says the test checks its status.
// Without PANOQUILT_DEVELOP_HASHES a develop must have a record and match it. With
// PANOQUILT_DEVELOP_HASHES=<file> the records and what each picture showed of the scene are
// appended to that file instead; rawmod/tests/retake-develop-hashes makes the table from them.
#pragma once

#include <stdint.h>

#include <cstddef>
#include <functional>
#include <string>

#include "module/qlRawModule.h"

namespace rawtest {

// qlDevelopRawObject, recorded or checked as above.
int32_t develop(qlcRawInfo* raw, uint32_t mode, qlcDevelopRequest request, uint8_t outputKind,
                qlcDevelopParams* params, qllStream* out);

// Any module's develop call, recorded or checked the same way: call develops into the stream it
// is given (the teed out, or null); the white-balance result is the result bytes of the block.
int32_t developRecorded(const std::function<int32_t(qllStream*)>& call, qllStream* out, const uint8_t* result,
                        size_t resultBytes);

// The recorded hash of a develop, or 0 when the table has none.
uint64_t recordedDevelopHash(const std::string& name);

// False in the runs at other thread counts (PANOQUILT_DEVELOP_DIGESTS_ONLY set), which make every
// recorded develop again and hold it to its bytes: a picture with those bytes was judged by the
// run on eight threads, so the scene and the fitted measures are taken there alone. What does
// not follow from the bytes (statuses, sizes, line counts, reports) is still checked everywhere.
bool judgesPictures();

}  // namespace rawtest
