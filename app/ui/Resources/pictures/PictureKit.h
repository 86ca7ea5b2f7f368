// Drawing helpers for the application's pictures, which are drawn here in code and written as
// PNG files into the bundle's Resources folder when the program is built.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>
#include <vector>

namespace pictures {

struct Picture {
    QString name;
    QImage image;
};

// A transparent canvas with smooth drawing.
QImage Canvas(int width, int height);
QImage OpaqueCanvas(int width, int height, const QColor& fill);

// Families of pictures; each appends its own.
void AddTabPictures(std::vector<Picture>& out);
void AddToolbarPictures(std::vector<Picture>& out);
void AddGuidancePictures(std::vector<Picture>& out);
void AddJointGuidancePictures(std::vector<Picture>& out);
void AddSplashPictures(std::vector<Picture>& out);
void AddCursorPictures(std::vector<Picture>& out);
void AddShootingModePictures(std::vector<Picture>& out);

// Shapes the families share.
void DrawPhotoFrame(QPainter& p, const QRectF& r, const QColor& edge, const QColor& sky, const QColor& land);
void DrawArrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& ink, qreal width, qreal head);
void DrawArcArrow(QPainter& p, const QRectF& box, qreal startDegrees, qreal spanDegrees, const QColor& ink,
                  qreal width, qreal head);
QColor Mix(const QColor& a, const QColor& b, qreal t);

}  // namespace pictures
