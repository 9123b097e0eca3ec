#pragma once
// The drawing surface of the PDO views over QPainter: a logical rectangle
// mapped onto a device rectangle, an optional back buffer holding the part to
// be shown, pen, brush and font selection, and text measurement with a
// margin. The matrix draws through it 1:1; the navigator scaled down.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <memory>
#include <string>
#include <unordered_map>

#include "SurfaceTransform.h"
#include "TableSurface.h"

QColor ToQColor(TColor colour);
TColor FromQColor(const QColor& colour);

class QSViewport : public ITableSurface {
public:
    QSViewport();
    ~QSViewport() override;
    QSViewport(const QSViewport&) = delete;
    QSViewport& operator=(const QSViewport&) = delete;

    TColor& GetBkColorRef() { return m_background; }
    void SetBkColor(TColor colour) { m_background = colour; }
    const TRect& GetLogicalRect() const { return m_t.logicalRect; }
    void SetLogicalRect(const TRect& r) { m_t.SetLogicalRect(r); }
    void SetDeviceRect(const TRect& r) { m_t.SetDeviceRect(r); }
    void SetSourceRect(const TRect& r) { m_t.SetSourceRect(r); }
    const TRect& GetStretchRect() const { return m_t.stretchRect; }
    void SetStretchRect(const TRect& r) { m_t.SetStretchRect(r); }
    bool GetKeepAspect() const { return m_t.keepAspect; }
    void SetKeepAspect(bool keep) { m_t.keepAspect = keep; }
    bool IsDoubleBuffered() const { return m_t.doubleBuffered; }
    void SetDoubleBuffered(bool on);
    // The painter drawing goes to: the buffer's in double-buffered mode, else
    // the target's; null when there is none (drawing then does nothing).
    QPainter* GetDC();
    // The painter presented into (not owned); null ends the drawing.
    void SetTargetDC(QPainter* target);
    void SetMargin(int margin) { m_margin = margin; }
    const QFont& GetLogFont() const { return m_font; }
    void SetLogFont(const QFont& font);
    bool IsBufferNew() const { return m_bufferNew; }
    void SetBufferNew(bool isNew);
    const QImage& GetBuffer() const { return m_buffer; }
    const SurfaceTransform& GetTransform() const { return m_t; }

    // Copies the back buffer to the target: 1:1 at the source's position, or
    // stretched onto the stretch rectangle.
    void Present();
    void FillBackground();

    // ITableSurface
    TRect GetBufferRect() const override { return m_bufferRect; }
    TRect GetSourceRect() const override { return m_t.sourceRectSet ? m_t.sourceRect : m_t.deviceRect; }
    TRect GetDeviceRect() const override { return m_t.deviceRect; }
    void LPtoDP(TPoint* points, int count) const override { m_t.LPtoDP(points, count); }
    void DPtoLP(TPoint* points, int count) const override { m_t.DPtoLP(points, count); }
    int GetMargin() const override { return m_margin; }
    TColor GetBkColor() const override { return m_background; }
    TSize GetTextExtent(const std::string& text) override;
    std::string ElideText(const std::string& text, int width) override;
    bool HasContext() const override;
    bool SelectPen(TColor colour, int width, PenStyle style) override;
    bool SelectSolidBrush(TColor colour) override;
    bool SelectHollowBrush() override;
    void RestoreGdiObjects() override;
    void SetClipRect(const TRect* rect) override;
    void FillRect(const TRect& rect, TColor colour) override;
    void Rectangle(const TRect& rect) override;
    void Ellipse(const TRect& rect) override;
    void Polyline(const TPoint* points, int count) override;
    void DrawText(const std::string& text, int x, int y, const TRect& clip, bool turned) override;
    void DrawBox(const TRect& rect, bool expanded) override;

private:
    void EnsureBuffer();
    void ReleaseBuffer();
    void Remember(QPainter* p);

    SurfaceTransform m_t;
    TColor m_background = 0xFFFFFF;
    bool m_bufferNew = false;
    int m_margin = 4;
    QFont m_font;
    QPainter* m_target = nullptr;
    QImage m_buffer;
    std::unique_ptr<QPainter> m_bufferPainter;
    TRect m_bufferRect;
    // What the painter had before this surface selected its own objects.
    QPainter* m_savedFor = nullptr;
    QPen m_savedPen;
    QBrush m_savedBrush;
    QFont m_savedFont;
    bool m_saved = false;
    std::unordered_map<std::string, TSize> m_extents;
};
