#pragma once
// The window of one project: a tab window along the bottom edge with the
// "Layout" tab (the diagram) and the "Connections" tab (the PDO connection
// matrix), the latter disabled while the project has no device.
#include <QMdiSubWindow>

#include "CmdTarget.h"

class CCanOpen4Doc;
class CView;
class QTabWidget;

class CChildFrame : public QMdiSubWindow, public CCmdTarget {
    Q_OBJECT
public:
    explicit CChildFrame(CCanOpen4Doc* doc, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CCanOpen4Doc* GetDocument() const { return m_document; }
    QTabWidget* GetTabWindow() const { return m_tabs; }

    // The views of the two tabs (null while a tab shows no view).
    CView* GetLayoutView() const;
    CView* GetConnectionsView() const;
    // The view of the active tab; null when the active tab holds no view.
    CView* GetActiveTabView() const;
    bool IsConnectionsTabActive() const;

    // The Connections tab is usable only while the project holds a device.
    void EnableConnectionsTab(bool enable);
    bool IsConnectionsTabEnabled() const;

    // Shows the frame; always maximised, whatever show command was asked for.
    void ActivateFrame();
    // Activation change of the project window.
    void OnMDIActivate(bool activate);

    // Called by the document when it closes: the frame may go.
    void CloseForDocument();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnTabChanged(int index);
    void UpdateTitle();

    CCanOpen4Doc* m_document;
    QTabWidget* m_tabs;
    int m_activeTab = 0;
    bool m_closing = false;
};
