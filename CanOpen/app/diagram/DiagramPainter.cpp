/*
 * Paints a diagram model into a QPainter through a DiagramTransform. Links are drawn first as
 * polylines, then positioned nodes with their symbol, images and labels (recursively), and then,
 * when a controller is given, selection handles and the rubber band. Pictures come from SVG
 * resources or image files and are rendered at the exact target pixel size. They are cached in
 * cache_ under their kind, id or path, transparent colour and size, so each new zoom renders new
 * entries. Components that fall outside the clip, widened by some slack, are skipped.
 */
#include "DiagramPainter.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include "AppResources.h"
#include "DisplayText.h"

namespace {

// A diagram rectangle's bottom-right is exclusive while a QRect's is inclusive, hence the −1. At
// zoom 1 with no scroll, (0,0)–(10,10) becomes a QRect from 0,0 to 9,9, which is 10 wide.
QRect ToWindow(const DiagramTransform& t, const DiagramRect& r)
{
    const DiagramPoint a = t.DiagramToWindow(r.TopLeft());
    const DiagramPoint b = t.DiagramToWindow(r.BottomRight());
    return QRect(QPoint(a.x, a.y), QPoint(b.x - 1, b.y - 1));
}

QPoint ToWindow(const DiagramTransform& t, DiagramPoint p)
{
    const DiagramPoint w = t.DiagramToWindow(p);
    return {w.x, w.y};
}

// 0x00BBGGRR as the pictures' transparent colour is given.
QRgb FromColorRef(DWORD c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The picture's transparent colour lets the node show through.
void KeyOut(QImage& image, DWORD transparent)
{
    // Alpha is left out of the comparison, and only fully opaque pixels whose colour matches are
    // replaced, by fully transparent 0. For example, a key of 0x000000FF gives qRgb(255, 0, 0), so
    // opaque red pixels are removed.
    const QRgb clear = FromColorRef(transparent) & 0x00FFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) == 255 && (line[x] & 0x00FFFFFF) == clear) line[x] = 0;
    }
}

// One of the program's pictures at the given size (transparent when it
// cannot be read).
QImage RenderSvg(const QString& path, QSize size)
{
    // The resources are initialised before ":/res" paths are opened.
    InitAppResources();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The image starts transparent, so an unreadable file yields a blank picture of the right
    // size.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    if (renderer.isValid()) {
        QPainter p(&image);
        // Without bounds, the renderer stretches the picture over the whole image.
        renderer.render(&p);
    }
    return image;
}

void PaintHandles(QPainter& painter, const QRect& r)
{
    // Each of the eight handles is a 7×7 black square centred on a corner or edge midpoint.
    constexpr int h = 3;
    const QPoint points[] = {r.topLeft(), {r.center().x(), r.top()}, r.topRight(), {r.right(), r.center().y()},
                             r.bottomRight(), {r.center().x(), r.bottom()}, r.bottomLeft(), {r.left(), r.center().y()}};
    for (const QPoint& p : points) painter.fillRect(QRect(p.x() - h, p.y() - h, 2 * h + 1, 2 * h + 1), Qt::black);
}

}  // namespace

const QImage& DiagramPainter::Symbol(UINT id, QSize size)
{
    // The prefix letter keeps symbol, bitmap and file keys apart; for example, id 5 at 32×24 gives
    // "s5/32x24".
    const QString key = QStringLiteral("s%1/%2x%3").arg(id).arg(size.width()).arg(size.height());
    auto it = cache_.find(key);
    if (it != cache_.end()) return *it;
    return *cache_.insert(key, RenderSvg(QStringLiteral(":/res/symbol%1.svg").arg(id), size));
}

const QImage& DiagramPainter::Bitmap(UINT id, DWORD transparent, QSize size)
{
    const QString key =
        QStringLiteral("b%1/%2/%3x%4").arg(id).arg(transparent).arg(size.width()).arg(size.height());
    auto it = cache_.find(key);
    if (it != cache_.end()) return *it;
    QImage image = RenderSvg(QStringLiteral(":/res/bitmap%1.svg").arg(id), size);
    // Keying happens after rendering, at the final size.
    KeyOut(image, transparent);
    return *cache_.insert(key, image);
}

const QImage& DiagramPainter::PictureFile(const std::string& path, DWORD transparent, QSize size)
{
    const QString file = FromFilePath(path);
    const QString key = QStringLiteral("f%1/%2/%3x%4").arg(file).arg(transparent).arg(size.width()).arg(size.height());
    auto it = cache_.find(key);
    if (it != cache_.end()) return *it;
    // The file is read only on a cache miss. A failed read caches a null image, so that key is not
    // retried.
    QImage picture(file);
    QImage image;
    if (!picture.isNull()) {
        // The picture is converted so each scan line holds QRgb values, and keyed at its own size
        // before the smooth scaling.
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        KeyOut(picture, transparent);
        image = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return *cache_.insert(key, image);
}

void DiagramPainter::PaintImage(QPainter& painter, const DiagramImage& image, const QRect& target)
{
    // An empty target draws nothing.
    if (target.width() <= 0 || target.height() <= 0) return;
    const QImage* picture = nullptr;
    // A file path wins over a bitmap id, and a bitmap id of 0 means no picture.
    if (!image.GetFilePath().empty())
        picture = &PictureFile(image.GetFilePath(), image.GetTransparentColor(), target.size());
    else if (image.GetBitmapId() != 0)
        picture = &Bitmap(image.GetBitmapId(), image.GetTransparentColor(), target.size());
    if (picture != nullptr && !picture->isNull()) painter.drawImage(target.topLeft(), *picture);
}

void DiagramPainter::PaintLabel(QPainter& painter, const DiagramLabel& label, const DiagramTransform& t)
{
    if (label.GetText().empty()) return;
    const QPoint anchor = ToWindow(t, label.GetAnchor());
    const QString text = ToDisplayText(label.GetText());
    const QFontMetrics metrics = painter.fontMetrics();
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.height();
    // The text is centred on the anchor, with one extra pixel on each side.
    painter.drawText(QRect(anchor.x() - w / 2 - 1, anchor.y() - h / 2, w + 2, h), Qt::AlignCenter, text);
}

void DiagramPainter::PaintNode(QPainter& painter, const DiagramComponent& node, const DiagramTransform& t)
{
    // The symbol is drawn at the node's full window size.
    const QRect r = ToWindow(t, node.GetBounds());
    if (const auto* symbol = dynamic_cast<const DiagramSymbol*>(&node); symbol != nullptr && symbol->GetSymbolId() != 0)
        painter.drawImage(r.topLeft(), Symbol(symbol->GetSymbolId(), r.size()));
    for (const auto& child : node.Children()) {
        if (const auto* image = dynamic_cast<const DiagramImage*>(child.get())) {
            // An image without a position, or with empty bounds, fills the node's rectangle.
            const QRect target = image->HasPosition() && !image->GetBounds().IsEmpty()
                                     ? ToWindow(t, image->GetBounds())
                                     : r;
            PaintImage(painter, *image, target);
        } else if (const auto* label = dynamic_cast<const DiagramLabel*>(child.get())) {
            PaintLabel(painter, *label, t);
        } else if (child->HasPosition()) {
            // Other positioned children are drawn as nested nodes; unpositioned ones are skipped.
            PaintNode(painter, *child, t);
        }
    }
}

void DiagramPainter::Paint(QPainter& painter, const DiagramModel& model, const DiagramTransform& t,
                           const DiagramController* controller, const QRect& clip)
{
    painter.fillRect(clip, Qt::white);
    // The clip is mapped into diagram coordinates; the +1 turns QRect's inclusive edges into
    // exclusive ones.
    const DiagramPoint tl = t.WindowToDiagram({clip.left(), clip.top()});
    const DiagramPoint br = t.WindowToDiagram({clip.right() + 1, clip.bottom() + 1});
    // Labels stick out of their node; links have no width of their own.
    constexpr int kSlack = 80;
    const DiagramRect visible{tl.x - kSlack, tl.y - kSlack, br.x + kSlack + 1, br.y + kSlack + 1};
    // A component is drawn when its bounds meet the widened visible rectangle.
    auto overlaps = [&](const DiagramRect& r) {
        return r.left < visible.right && r.right >= visible.left && r.top < visible.bottom && r.bottom >= visible.top;
    };

    painter.save();
    // Antialiasing is off so one-pixel lines and handles stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Links under the nodes.
    painter.setPen(QPen(Qt::black, 1));
    for (const auto& child : model.Children()) {
        const auto* link = dynamic_cast<const DiagramLink*>(child.get());
        // Links with fewer than two vertices are skipped.
        if (link == nullptr || link->GetVertexCount() < 2 || !overlaps(link->GetBounds())) continue;
        const auto& v = link->GetVertices();
        QPolygon line;
        for (const DiagramPoint& p : v) line << ToWindow(t, p);
        painter.drawPolyline(line);
    }
    QFont font = painter.font();
    // Labels scale with zoom; at zoom 0.5 they use half of LABEL_POINT_SIZE.
    font.setPointSizeF(LABEL_POINT_SIZE * t.zoom);
    painter.setFont(font);
    for (const auto& child : model.Children()) {
        // Links and unpositioned top-level children are not drawn as nodes.
        if (dynamic_cast<const DiagramLink*>(child.get()) != nullptr || !child->HasPosition()) continue;
        if (!overlaps(child->GetBounds())) continue;
        PaintNode(painter, *child, t);
    }

    if (controller != nullptr) {
        // Only what is still in the model: a selection may name a node that
        // went by another road since.
        for (const auto& child : model.Children()) {
            // Walking the model rather than the selection draws only selected components that
            // still exist.
            const DiagramComponent* selected = child.get();
            if (!controller->IsSelected(selected)) continue;
            if (const auto* link = dynamic_cast<const DiagramLink*>(selected)) {
                for (const DiagramPoint& p : link->GetVertices()) {
                    const QPoint w = ToWindow(t, p);
                    // Every vertex of a selected link gets a 7×7 square.
                    painter.fillRect(QRect(w.x() - 3, w.y() - 3, 7, 7), Qt::black);
                }
            } else if (selected->HasPosition()) {
                PaintHandles(painter, ToWindow(t, selected->GetBounds()));
            }
        }
        // The rubber band is drawn only while that drag is in progress.
        if (controller->GetDrag() == DiagramController::Drag::RubberBand) {
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(ToWindow(t, controller->GetRubberBand()));
        }
    }
    // Restoring undoes the pen, brush, font and render hint set above.
    painter.restore();
}
