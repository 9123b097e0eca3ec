#pragma once
// The "Connections" tab of a project window: the PDO connection matrix of
// the whole network. Transmit objects are rows, receive objects columns; a
// crossing shows and makes a connection. Hover shows a header's full
// caption, a click opens the pair in the PDO editor, a double click maps the
// two objects or toggles a slave's default connection to the NMT master.
#include <QAbstractScrollArea>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include "MatrixTable.h"
#include "Navigator.h"
#include "QSViewport.h"
#include "View.h"

class CGridViewEx;

// The scrolling area the matrix paints in; its events go to the view.
class MatrixArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit MatrixArea(CGridViewEx& view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CGridViewEx& m_view;
};

class CGridViewEx : public CView, public MatrixTable, public INavigatorOwner {
    Q_OBJECT
public:
    static constexpr int kHoverMs = 800;
    static constexpr int kLineSize = 20;

    explicit CGridViewEx(QWidget* parent = nullptr);
    ~CGridViewEx() override;

    void OnInitialUpdate() override;
    void OnUpdate(const void* sender, ViewHint hint, CObject* object) override;
    void OnActivateView(bool activate) override;

    // The editor the matrix opens pairs in; by default the main window's.
    void SetEditor(IPdoPairEditor* editor) { m_editor = editor; }
    IPdoPairEditor* GetEditor() const;

    // Lays out now when the trees changed since the last layout, and sets the
    // scroll bars from the table.
    void EnsureLayoutNow();
    MatrixArea* GetArea() const { return m_area; }
    QPoint GetScrollPosition() const;
    // Scrolls by (dx, dy) within the range.
    void ScrollBy(int dx, int dy);
    QSViewport& GetSurface() { return m_surface; }
    const QString& GetHoverText() const { return m_hoverText; }

    // Painting and input, from the area.
    void PaintArea(QPainter& painter);
    void OnMouseMove(QPoint at);
    void OnLeftDown(QPoint at, bool ctrl);
    void OnLeftDoubleClick(QPoint at);
    void OnRightDown(QPoint at);
    bool OnKey(int key, bool ctrl);
    void OnHoverTick();
    void ClearHover();

    CNavigator* GetNavigator() const { return m_navigator.data(); }
    // INavigatorOwner
    QSize NavClientSize() const override;
    QPoint NavScrollPosition() const override { return GetScrollPosition(); }
    void NavScrollBy(int dx, int dy) override { ScrollBy(dx, dy); }
    void NavRepaint() override;
    QSTable& NavTable() override { return *this; }

private:
    void UpdateScrollSizes();
    // Relayout is deferred to the next turn, once however many hints came.
    void ScheduleRelayout();
    void MarkModified();
    bool IsCrossing(QSTableCell* column, QSTableCell* row) const { return column != nullptr && row != nullptr; }

    MatrixArea* m_area;
    QPointer<CNavigator> m_navigator;
    QSViewport m_surface;
    QPixmap m_collapsedBox;
    QPixmap m_expandedBox;
    QTimer m_hoverTimer;
    QPoint m_cursor;
    QString m_hoverText;
    QPoint m_hoverAt;
    IPdoPairEditor* m_editor = nullptr;
    bool m_relayoutPending = false;
};
