#pragma once
// The "Output Window" pane, docked at the bottom: the pages "Device browser",
// "PDO", "Logging" (the log window, created here) and "Process Picture".
// Application messages from the main frame go on to every page in page
// order; its context menu adds "Clear Window" for the log.
#include <QDockWidget>

#include "AppMessageTarget.h"

class CCanDevice;
class LogWindow;
class PdoTabView;
class QMenu;
class QTabWidget;

class OutputControlBar : public QDockWidget, public AppMessageTarget {
    Q_OBJECT
public:
    static constexpr int kPageCount = 4;
    static constexpr int kLogPage = 2;
    static constexpr int kLogWindowId = 3093;

    explicit OutputControlBar(QWidget* parent = nullptr);

    QTabWidget* GetTabWindow() const { return m_tabs; }
    LogWindow* GetLogView() const { return m_logView; }
    // The PDO editor on the "PDO" page.
    PdoTabView* GetPdoView() const { return m_pdoView; }

    std::intptr_t OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    // WM_SHOW_DEVICE (0, device) to every page.
    void ShowDevice(CCanDevice* device);
    void SelectPage(int index);

    // The pane's context menu: the pane's own items, a separator and
    // "Clear Window" (enabled while log rows are selected).
    void BuildContextMenu(QMenu& menu);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTabWidget* m_tabs;
    LogWindow* m_logView;
    PdoTabView* m_pdoView;
};
