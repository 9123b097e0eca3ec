#pragma once
// Draws a diagram model through a window transform: links under the nodes,
// node symbols, pictures and labels, and, when a controller is given, the
// selection handles and the rubber band. Symbols and pictures are rendered
// once per size and kept, so a repaint only copies images.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>

#include "DiagramController.h"

class QPainter;
class DiagramImage;
class DiagramLabel;

class DiagramPainter {
public:
    // Label font size in points at zoom 1.
    static constexpr int LABEL_POINT_SIZE = 8;

    // Paints the part of the model that falls into clip (window pixels).
    void Paint(QPainter& painter, const DiagramModel& model, const DiagramTransform& transform,
               const DiagramController* controller, const QRect& clip);
    // Drops every rendered picture (a picture file changed).
    void ClearCache() { cache_.clear(); }

private:
    const QImage& Symbol(UINT id, QSize size);
    const QImage& Bitmap(UINT id, DWORD transparent, QSize size);
    const QImage& PictureFile(const std::string& path, DWORD transparent, QSize size);
    void PaintNode(QPainter& painter, const DiagramComponent& node, const DiagramTransform& t);
    void PaintImage(QPainter& painter, const DiagramImage& image, const QRect& target);
    void PaintLabel(QPainter& painter, const DiagramLabel& label, const DiagramTransform& t);

    QHash<QString, QImage> cache_;
};
