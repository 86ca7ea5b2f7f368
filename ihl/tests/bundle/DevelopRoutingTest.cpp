// Develop parameters and develops reach the develop library of the image's camera line with the
// image's RAW object; images without one get the answers a RAW object would not give.
#include <functional>

#include "RoutingFixture.h"

namespace {

using ihltest::kFirstLineRawModel;
using ihltest::kRawObject;
using ihltest::kSecondLineModel;
using ihltest::Routing;

using ItemFn = int32_t (*)(uintptr_t, uint32_t, uint32_t*);
using ValueFn = int32_t (*)(uintptr_t, uint32_t, intptr_t, uint32_t*);
using WalkFn = int32_t (*)(uintptr_t, uint32_t*);
using ValueWalkFn = int32_t (*)(uintptr_t, uint32_t, int32_t*);
using GetFn = int32_t (*)(uintptr_t, int32_t, uint32_t, int32_t*);
using SetFn = int32_t (*)(uintptr_t, uint32_t, intptr_t);
using DirectionFn = int32_t (*)(uintptr_t, uint32_t);
using HandleFn = int32_t (*)(uintptr_t);
using ToStreamFn = int32_t (*)(uintptr_t, qllStream*);
using FromStreamFn = int32_t (*)(qllStream*, uintptr_t);
using ReadFileFn = int32_t (*)(qllStream*, uint32_t, uintptr_t);
using WriteFileFn = int32_t (*)(uintptr_t, uint32_t, qllStream*);
using DevelopFn = int32_t (*)(uintptr_t, uint32_t, uint8_t, qlDevT_Dimension*, qllStream*);

// Drives the develop exports from a table, so one test can hold every parameter call to the same
// routing rule. The row's callback takes the fixture as a parameter because it needs fn() and
// newStream().
class DevelopRouting : public Routing {
protected:
    // Each export with the develop function it must reach; the RAW object is its first argument
    // or, where the stream comes first, its last.
    struct Row {
        const char* exportName;
        // The name is the same in both develop libraries, so only the double that counted the call
        // tells which line was reached.
        const char* target;
        std::function<int32_t(DevelopRouting&, uintptr_t)> call;
        // Set where a second-line image is answered with success but without any library call. The
        // routing test then expects a count difference of 0 in both libraries.
        bool firstLineOnly;
    };

    // To cover another export, add a row with its target and a callback that returns the export's
    // status. The routing test needs no change unless the RAW object is neither the first nor the
    // last argument.
    std::vector<Row> rows()
    {
        uint32_t answer = 0, item = 0;
        int32_t value = 0;
        return {
            {"IHL_IsSupportParamItem", "QLDevelopIsSupportParamItem",
             [&](DevelopRouting& t, uintptr_t h) { return t.fn<ItemFn>("IHL_IsSupportParamItem")(h, 0x1001, &answer); },
             false},
            {"IHL_IsSupportParamValue", "QLDevelopIsSupportParamValue",
             [&](DevelopRouting& t, uintptr_t h) {
                 return t.fn<ValueFn>("IHL_IsSupportParamValue")(h, 0x1001, 3, &answer);
             },
             false},
            {"IHL_GetSupportParamItemHead", "QLDevelopGetSupportParamItemHead",
             [&](DevelopRouting& t, uintptr_t h) { return t.fn<WalkFn>("IHL_GetSupportParamItemHead")(h, &item); },
             false},
            {"IHL_GetSupportParamItemNext", "QLDevelopGetSupportParamItemNext",
             [&](DevelopRouting& t, uintptr_t h) { return t.fn<WalkFn>("IHL_GetSupportParamItemNext")(h, &item); },
             false},
            {"IHL_GetSupportParamValueHead", "QLDevelopGetSupportParamValueHead",
             [&](DevelopRouting& t, uintptr_t h) {
                 return t.fn<ValueWalkFn>("IHL_GetSupportParamValueHead")(h, 0x1001, &value);
             },
             false},
            {"IHL_GetSupportParamValueNext", "QLDevelopGetSupportParamValueNext",
             [&](DevelopRouting& t, uintptr_t h) {
                 return t.fn<ValueWalkFn>("IHL_GetSupportParamValueNext")(h, 0x1001, &value);
             },
             false},
            {"IHL_SetParamValue", "QLDevelopSetParamValue",
             [&](DevelopRouting& t, uintptr_t h) { return t.fn<SetFn>("IHL_SetParamValue")(h, 0x2000, 5); }, false},
            {"IHL_ReflectParamValues", "QLDevelopReflectParamValues",
             [&](DevelopRouting& t, uintptr_t h) { return t.fn<DirectionFn>("IHL_ReflectParamValues")(h, 1); }, true},
            {"IHL_SetAllParamValueToAtCapture", "QLDevelopSetAllParamValueToAtCapture",
             [&](DevelopRouting& t, uintptr_t h) { return t.fn<HandleFn>("IHL_SetAllParamValueToAtCapture")(h); },
             true},
            {"IHL_CopyRawObjPrmToStrm", "QLDevelopCopyRawObjPrmToStrm",
             [&](DevelopRouting& t, uintptr_t h) {
                 return t.fn<ToStreamFn>("IHL_CopyRawObjPrmToStrm")(h, t.newStream());
             },
             false},
            {"IHL_CopyStrmPrmToRawObj", "QLDevelopCopyStrmPrmToRawObj",
             [&](DevelopRouting& t, uintptr_t h) {
                 // The stream comes first here, so the RAW object is the last argument of the
                 // develop call.
                 return t.fn<FromStreamFn>("IHL_CopyStrmPrmToRawObj")(t.newStream(), h);
             },
             false},
            {"IHL_UnFocusRAWObj", "QLDevelopUnFocusRAWObject",
             [&](DevelopRouting& t, uintptr_t h) { return t.fn<HandleFn>("IHL_UnFocusRAWObj")(h); }, false},
            {"IHL_ReadParamValueFile", "QLDevelopReadParamValueFile",
             [&](DevelopRouting& t, uintptr_t h) {
                 return t.fn<ReadFileFn>("IHL_ReadParamValueFile")(t.newStream(), 2, h);
             },
             false},
            {"IHL_WriteParamValueFile", "QLDevelopWriteParamValueFile",
             [&](DevelopRouting& t, uintptr_t h) {
                 return t.fn<WriteFileFn>("IHL_WriteParamValueFile")(h, 2, t.newStream());
             },
             false},
        };
    }

    static bool carriesRawObject(const std::vector<uintptr_t>& arguments)
    {
        // Accepting either end lets one check serve both argument orders. The empty test has to
        // come first, because front() and back() need at least one element.
        return !arguments.empty() && (arguments.front() == kRawObject || arguments.back() == kRawObject);
    }
};

TEST_F(DevelopRouting, ParameterCallsReachTheLibraryOfTheImagesLine)
{
    // One image per camera line is opened and shared by all rows, so each row also runs on an
    // image that earlier rows have already used.
    const uintptr_t first = open(IHL_KIND_RAW, kFirstLineRawModel);
    const uintptr_t second = open(IHL_KIND_RAW_2, kSecondLineModel, "Orvan Veyra 7");
    for (const Row& row : rows()) {
        for (bool secondLine : {false, true}) {
            const ihltest::Double& mine = secondLine ? developB : develop;
            const ihltest::Double& other = secondLine ? develop : developB;
            // Counts are taken as differences because the doubles keep adding up over the whole
            // test.
            const uint32_t before = mine.CallCount(row.target);
            const uint32_t otherBefore = other.CallCount(row.target);
            // Status 0 is expected even for rows that are for the first line only: a second-line
            // image reports success there and nothing is called.
            EXPECT_EQ(row.call(*this, secondLine ? second : first), 0) << row.exportName << " line " << secondLine;
            const bool expected = !(secondLine && row.firstLineOnly);
            EXPECT_EQ(mine.CallCount(row.target) - before, expected ? 1u : 0u) << row.exportName << " " << secondLine;
            // The other line's count must stay the same in either case, which catches a call sent
            // to both libraries.
            EXPECT_EQ(other.CallCount(row.target), otherBefore) << row.exportName << " reached the other line";
            if (expected) {
                // The arguments are meaningful only after a call of this row, so rows without an
                // expected call skip the check.
                EXPECT_TRUE(carriesRawObject(mine.Arguments(row.target))) << row.exportName;
            }
        }
    }
}

TEST_F(DevelopRouting, AnImageWithoutRawObjectAnswersForItself)
{
    const uintptr_t jpeg = open(IHL_KIND_CAMERA_JPEG, 0);
    // Starts at 9, a value the call should not return, so the 0 checked below proves that the
    // answer was written.
    uint32_t answer = 9;
    EXPECT_EQ(fn<ItemFn>("IHL_IsSupportParamItem")(jpeg, 0x1001, &answer), 0);
    EXPECT_EQ(answer, 0u);
    int32_t value = 0;
    // Asking for a value fails outright, whereas asking whether an item is supported succeeds with
    // the answer 0. Callers depend on that difference to probe any image.
    EXPECT_EQ(fn<GetFn>("IHL_GetParamValue")(jpeg, 5, 0x1001, &value), IHL_ERR_NOT_SUPPORTED);
    EXPECT_EQ(fn<ToStreamFn>("IHL_CopyRawObjPrmToStrm")(jpeg, newStream()), 0x5000007);
    EXPECT_EQ(fn<ItemFn>("IHL_IsRelatedParamItem")(jpeg, 0x1001, &answer), 0);
    // The third answer, besides 0 and 1: a JPEG reports 2 here, while the second line's RAW image
    // in the next test reports 1.
    EXPECT_EQ(answer, 2u);
    EXPECT_EQ(develop.CallCount("QLDevelopCreateRAWObject"), 0u) << "no RAW object for a JPEG";
    // A null answer pointer gives different statuses in the two calls: null pointer for an item,
    // bad argument for a value. Both are fixed here, so sharing one check between them would break
    // the test.
    EXPECT_EQ(fn<ItemFn>("IHL_IsSupportParamItem")(jpeg, 0x1001, nullptr), IHL_ERR_NULL_POINTER);
    EXPECT_EQ(fn<ValueFn>("IHL_IsSupportParamValue")(jpeg, 0x1001, 1, nullptr), IHL_ERR_BAD_ARGUMENT);
    // Handle 0 is a null object and not a null pointer, even with a valid answer pointer.
    EXPECT_EQ(fn<ItemFn>("IHL_IsSupportParamItem")(0, 0x1001, &answer), IHL_ERR_NULL_OBJECT);
}

TEST_F(DevelopRouting, RelatedAndSpatialItemsByLine)
{
    const uintptr_t first = open(IHL_KIND_RAW, kFirstLineRawModel);
    uint32_t answer = 0;
    // Support for related items differs by line: the first line's RAW image gets the not bound
    // status, and the second line's gets a real answer.
    EXPECT_EQ(fn<ItemFn>("IHL_IsRelatedParamItem")(first, 0x1001, &answer), IHL_ERR_NOT_BOUND);
    const uintptr_t second = open(IHL_KIND_RAW_2, kSecondLineModel, "Orvan Veyra 7");
    EXPECT_EQ(fn<ItemFn>("IHL_IsRelatedParamItem")(second, 0x1001, &answer), 0);
    EXPECT_EQ(answer, 1u);

    using SpatialFn = int32_t (*)(uintptr_t, uint32_t, uint16_t*);
    auto spatial = fn<SpatialFn>("IHL_IsSpatialParamItem");
    // The script keys hold the item id in decimal, so 8202 is 0x200A and 8203 is 0x200B.
    develop.SetValue("support:8202", 4097);  // 0x200A
    // Both items get the same scripted support, so the different flags below come from the item id
    // and not from the double.
    develop.SetValue("support:8203", 4097);
    uint16_t flag = 9;
    EXPECT_EQ(spatial(first, 0x200A, &flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(spatial(first, 0x200B, &flag), 0);
    EXPECT_EQ(flag, 0);
    // Nothing was scripted for 0x3000, so it fails the support test before the spatial question is
    // answered.
    EXPECT_EQ(spatial(first, 0x3000, &flag), IHL_ERR_NOT_SUPPORTED) << "an unsupported item";
}

TEST_F(DevelopRouting, DevelopBehaviourIsLimitedToTwo)
{
    using BehaviourFn = int32_t (*)(uint32_t);
    auto set = fn<BehaviourFn>("IHL_SetDevelopBehavior");
    // The high bits go first and the limit comes after. 0x10 becomes 0, where a limit alone would
    // give 2, and 0x13 loses its 0x10, leaves 3 and is cut to 2.
    const struct {
        uint32_t given, passed;
    } cases[] = {{0x13, 2}, {0x10, 0}, {1, 1}, {7, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(set(c.given), 0);
        EXPECT_EQ(develop.Arguments("QLDevelopSetDevelopBehavior").at(0), c.passed) << c.given;
    }
    // The setting has no image to choose a line by, and it goes to the first line's library only.
    EXPECT_EQ(developB.CallCount("QLDevelopSetDevelopBehavior"), 0u);
}

TEST_F(DevelopRouting, TheSecondLinesWhiteBalanceComesFirstAndAutomaticIsNotSetTwice)
{
    const uintptr_t second = open(IHL_KIND_RAW_2, kSecondLineModel, "Orvan Veyra 7");
    auto set = fn<SetFn>("IHL_SetParamValue");
    ASSERT_EQ(set(second, 0x7002, 5200), 0);
    // One request makes two calls: the white balance has to be set before the colour item that was
    // asked for.
    EXPECT_EQ(developB.CallCount("QLDevelopSetParamValue"), 2u);
    // The double reports the latest call, so the requested item 0x7002 came last.
    EXPECT_EQ(developB.Arguments("QLDevelopSetParamValue").at(1), 0x7002u);

    // 4097 is 0x1001 in decimal. The library now reports -1 for that item, the same value that is
    // about to be set.
    developB.SetValue("param:4097", -1);
    ASSERT_EQ(set(second, 0x1001, -1), 0);
    // The count is still the 2 of the first request, since it is never reset within the test.
    EXPECT_EQ(developB.CallCount("QLDevelopSetParamValue"), 2u) << "already automatic: nothing set";
}

TEST_F(DevelopRouting, ParametersChangedFollowsResetsAndChanges)
{
    const uintptr_t raw = open(IHL_KIND_RAW, kFirstLineRawModel);
    // A freshly opened RAW image starts as unchanged, and going back to the values at capture
    // keeps it so.
    EXPECT_EQ(ihltest::ReadProperty(*ihl, raw, IHL_PROP_PARAMETERS_CHANGED).U16(0), 0);
    ASSERT_EQ(fn<HandleFn>("IHL_SetAllParamValueToAtCapture")(raw), 0);
    EXPECT_EQ(ihltest::ReadProperty(*ihl, raw, IHL_PROP_PARAMETERS_CHANGED).U16(0), 0);
    ASSERT_EQ(fn<SetFn>("IHL_SetParamValue")(raw, 0x2000, 4), 0);
    // The flag is read after a set and a reflect together, the sequence by which a changed value
    // takes effect here.
    ASSERT_EQ(fn<DirectionFn>("IHL_ReflectParamValues")(raw, 0), 0);
    EXPECT_EQ(ihltest::ReadProperty(*ihl, raw, IHL_PROP_PARAMETERS_CHANGED).U16(0), 1);
}

TEST_F(DevelopRouting, DevelopRoadsByKindTypeAndLine)
{
    // One develop request and its outcome. The status is checked even where no library is reached,
    // because a refusal has to be the right one.
    struct Case {
        uint8_t kind;
        int32_t model;
        uint32_t type;
        uint8_t output;
        const char* target;  // null: no develop library is reached
        // Also picks the model name for the image, so it must agree with the kind and the model
        // id. In rows without a target it does not name a library to expect.
        bool secondLine;
        int32_t status;
    };
    // The rows come in near pairs that differ in one field. A second-line RAW develops with type 1
    // but not with type 0, a plain JPEG of type 0 goes to output 4 but not to 2, and a 16-bit TIFF
    // of type 0 goes to output 7 but not to 4.
    const Case cases[] = {
        {IHL_KIND_RAW, kFirstLineRawModel, 0, 4, "QLDevelopEx", false, 0},
        {IHL_KIND_RAW, 0x7FFF0000, 0, 4, nullptr, false, IHL_ERR_NOT_SUPPORTED},  // the RAW editor, not installed
        {IHL_KIND_RAW_2, kSecondLineModel, 1, 4, "QLDevelopEx", true, 0},
        {IHL_KIND_RAW_2, kSecondLineModel, 0, 4, nullptr, true, IHL_ERR_NOT_SUPPORTED},
        {IHL_KIND_JPEG, 0, 0, 2, nullptr, false, 0x5000060},
        {IHL_KIND_JPEG, 0, 0, 4, "QLDevelop", false, 0},
        {IHL_KIND_JPEG, 0, 7, 4, "QLDevelopGetAtCaptureThumbnail", false, 0},
        {IHL_KIND_TIFF_16, 0, 0, 4, nullptr, false, 0x5000060},
        {IHL_KIND_TIFF_16, 0, 0, 7, "QLDevelop", false, 0},
        {IHL_KIND_TIFF_16, 0, 1, 4, "QLDevelopGetThumbnailFromExifTiff", false, 0},
        {IHL_KIND_MOVIE, 0, 7, 2, nullptr, false, IHL_ERR_NOT_FOUND},
    };
    auto developCall = fn<DevelopFn>("IHL_Develop");
    for (const Case& c : cases) {
        // Every case opens an image of its own, so no develop sees the RAW object or settings of
        // another case.
        const uintptr_t image = open(c.kind, c.model, c.secondLine ? "Orvan Veyra 7" : "Orvan Lumo 310");
        const char* watched[] = {"QLDevelopEx", "QLDevelop", "QLDevelopGetAtCaptureThumbnail",
                                 "QLDevelopGetThumbnailFromExifTiff"};
        // The first index is the camera line, 0 for the first and 1 for the second; the other is
        // the position in watched. Another watched function needs the 4 here and in both loops
        // raised.
        uint32_t before[2][4];
        for (int i = 0; i < 4; ++i) {
            before[0][i] = develop.CallCount(watched[i]);
            before[1][i] = developB.CallCount(watched[i]);
        }
        qlDevT_Dimension dimension{};
        EXPECT_EQ(developCall(image, c.type, c.output, &dimension, newStream()), c.status)
            << int(c.kind) << " type " << c.type << " to " << int(c.output);
        for (int i = 0; i < 4; ++i) {
            // The strings are compared by content. The null test has to come first, because
            // building a std::string from a null pointer is undefined.
            const bool expectedHere = c.target != nullptr && std::string(c.target) == watched[i];
            // All four functions are checked in both libraries, so a call to the right target does
            // not hide an extra one elsewhere. For a row without a target all eight differences
            // must be 0.
            EXPECT_EQ(develop.CallCount(watched[i]) - before[0][i], expectedHere && !c.secondLine ? 1u : 0u)
                << int(c.kind) << " type " << c.type << " " << watched[i];
            EXPECT_EQ(developB.CallCount(watched[i]) - before[1][i], expectedHere && c.secondLine ? 1u : 0u)
                << int(c.kind) << " type " << c.type << " " << watched[i];
        }
    }
    // The first image, a first-line RAW, must still answer a property read after all the other
    // images were opened and developed.
    EXPECT_EQ(ihltest::ReadProperty(*ihl, handles.front(), IHL_PROP_IMAGE_KIND).status, 0);
    EXPECT_EQ(developCall(handles.front(), 0, 4, nullptr, nullptr), IHL_ERR_NULL_POINTER);
}

TEST_F(DevelopRouting, TheSecondLinesPreviewComesFromItsParseLibrary)
{
    // The id has its top bit set and does not fit a positive int32_t, hence the cast.
    const uintptr_t image = open(IHL_KIND_RAW_2, static_cast<int32_t>(0x80000001), "Orvan Veyra 1");
    // No dimension is passed: this preview, type 4, works without one.
    EXPECT_EQ(fn<DevelopFn>("IHL_Develop")(image, 4, 4, nullptr, newStream()), 0);
    // The call is counted in the parse double and not in the develop double, unlike the develops
    // of the table above.
    EXPECT_EQ(parseB.CallCount("qlParseGetLCDDataFromTiffRAW"), 1u);
    // The same preview to output 9 is refused, so the output kind still limits a type that is
    // supported.
    EXPECT_EQ(fn<DevelopFn>("IHL_Develop")(image, 4, 9, nullptr, newStream()), IHL_ERR_NOT_SUPPORTED);
}

}  // namespace
