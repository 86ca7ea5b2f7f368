// One opened photograph as the shell sees it: its identifier, file, place in the arrangement
// grid and flags. Pixels, previews and shooting information belong to the photographs' loading.
#pragma once

#include <QByteArray>
#include <QPointF>
#include <QSizeF>
#include <QString>

class CQLTImage {
public:
    void setID(int id) { m_id = id; }
    int getID() const { return m_id; }
    void setFilePath(const QString& path) { m_path = path; }
    const QString& getFilePath() const { return m_path; }

    // Column and row of the arrangement grid, whole numbers in a floating-point point.
    QPointF getItemPos() const { return m_itemPos; }
    void setItemPos(const QPointF& cell) { m_itemPos = cell; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    bool isStitched() const { return m_stitched; }
    void setStitched(bool stitched) { m_stitched = stitched; }

    int depth() const { return m_depth; }
    void setDepth(int depth) { m_depth = depth; }
    QSizeF getOriginalImageSize() const { return m_size; }
    void setOriginalImageSize(const QSizeF& size) { m_size = size; }

    // The engine's inputs, made with the photograph's loading: the handle of the preview's packed
    // DIB (0 when it cannot be made) and the full-size BMP file (null when it cannot be written).
    unsigned long getMiddleImageBMP() { return _middleImageBMP; }
    const char* getCharPtr() { return _tempFilePath.isEmpty() ? nullptr : _tempFilePath.constData(); }

private:
    int m_id = 0;
    QString m_path;
    QPointF m_itemPos;
    bool m_selected = false;
    bool m_stitched = false;
    int m_depth = 24;
    QSizeF m_size;
    unsigned long _middleImageBMP = 0;
    QByteArray _tempFilePath;
};
