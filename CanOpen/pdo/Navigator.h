#pragma once
// The navigator: a small semi-transparent tool window showing the whole
// connection matrix scaled down, the visible part framed in red. Dragging
// inside the frame scrolls the matrix. It turns nearly opaque under the
// mouse and returns to the configured transparency when the mouse leaves.
#include <QDialog>
#include <QTimer>

#include "NavigatorGeometry.h"
#include "QSFaderEngine.h"
#include "QSViewport.h"

class QSTable;

// What the navigator needs of the matrix view.
class INavigatorOwner {
public:
    virtual ~INavigatorOwner() = default;
    virtual QSize NavClientSize() const = 0;
    virtual QPoint NavScrollPosition() const = 0;
    virtual void NavScrollBy(int dx, int dy) = 0;
    virtual void NavRepaint() = 0;
    virtual QSTable& NavTable() = 0;
};

// The overview area.
class CNavWnd : public QWidget {
    Q_OBJECT
public:
    CNavWnd(INavigatorOwner* owner, QWidget* parent);

    void Refresh(QSize frameSize);
    const NavigatorGeometry& Geometry() const { return m_geometry; }
    int OverviewDrawCount() const { return m_drawn; }
    const QSViewport& Surface() const { return m_surface; }

signals:
    void fitRequested(QSize overview);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    INavigatorOwner* m_owner;
    QSViewport m_surface;
    NavigatorGeometry m_geometry;
    TRect m_drawnTable;
    bool m_dragging = false;
    QPoint m_dragStart;
    int m_drawn = 0;
};

class CNavigator : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHoverAlpha = 200;
    static constexpr int kTickMs = 500;

    CNavigator(INavigatorOwner* owner, QWidget* parent);

    // Refreshes the overview once the current event is handled; any number
    // of requests before then make one refresh.
    void PostRefresh();
    void RefreshNow();
    CNavWnd* Overview() const { return m_overview; }
    QSFaderEngine& Fader() { return m_fader; }
    bool IsTimerActive() const { return m_timer.isActive(); }
    // One tick of the hover check.
    void Tick();
    // The configured transparency, read from the settings each time.
    static int ConfiguredAlpha();
    // The setting the options page stores it under.
    static constexpr const char* kTransparencyKey = "Navigator/Transparency";

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fit(QSize overview);

    INavigatorOwner* m_owner;
    CNavWnd* m_overview;
    QSFaderEngine m_fader;
    QTimer m_timer;
    bool m_refreshPending = false;
    bool m_hovered = false;
};
