#pragma once
// The "Project Workspace" pane, docked right: the trees "EDS View",
// "PDO list" and "Connected PDO" of the active project. Every application
// message from the main frame goes on to the three tabs in tab order.
#include <QDockWidget>

#include "AppMessageTarget.h"

class CCanDevice;
class ProjectPaneBase;
class QTabWidget;

class ProjectWorkspaceWnd : public QDockWidget, public AppMessageTarget {
    Q_OBJECT
public:
    static constexpr int kTabCount = 3;

    explicit ProjectWorkspaceWnd(QWidget* parent = nullptr);

    QTabWidget* GetTabWindow() const { return m_tabs; }
    // Tab 0 "EDS View", 1 "PDO list", 2 "Connected PDO".
    ProjectPaneBase* GetPane(int index) const;

    std::intptr_t OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    // WM_SHOW_DEVICE (0, device) to every tree of the pane.
    void ShowDevice(CCanDevice* device);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTabWidget* m_tabs;
};
