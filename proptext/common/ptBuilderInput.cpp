/*
 * Settles which of the parse records supplies the model name, image size, file length and file
 * number, and does the rounding for focal lengths and fractions. A movie record of a movie kind
 * takes precedence over the full-view record for size and length. Null records are allowed, except
 * for the picture record in copyOwnerName.
 */
#include "ptBuilderInput.h"

#include <cstring>

#include "ptFormatters.h"
#include "ptValueTables.h"

namespace pt {

namespace {

// The model whose owner name is the maker's placeholder, never a user's.
constexpr const char* kModelWithoutOwner = "Orvan QV-R41  ";

}  // namespace

bool isMovieKind(const qlBaseMovieProperties* movie)
{
    return movie != nullptr && (movie->view.imageKind == 10 || movie->view.imageKind == 16);
}

void imageSizeOf(const BuilderInput& in, uint16_t* width, uint16_t* height)
{
    *width = *height = 0;
    if (in.fullView != nullptr && !isMovieKind(in.movie)) {
        *width = in.fullView->storedWidth;
        *height = in.fullView->storedHeight;
    } else if (in.movie != nullptr) {
        *width = in.movie->view.width;
        *height = in.movie->view.height;
    }
}

uint32_t fileSizeOf(const BuilderInput& in)
{
    return isMovieKind(in.movie) ? in.file.movieLength : in.fullView != nullptr ? in.file.stillLength : 0;
}

bool fileNumberFromWords(const BuilderInput& in)
{
    const uint8_t kind = in.fullView != nullptr ? in.fullView->view.imageKind : 0;
    const bool numbered = in.fullView != nullptr && (kind == 1 || kind == 5 || kind == 8 || kind == 9 || kind == 11);
    return numbered || isMovieKind(in.movie) || (in.fullView == nullptr && in.movie != nullptr);
}

void copyOwnerName(const BuilderInput& in, const char* modelName, char* field, uint32_t capacity)
{
    std::memset(field, 0, capacity);
    if (std::strcmp(modelName, kModelWithoutOwner) == 0)
        return;
    // The extra zero byte ends a name that fills all 32 bytes of the record's field.
    char owner[33] = {};
    std::memcpy(owner, in.picture->ownerName, 32);
    copyField(field, capacity, owner);
}

void chooseModelName(const BuilderInput& in, char* field, uint32_t capacity)
{
    char name[33] = {};
    if (in.view != nullptr && in.view->modelName[0] != '\0')
        std::memcpy(name, in.view->modelName, 32);
    else if (in.fullView != nullptr && in.fullView->view.modelName[0] != '\0')
        std::memcpy(name, in.fullView->view.modelName, 32);
    else if (in.movie != nullptr)
        std::memcpy(name, in.movie->view.modelName, 32);
    std::memset(field, 0, capacity);
    copyField(field, capacity, name);
}

bool isMakerModel(const char* modelName)
{
    return std::strncmp(modelName, kMakerWord, std::strlen(kMakerWord)) == 0;
}

void splitTenths(uint32_t n, uint32_t d, uint16_t* whole, uint16_t* tenths)
{
    // Twentieths plus 1, halved, round to the tenth: 555 over 100 gives 111, then 56, so 5 and 6.
    // The divisor must not be zero.
    const uint64_t t = (static_cast<uint64_t>(n) * 20 / d + 1) / 2;
    *whole = static_cast<uint16_t>(t / 10);
    *tenths = static_cast<uint16_t>(t % 10);
}

bool splitFocal(uint32_t n, uint32_t d, uint16_t* whole, uint16_t* tenths)
{
    if (d == 0)
        return false;
    // The 64-bit product keeps n * 100 from overflowing for large numerators.
    const uint64_t t = (static_cast<uint64_t>(n) * 100 / d + 5) / 10;
    *whole = static_cast<uint16_t>(t / 10);
    *tenths = static_cast<uint16_t>(t % 10);
    return true;
}

int16_t fractionDigits(uint64_t remainder, uint64_t d, uint16_t* whole, uint64_t scale, uint64_t nextScale)
{
    uint64_t v = remainder * scale / d;
    // The division's remainder supplies the next digits. For 996 over 1000 with scales 100 and 10,
    // v is 99 and the next digit 6, so v reaches 100 and the carry below turns it into 0 and one
    // more whole.
    if ((remainder * scale % d) * nextScale / d > 4)
        ++v;
    if (v >= scale) {
        v = 0;
        ++*whole;
    }
    return static_cast<int16_t>(v);
}

}  // namespace pt
