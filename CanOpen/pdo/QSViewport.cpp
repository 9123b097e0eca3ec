/*
 * Implements the table drawing surface over QPainter. Every drawing call fetches its painter from
 * GetDC. In double-buffered mode that is a painter kept open on an RGB32 back buffer, otherwise
 * the target painter set from outside, and with neither the call draws nothing. Selecting a pen or
 * brush first remembers the painter's own pen, brush and font, which RestoreGdiObjects puts back.
 * Present ends the buffer painter and copies the buffer onto the target through the transform in
 * m_t, and SetTargetDC(nullptr) ends a paint. Text sizes are cached per string until the font
 * changes.
 */
#include "QSViewport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QPolygon>

// Channels are converted one by one; the QColor is built opaque and alpha is dropped going back.
QColor ToQColor(TColor c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
TColor FromQColor(const QColor& c) { return MakeRgb(c.red(), c.green(), c.blue()); }

QSViewport::QSViewport()
{
    // The default face of the design is not on every system: the
    // application's face, bold, 10 pixels high.
    m_font = QApplication::font();
    // A pixel size replaces the application font's point size.
    m_font.setPixelSize(10);
    m_font.setBold(true);
}

QSViewport::~QSViewport() { ReleaseBuffer(); }

void QSViewport::SetLogFont(const QFont& font)
{
    m_font = font;
    // Cached sizes were measured in the old font.
    m_extents.clear();
}

void QSViewport::SetDoubleBuffered(bool on)
{
    m_t.SetDoubleBuffered(on);
    EnsureBuffer();
}

void QSViewport::SetBufferNew(bool isNew)
{
    m_bufferNew = isNew;
    m_t.UpdateTransform();
}

void QSViewport::SetTargetDC(QPainter* target)
{
    if (target == nullptr) {
        // The saved objects are restored before the buffer painter is reset, because
        // RestoreGdiObjects recognises the painter by comparing pointers.
        RestoreGdiObjects();
        if (m_bufferPainter) m_bufferPainter->end();
        m_bufferPainter.reset();
    }
    m_target = target;
    EnsureBuffer();
}

void QSViewport::EnsureBuffer()
{
    if (!m_t.doubleBuffered) return;
    const TSize wanted = m_t.WantedBufferSize();
    // An existing buffer of the wanted size is kept with its content, and m_bufferNew is left
    // unchanged.
    if (!m_buffer.isNull() && m_bufferRect.Width() == wanted.cx && m_bufferRect.Height() == wanted.cy) return;
    ReleaseBuffer();
    // An oversized or failed buffer leaves the surface without one: drawing
    // then goes nowhere instead of to another window or all of memory.
    if (!SurfaceTransform::IsBufferSizeAllowed(wanted)) return;
    QImage image(wanted.cx, wanted.cy, QImage::Format_RGB32);
    if (image.isNull()) return;
    m_buffer = std::move(image);
    m_bufferRect = {0, 0, wanted.cx, wanted.cy};
    // A fresh buffer is flagged, and IsBufferNew reports it to callers.
    m_bufferNew = true;
}

void QSViewport::ReleaseBuffer()
{
    if (m_bufferPainter) {
        // Saved objects tied to the painter being destroyed are forgotten, so RestoreGdiObjects
        // never uses it.
        if (m_savedFor == m_bufferPainter.get()) m_saved = false;
        m_bufferPainter->end();
        m_bufferPainter.reset();
    }
    m_buffer = QImage();
    m_bufferRect = {};
}

QPainter* QSViewport::GetDC()
{
    if (m_t.doubleBuffered) {
        // With no buffer, double-buffered drawing gets null rather than falling back to the
        // target.
        if (m_buffer.isNull()) return nullptr;
        if (!m_bufferPainter) {
            // The painter is created on first use and lives until Present, ReleaseBuffer or
            // SetTargetDC(nullptr).
            m_bufferPainter = std::make_unique<QPainter>(&m_buffer);
            m_bufferPainter->setFont(m_font);
        }
        return m_bufferPainter.get();
    }
    return m_target;
}

bool QSViewport::HasContext() const { return m_t.doubleBuffered ? !m_buffer.isNull() : m_target != nullptr; }

void QSViewport::FillBackground()
{
    // Only the back buffer is filled, and the whole of it, so in direct mode this does nothing.
    if (m_buffer.isNull()) return;
    if (QPainter* p = GetDC())
        p->fillRect(QRect(0, 0, m_bufferRect.Width(), m_bufferRect.Height()), ToQColor(m_background));
}

void QSViewport::Present()
{
    if (m_target == nullptr || m_buffer.isNull() || !m_t.doubleBuffered) return;
    // The buffer painter is ended before the image is read and any remembered objects are
    // forgotten. The next GetDC opens a fresh painter.
    if (m_bufferPainter) m_bufferPainter->end();
    m_bufferPainter.reset();
    m_saved = false;
    const TRect src = m_t.PresentSource();
    const TRect dst = m_t.PresentTarget();
    m_target->save();
    // Source composition replaces the target's pixels, and without smooth filtering a stretched
    // copy keeps hard pixel edges. save and restore leave the target's state as it was.
    m_target->setCompositionMode(QPainter::CompositionMode_Source);
    m_target->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_target->drawImage(QRect(dst.left, dst.top, dst.Width(), dst.Height()), m_buffer,
                        QRect(src.left, src.top, src.Width(), src.Height()));
    m_target->restore();
}

TSize QSViewport::GetTextExtent(const std::string& text)
{
    // Empty text measures 0 by 0, with no margin.
    if (text.empty()) return {};
    auto it = m_extents.find(text);
    if (it == m_extents.end()) {
        const QFontMetrics metrics(m_font);
        const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        // The cache holds the unpadded size and the margin is added on each call, so SetMargin
        // takes effect without clearing it. With an advance of 30, a height of 12 and margin 4,
        // the result is 38 by 20.
        it = m_extents.emplace(text, TSize{metrics.horizontalAdvance(s), metrics.height()}).first;
    }
    TSize size = it->second;
    if (size.cx > 0) size.cx += 2 * m_margin;
    if (size.cy > 0) size.cy += 2 * m_margin;
    return size;
}

void QSViewport::Remember(QPainter* p)
{
    // Only the first selection on a painter records its objects, so restoring returns to what it
    // had before any selection.
    if (m_saved && m_savedFor == p) return;
    m_savedFor = p;
    m_savedPen = p->pen();
    m_savedBrush = p->brush();
    m_savedFont = p->font();
    m_saved = true;
}

bool QSViewport::SelectPen(TColor colour, int width, PenStyle style)
{
    QPainter* p = GetDC();
    if (p == nullptr) return false;
    Remember(p);
    QPen pen(ToQColor(colour));
    pen.setWidth(width);  // 0 is the cosmetic one-pixel pen
    // Any style other than Dot draws solid.
    pen.setStyle(style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
    p->setPen(pen);
    return true;
}

bool QSViewport::SelectSolidBrush(TColor colour)
{
    QPainter* p = GetDC();
    if (p == nullptr) return false;
    Remember(p);
    p->setBrush(ToQColor(colour));
    return true;
}

bool QSViewport::SelectHollowBrush()
{
    QPainter* p = GetDC();
    if (p == nullptr) return false;
    Remember(p);
    p->setBrush(Qt::NoBrush);
    return true;
}

void QSViewport::RestoreGdiObjects()
{
    if (!m_saved || m_savedFor == nullptr) return;
    // Objects are put back only if the painter is still the buffer painter or the target and is
    // active; otherwise they are just forgotten.
    QPainter* p = m_savedFor == m_bufferPainter.get() || m_savedFor == m_target ? m_savedFor : nullptr;
    if (p != nullptr && p->isActive()) {
        p->setPen(m_savedPen);
        p->setBrush(m_savedBrush);
        p->setFont(m_savedFont);
    }
    m_saved = false;
}

void QSViewport::SetClipRect(const TRect* rect)
{
    QPainter* p = GetDC();
    if (p == nullptr) return;
    // A null rectangle turns clipping off; a given one replaces the current clip.
    if (rect == nullptr)
        p->setClipping(false);
    else
        p->setClipRect(QRect(rect->left, rect->top, rect->Width(), rect->Height()));
}

void QSViewport::FillRect(const TRect& rect, TColor colour)
{
    QPainter* p = GetDC();
    if (p == nullptr || rect.IsEmpty()) return;
    p->fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), ToQColor(colour));
}

void QSViewport::Rectangle(const TRect& rect)
{
    QPainter* p = GetDC();
    if (p == nullptr) return;
    // QPainter's outline extends one pixel past the QRect, so shrinking it by one keeps the
    // outline inside rect: a rectangle from 0 to 10 is outlined on pixels 0 to 9.
    p->drawRect(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
}

void QSViewport::Ellipse(const TRect& rect)
{
    QPainter* p = GetDC();
    if (p == nullptr || rect.IsEmpty()) return;
    p->save();
    // Antialiasing is switched on for the ellipse only, inside save and restore.
    p->setRenderHint(QPainter::Antialiasing, true);
    p->drawEllipse(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
    p->restore();
}

void QSViewport::Polyline(const TPoint* points, int count)
{
    QPainter* p = GetDC();
    // points must hold count entries, and fewer than two draw nothing.
    if (p == nullptr || count < 2) return;
    QPolygon polygon;
    for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
    p->drawPolyline(polygon);
}

std::string QSViewport::ElideText(const std::string& text, int width)
{
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // A negative width is clamped to 0 before eliding at the right.
    return QFontMetrics(m_font).elidedText(s, Qt::ElideRight, std::max(0, width)).toStdString();
}

void QSViewport::DrawText(const std::string& text, int x, int y, const TRect& clip, bool turned)
{
    QPainter* p = GetDC();
    if (p == nullptr || clip.IsEmpty()) return;
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    p->save();
    // Text always uses the surface font and black, whatever pen is selected. Its clip is
    // intersected with any clip already set.
    p->setFont(m_font);
    p->setPen(Qt::black);
    p->setClipRect(QRect(clip.left, clip.top, clip.Width(), clip.Height()), Qt::IntersectClip);
    const QFontMetrics metrics(m_font);
    p->translate(x, y);
    // Turned text reads upwards from (x, y), its top facing left.
    if (turned) p->rotate(-90);
    // The baseline is placed at the ascent, so (x, y) is the text's top-left corner, or its
    // bottom-left after turning.
    p->drawText(QPoint(0, metrics.ascent()), s);
    p->restore();
}

void QSViewport::DrawBox(const TRect& rect, bool expanded)
{
    QPainter* p = GetDC();
    if (p == nullptr) return;
    const QRect r(rect.left, rect.top, rect.Width(), rect.Height());
    const QPalette palette = QApplication::palette();
    p->save();
    // The box is drawn in the application palette: light top and left edges, dark bottom and right
    // edges, and "-" when expanded, "+" when not.
    p->fillRect(r, palette.color(QPalette::Button));
    p->setPen(palette.color(QPalette::Light));
    p->drawLine(r.topLeft(), r.topRight());
    p->drawLine(r.topLeft(), r.bottomLeft());
    p->setPen(palette.color(QPalette::Dark));
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->drawLine(r.topRight(), r.bottomRight());
    p->setPen(palette.color(QPalette::ButtonText));
    p->setFont(m_font);
    p->drawText(r, Qt::AlignHCenter | Qt::AlignTop, expanded ? QStringLiteral("-") : QStringLiteral("+"));
    p->restore();
}
