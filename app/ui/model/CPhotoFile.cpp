#include "CPhotoFile.h"

#include "CIHLApi.h"

#include "bytes/qlByteOrder.h"
#include "qlproc.h"

#include <QDateTime>
#include <QFileInfo>

#include <cmath>
#include <cstring>

namespace {

// Property ids and the buffers their records are read into (header of 6 bytes, then the data).
struct PropertyRead {
    uint16_t id;
    uint32_t bufferSize;
};
// Each size is the 6-byte header plus the data decoded from it: 38 leaves 32 bytes of name, 10
// leaves one 32-bit value at offset 6. kLargestBuffer must not be smaller than a size getInfo
// reads, because one buffer serves all its reads.
constexpr PropertyRead kModelName{0x8001, 38};
constexpr PropertyRead kStitchPosition{3, 18};
constexpr PropertyRead kRotation{7, 12};
constexpr PropertyRead kFocalLength{4, 14};
constexpr PropertyRead kFocalPlane{8, 32};
constexpr PropertyRead kShootingTime{0x8017, 10};
constexpr uint32_t kLargestBuffer = 38;

// The library hands its records back in the processor's own order.
uint16_t U16(const uint8_t* record, size_t at)
{
    return qlLoadHost16(record + at);
}

uint32_t U32(const uint8_t* record, size_t at)
{
    return qlLoadHost32(record + at);
}

// The engine takes whole pixel counts; sizes outside its range are pinned to its ends.
unsigned long PixelCount(double value)
{
    // The negated comparison sends NaN to 0 as well; converting NaN to an integer is undefined.
    if (!(value > 0))
        return 0;
    if (value >= 4294967296.0)
        return 4294967295ul;
    return static_cast<unsigned long>(value);
}

}  // namespace

CPhotoFile::~CPhotoFile()
{
    if (_ihlHandle != 0)
        CIHLApi::DisposeImageObject(_ihlHandle);
}

void CPhotoFile::adopt(const QString& path, const QSizeF& pixelSize)
{
    _filePath = path;
    _imageSize = pixelSize;
    FSRef ref;
    if (ihl_MakeFileRef(QFile::encodeName(path).constData(), &ref) != 0)
        return;
    CIHLApi::ulong handle = 0;
    // The member is set only on success; a handle of 0 tells the destructor that there is nothing
    // to dispose of.
    if (CIHLApi::CreateImageObjectFromFile(&ref, nullptr, &handle) == 0)
        _ihlHandle = handle;
}

void CPhotoFile::setup()
{
    if (_setup)
        return;
    _stitchPos = QPointF(-1, -1);
    _shootingDateTime = 0;
    _rotationAngle = 0;
    _cameraModelName.reset();
    _focalLength = -1.0;
    _get = get_shooting_info(_shootingDateTime);
    // The answer of getInfo is the one kept, and it is true even when single properties were
    // absent. Callers of the getters must therefore look at the value itself to recognise an
    // unknown one.
    _get = getInfo(_imageSize);
    _setup = true;
}

bool CPhotoFile::getStitchPos(QPointF& position)
{
    setup();
    position = _stitchPos;
    return _get;
}

bool CPhotoFile::getRotationAngle(int32_t& angle)
{
    setup();
    angle = _rotationAngle;
    return _get;
}

bool CPhotoFile::getCameraModelName(QString& name)
{
    setup();
    name = _cameraModelName.value_or(QString());
    return _get;
}

bool CPhotoFile::getFocalLength(double& focalLength)
{
    setup();
    focalLength = _focalLength;
    return _get;
}

bool CPhotoFile::getShootingDateTime(uint32_t& seconds)
{
    // Before setup only the date is read. _setup stays false, so a later setup still reads
    // everything.
    if (!_setup)
        _get = get_shooting_info(_shootingDateTime);
    seconds = _shootingDateTime;
    return _get;
}

bool CPhotoFile::readProperty(uint16_t id, uint8_t* record, uint32_t size) const
{
    // Clearing makes a record shorter than expected decode as zeros instead of bytes left by the
    // previous property, since getInfo reuses its buffer.
    std::memset(record, 0, size);
    uint32_t capacity = size;
    return CIHLApi::GetProperty(_ihlHandle, id, &capacity, record) == 0;
}

bool CPhotoFile::get_shooting_info_from_file_header(uint32_t& seconds)
{
    uint8_t record[kShootingTime.bufferSize];
    if (!readProperty(kShootingTime.id, record, sizeof record))
        return false;
    const uint32_t value = U32(record, 6);
    // Both values count as no date; seconds stays untouched and get_shooting_info goes on to the
    // file's date.
    if (value == 0 || value == 0xFFFFFFFFu)
        return false;
    seconds = value;
    return true;
}

bool CPhotoFile::get_shooting_info(uint32_t& seconds)
{
    // True means that the camera recorded the date. With the file's own date seconds is filled
    // too, but the answer is false.
    if (get_shooting_info_from_file_header(seconds))
        return true;
    if (const std::optional<uint32_t> created = creationDate(_filePath))
        seconds = *created;
    return false;
}

std::optional<uint32_t> CPhotoFile::creationDate(const QString& path)
{
    const QFileInfo info(path);  // times of a link are those of its target
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.lastModified();  // file systems that keep no creation date
    if (!created.isValid())
        return std::nullopt;
    const double seconds = double(created.toMSecsSinceEpoch()) / 1000.0;
    // Both ends are pinned before the cast, because converting a double outside the range of
    // uint32_t is undefined.
    if (seconds <= 0)
        return 0u;
    if (seconds >= 4294967295.0)
        return 4294967295u;
    return uint32_t(seconds);
}

bool CPhotoFile::getInfo(const QSizeF& pixelSize)
{
    uint8_t record[kLargestBuffer];

    if (readProperty(kModelName.id, record, kModelName.bufferSize)) {
        const char* text = reinterpret_cast<const char*>(record + 6);
        // The limit of 32 is the buffer's 38 bytes less the header, so a name that fills its field
        // without a terminator is not read past the end.
        _cameraModelName = QString::fromLocal8Bit(text, qsizetype(strnlen(text, 32)));
    }
    if (readProperty(kStitchPosition.id, record, kStitchPosition.bufferSize)) {
        // Two signed bytes share one value, x in the high one and y in the low one: 0x02FF gives
        // (2, -1).
        const uint16_t value = U16(record, 8);
        _stitchPos = QPointF(float(int8_t(value >> 8)), float(int8_t(value & 0xFF)));
    }
    if (readProperty(kRotation.id, record, kRotation.bufferSize))
        _rotationAngle = int32_t(U32(record, 6));

    double dc97 = -1.0, dcf = -1.0;
    if (readProperty(kFocalLength.id, record, kFocalLength.bufferSize))
        QLPROC_Calc35mmF_DC97(U16(record, 8), U16(record, 10), U16(record, 12), &dc97);
    if (readProperty(kFocalPlane.id, record, kFocalPlane.bufferSize))
        QLPROC_Calc35mmF_DCF(U32(record, 10), U32(record, 6), U32(record, 18), U32(record, 14), U32(record, 26),
                             U32(record, 22), U16(record, 30), PixelCount(float(pixelSize.width())),
                             PixelCount(float(pixelSize.height())), &dcf);
    // Zero denominators in a file make the engine's division infinite or undefined: no length.
    if (!std::isfinite(dc97))
        dc97 = -1.0;
    if (!std::isfinite(dcf))
        dcf = -1.0;
    // The focal plane result wins; the other serves only when that one is missing or not finite.
    _focalLength = dcf != -1.0 ? dcf : dc97;
    return true;
}
