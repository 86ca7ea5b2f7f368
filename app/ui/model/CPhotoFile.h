// What the camera recorded about one photograph: model name, stitch-assist position, rotation,
// the 35 mm equivalent focal length and the shooting date, read once through the image handling
// library. Whatever cannot be read keeps its "unknown" value, so a photograph without camera
// information is still usable: position (-1, -1), rotation 0, no model name, focal length -1 and
// the file's creation date.
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

class CPhotoFile {
public:
    CPhotoFile() = default;
    ~CPhotoFile();
    CPhotoFile(const CPhotoFile&) = delete;
    CPhotoFile& operator=(const CPhotoFile&) = delete;

    // Keeps the path and the pixel size and opens the file as an image object of the library.
    void adopt(const QString& path, const QSizeF& pixelSize);
    void adopt(const QString& path) { adopt(path, QSizeF(0, 0)); }
    // Reads everything once; later calls do nothing.
    void setup();

    bool getStitchPos(QPointF& position);
    bool getRotationAngle(int32_t& angle);
    // The name is empty when the photograph has none.
    bool getCameraModelName(QString& name);
    bool getFocalLength(double& focalLength);
    bool getShootingDateTime(uint32_t& seconds);

    bool get_shooting_info(uint32_t& seconds);
    bool get_shooting_info_from_file_header(uint32_t& seconds);
    bool getInfo(const QSizeF& pixelSize);

    // The file's creation date as seconds since 1970, 0 before it; nothing when it cannot be read.
    static std::optional<uint32_t> creationDate(const QString& path);

private:
    friend struct CPhotoFileTesting;

    // The record of one property in a cleared buffer of `size` bytes; false when it is not there.
    bool readProperty(uint16_t id, uint8_t* record, uint32_t size) const;

    bool _setup = false;
    bool _get = false;
    uint32_t _shootingDateTime = 0;
    QPointF _stitchPos{-1, -1};
    int32_t _rotationAngle = 0;
    std::optional<QString> _cameraModelName;
    double _focalLength = -1.0;
    QString _filePath;
    uintptr_t _ihlHandle = 0;
    QSizeF _imageSize{0, 0};
};
