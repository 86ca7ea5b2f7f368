// What one RAW module is, as data: the codecs it develops, the fixed values and sensor record
// its files must carry, its scrambling key, its reference develop parameters. The framework's
// code is the same for every module; a module folder holds its profile and the few functions
// that truly differ.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <span>

#include "qlDevelopInfoLayout.h"
#include "qlDevelopSteps.h"
#include "qlRawModStatus.h"
#include "qlcImgLayout.h"

class qlcRawInfo;
struct qlApcParamSet;
struct qlCashRules;
struct qlPipelineTable;
struct qlWhiteBalanceLibrary;

// A module whose sharpening parameter set and sharpness amounts follow other settings than the
// reference's gives its own choices here; every stage that asks for either gets the module's.
struct qlSharpeningRules {
    const qlApcParamSet* (*selectSet)(const qlcRawInfo* raw);
    int32_t (*amount)(int32_t* first, int32_t* second, const qlcRawInfo* raw);
    // The gain tables of the sharpening take the develop's amounts only below full scale; at
    // full scale they keep their records' own gains.
    bool amountBelowFullScaleOnly;
    // What the sharpening gain tables add to the amount of a record that does not fix it, at
    // every scale (0, or the status that refuses the develop's settings); null adds nothing.
    int32_t (*amountOffset)(const qlcRawInfo* raw, int32_t* offset) = nullptr;
};

// A word of a reference develop parameter table and its value.
struct qlTableWord {
    uint16_t word;
    uint16_t value;
};

// Where the shared stages treat the codecs of a line differently, each codec says which way.
struct qlCodecSwitches {
    // The sharpening gain tables: shot word 10 must be 0 ... 8 (else 96); at full scale the
    // amount gains the develop-table word that shot word chooses, and 16 more when shot word 4
    // is 192.
    bool shotAmountChecked = false;
    bool shotAmountAdded = false;
    bool shotBonusAdded = false;
    // The chroma suppression takes the knee code, knee level and second break of its highlight
    // table from the develop table instead of the white-balance result.
    bool chromaKneeFromTable = false;
    // The module builds no A-filter aperture stage: the sharpening gain combines the other
    // three details, each once.
    bool withoutAFilterDetail = false;
    // The sharpening curves form their coring term from the whole product, coring level x level
    // x factor / 256, so that levels below 16 core too.
    bool coringFromProduct = false;
    // The brightness gain stage bounds the brightness of a strong detail by the set's bound in
    // every column, the interior ones included (not four times it).
    bool coringBoundFlat = false;
    // The chroma suppression factors reach 128 (a gain word of 128 then passes a difference
    // unchanged) instead of stopping at 127.
    bool chromaFactorsReach128 = false;
    // The chroma suppression's smallest-channel level takes the green sample as it comes, with
    // no offset and no scaling to the red and blue levels' range.
    bool chromaLevelFromRawGreen = false;
    // With the chroma median on, the colour matrix forms its three planes as plain products
    // shifted once (no pre-shift, no rounding, no cleared bit).
    bool matrixMedianFullPrecision = false;
    // The demosaicing's horizontal pass over planes 0 to 4 runs its pairs one pair further:
    // the inner rule reaches two columns further right and the closing values land two
    // columns later.
    bool hokanPairsOneFurther = false;
    // The demosaicing's smoothing of plane 6 starts its left neighbour from the column before
    // the first blue one (as it was before the pass), not from that blue column itself.
    bool hokanBlueEdgeFromFirstColumn = false;
    // The sharpening parameter set of colour effects 6 and 100 is a set of its own (the group's
    // third) for sharpness 0 to 2, and a shooting code of 0 takes set 0 whatever the sharpness.
    bool apcSetForLowSharpness = false;
    // The sharpness amounts take their row as it stands: sharpness 0 gives row 0's full-size
    // amounts at every scale and for every shooting code, no first amount is raised to 0, and of
    // the shooting-code-19 rows only sharpness 1 has a full-size first amount of its own (8).
    bool sharpnessAmountAsTabulated = false;
    // The brightness gain curve lists its four segments from brightness 0 up as level and slope
    // pairs, then the default amount.
    bool brightnessCurveInPairs = false;
    // At full scale with a sharpness other than 0, the amount of every luminance detail table
    // gains 8 when shot word 4 lies in 181 ... 191 and 32 when it is 192.
    bool detailAmountBoostedByShot = false;
    // The white balance multiplies in integers: gain x sample / 1024 truncated toward zero plus
    // the pedestal, with no brightness factor and no upper clip.
    bool whiteBalanceInteger = false;
    // Where no green estimate wins, the demosaicing takes each colour difference's smallest
    // signed value instead of the one of smallest magnitude.
    bool colourDiffSignedMinimum = false;
    // With the chroma median on, the colour matrix divides each plane's plain sum of products by
    // 2048, truncating toward zero.
    bool matrixMedianTruncated = false;
    // The 8-bit output without tone curves takes the 16-bit conversion's coefficients and
    // truncates toward zero (instead of its own coefficients, rounded).
    bool output8FromWideCoefficients = false;
    // The sharpening gain adds the four detail signals whole, without the A-filter detail and
    // undivided, where the brightness index is smoothed (every column but two at each edge).
    bool sharpeningSumWholeInside = false;
    // The reduced path's decimation reads no source column outside the sensor area's columns:
    // a column past either edge reads the edge column.
    bool decimationClampedToArea = false;
    // A sharpening curve whose breaks lie beyond its table ends the develop with the builder's
    // refusal (96) instead of sharpening nothing through an all-zero table.
    bool apcRefusedCurveFails = false;
};

// A value of the develop information that a module accepts only at one value (or up to it, or
// at one of two values, or where it leaves room inside another field of the record).
struct qlFixedValue {
    enum Width : uint8_t { U16, U32, F32 };
    // OneOf: expected or other. FitsIn: the value plus other is at most the unsigned 16-bit
    // field at byte offset expected of the record (a patch that must lie inside the frame).
    enum Rule : uint8_t { Equal, AtMost, OneOf, FitsIn };
    uint16_t tag;        // the heap record, for messages and tests
    uint16_t slot;       // byte offset of the record's slot in the module's develop information
    uint8_t index;       // the value's position inside the record, in units of its width
    Width width;
    Rule rule;
    uint32_t expected;   // for F32 the float's bits
    uint32_t other = 0;
};

// One codec of a module, the id of its built-in develop parameter table, and the words in which
// that table differs from the module's common reference words.
struct qlRawModCodec {
    uint32_t codecId;
    uint16_t tableId;
    std::span<const qlTableWord> ownWords = {};
    qlCodecSwitches switches = {};
    // Where the codecs of a module differ in their sensors: the codec's own sensor record (null:
    // the profile's) and the values its files must carry beside the profile's fixed values.
    const qlcImgLayout* sensor = nullptr;
    std::span<const qlFixedValue> fixedValues = {};
    // Word 1 of the codec's built-in table where the codecs of a module carry different
    // versions of it; 0: the profile's.
    uint16_t tableVersion = 0;
};

struct qlRawModProfile {
    const char* name;                          // the module's family name
    std::span<const qlRawModCodec> codecs;
    std::span<const qlFixedValue> fixedValues;
    qlcImgLayout sensor;                       // the only sensor record the module accepts
    uint32_t scrambleKey;                      // XORed into every word of the scrambled blocks
    uint16_t tableVersion;                     // words 1 and 3 of the reference tables
    uint16_t tableWord3;
    std::span<const qlTableWord> referenceWords;  // every other word of the reference tables is 0
    const qlPipelineTable& (*pipeline)();      // the stage graph of the module's develops
    // Null while the module has no white-balance library: a develop then decodes and prepares
    // the plane but develops only with white-balance gains the caller gives.
    const qlWhiteBalanceLibrary* whiteBalance;
    // The module's develop-information record: its size, request template and layout map.
    const qlDevelopInfoLayout* developInfo;
    // The module's sensor decoder; null for the framework's.
    qlSensorDecoder decoder = nullptr;
    // The develop steps the module makes its own; null when it makes none.
    const qlDevelopSteps* steps = nullptr;
    // The status of a file whose sensor record is not the codec's: 7 (not supported) unless the
    // module counts it among the fixed values that differ (45).
    int32_t foreignSensorStatus = QL_RAW_UNSUPPORTED;
    // Columns a develop below full scale of the whole frame reads beyond the area's right edge
    // (qlWidenWholeFrameMargin); 0 for none.
    uint16_t wholeFrameMargin = 0;
    // A module whose files describe their own sensor checks the record it read here (0, or the
    // status that refuses the file) in place of comparing its sensor record with the codec's.
    int32_t (*acceptRecord)(std::span<const uint8_t> record) = nullptr;
    // The module's choice of sharpening set and amounts; null for the reference's.
    const qlSharpeningRules* sharpening = nullptr;
    // The module's own cache margins and reduced-scale builders; null for the framework's.
    const qlCashRules* cash = nullptr;
};

// The profile's entry for a codec; null when the module does not develop it.
inline const qlRawModCodec* qlCodecOf(const qlRawModProfile& profile, uint32_t codecId)
{
    for (const qlRawModCodec& c : profile.codecs)
        if (c.codecId == codecId)
            return &c;
    return nullptr;
}

// The sensor record a codec's files must carry.
inline const qlcImgLayout& qlSensorOf(const qlRawModProfile& profile, const qlRawModCodec& codec)
{
    return codec.sensor ? *codec.sensor : profile.sensor;
}
