/*
 * Fills the tuning table either from a block of the file or from built-in runs of words, and
 * copies the short camera record. The loaders compare the leading words before copying and leave
 * the destination untouched on a mismatch, so a caller can turn to VkfPlay_DefaultCameraParams
 * instead. The defaults carry the same three header words that VkfPlay_LoadCameraParams demands.
 */
#include "qlP01CameraParams.h"

#include <cstring>
#include <initializer_list>

namespace p01 {

namespace {

struct Run {
    // In bytes, though the run holds words: six words at 20 fill bytes 20 to 31, and the next run
    // starts at 32.
    size_t offset;
    // The list does not own its words; they last because kDefaults is a static aggregate. A Run
    // built as a temporary would leave it dangling.
    std::initializer_list<int16_t> words;
};

constexpr int16_t kSizeWord = int16_t(kCameraParamsBytes);

// The built-in table: every word not named here is 0.
const Run kDefaults[] = {
    {0, {kCameraParamsId, 1, kSizeWord, 0, 1, 0, 1, 0, 0, 0}},
    // Q sub-records for kernel settings -1, 0, +1.
    {20, {0, 3, 3, 128, 24, 8}},
    {32, {0, 3, 3, 128, 42, 10}},
    {44, {0, 3, 3, 128, 55, 11}},
    // R sub-records.
    {56, {1, 11, 64, 0, 5, 0, 64, 12, 21, 5, 1, 5, -6, 0, 10, 0, 0, 3, 3, 3, 0, 0, 0, 16, 33, 5, 1, 5, -8, 0, 16,
          16, 33, 5, 1, 5, -8, 0, 16, 0, 2, 2, 144, 1, 1, 7}},
    {148, {1, 11, 64, 0, 5, 0, 64, 12, 21, 5, 1, 5, -6, 0, 10, 0, 0, 3, 3, 3, 0, 0, 0, 16, 33, 5, 1, 5, -8, 0, 16,
           16, 33, 5, 1, 5, -8, 0, 16, 0, 2, 2, 192, 1, 1, 7}},
    {240, {1, 11, 64, 0, 5, 0, 64, 12, 21, 5, 1, 5, -6, 0, 10, 22, 23, 0, 1, 5, -1, -5, 6, 16, 27, 5, 2, 5, -6, 0, 16,
           16, 27, 5, 2, 5, -6, 0, 16, 0, 2, 2, 224, 1, 1, 7}},
    // Curve tables A.
    {332, {92, 0, 445, -154, 0, 0, 60, 445, -83, 1, 0, 113, 467, -50, 2, 0, 155, 287, -18, 2, 0, 195, 367, -61, 3, 0,
           1024, 208, 110, 0, 0, 1}},
    {396, {92, 0, 410, -135, 0, 0, 56, 427, -54, 1, 0, 112, 289, -33, 1, 0, 163, 337, -37, 2, 0, 203, 267, -37, 3, 0,
           1024, 213, 90, 0, 0, 1}},
    {460, {92, 0, 154, 65, 0, 0, 36, 494, -62, 1, 0, 101, 338, -35, 1, 0, 162, 420, -48, 2, 0, 211, 313, -53, 3, 0,
           1024, 222, 82, 0, 0, 1}},
    // Curve tables B, the same for every setting.
    {908, {-128, -15, 0, 64, 0, 0, 0, 92, 0, 292, -49, 0, 0, 0, 46, 440, -65, 1, 0, 0, 102, 276, -23, 1, 0, 0, 154, 381,
           -24, 2, 0, 0, 207, 485, -57, 3, 0, 0, 1024, 226, 128, 0, 0, 1, 0}},
    {998, {-128, -15, 0, 64, 0, 0, 0, 92, 0, 292, -49, 0, 0, 0, 46, 440, -65, 1, 0, 0, 102, 276, -23, 1, 0, 0, 154, 381,
           -24, 2, 0, 0, 207, 485, -57, 3, 0, 0, 1024, 226, 128, 0, 0, 1, 0}},
    {1088, {-128, -15, 0, 64, 0, 0, 0, 92, 0, 292, -49, 0, 0, 0, 46, 440, -65, 1, 0, 0, 102, 276, -23, 1, 0, 0, 154, 381,
            -24, 2, 0, 0, 207, 485, -57, 3, 0, 0, 1024, 226, 128, 0, 0, 1, 0}},
    // Excess gains: Cb index and range, Cr index and range, Cr negated, threshold code.
    {1732, {0, 2, 0, 0, 1, 3}},
    {1788, {3, 3, 7, 4, 16, 96, 128, 128}},
    {1804, {3, 3, 7, 4, 16, 96, 128, 128}},
    {1820, {3, 3, 7, 4, 16, 96, 128, 128}},
    {1868, {128, 14, 14, 255, 128}},
    {1878, {128, 14, 14, 255, 128}},
    {1888, {128, 14, 14, 255, 128}},
    {2018, {512, 64, 64, 64, 76, 76, 176, 176, 255, 255}},
};

// The index counts words, not bytes. Copying avoids any alignment demand on the block; the word is
// taken in the host's byte order.
int16_t wordAt(const uint8_t* block, size_t index)
{
    int16_t w;
    std::memcpy(&w, block + 2 * index, sizeof w);
    return w;
}

}  // namespace

int32_t VkfPlay_LoadCameraParams(const uint8_t* block, VkfPlay_CameraParams* table)
{
    // No length is passed, so the caller must supply at least 2038 readable bytes.
    if (wordAt(block, 0) != kCameraParamsId || wordAt(block, 1) != 1 || wordAt(block, 2) != kSizeWord)
        return -1;
    std::memcpy(table->words, block, kCameraParamsBytes);
    return 0;
}

int32_t VkfPlay_DefaultCameraParams(VkfPlay_CameraParams* table)
{
    // The runs leave gaps, such as bytes 524 to 907, that must read as 0.
    std::memset(table->words, 0, sizeof table->words);
    for (const Run& r : kDefaults) {
        size_t at = r.offset;
        for (int16_t w : r.words) {
            table->at(at) = w;
            // The run at 2018 has ten words and so ends with the word at 2036, the last of the
            // table.
            at += 2;
        }
    }
    return 0;
}

int32_t VkfPlay_LoadCameraRecord(const uint8_t* cameraBlock, VkfPlay_CameraRecord* record)
{
    // The third word is not compared here, unlike in the parameter table; the block must hold at
    // least 16 bytes.
    if (wordAt(cameraBlock, 0) != kCameraParamsId || wordAt(cameraBlock, 1) != 1)
        return -1;
    std::memcpy(record->words, cameraBlock, sizeof record->words);
    return 0;
}

}  // namespace p01
