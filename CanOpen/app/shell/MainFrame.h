#pragma once
// The main window: menu bar (one menu while no project is open, another while
// a project window is active), five toolbars, the status bar, the
// "Project Workspace" and "Output Window" panes, the project windows as
// worksheets, and the hub of the application messages: each one goes to the
// workspace pane first, then to the output pane.
#include <QMainWindow>
#include <QPointer>
#include <QDockWidget>
#include <map>
#include <memory>
#include <vector>

#include "AppMessages.h"
#include "CmdTarget.h"
#include "CoolLookStyles.h"
#include "MenuTables.h"

class CChildFrame;
class OutputControlBar;
class ProjectWorkspaceWnd;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class WorkspaceManager;

class CMainFrame : public QMainWindow, public CCmdTarget {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    OutputControlBar* GetOutputBar() const { return m_outputBar; }
    ProjectWorkspaceWnd* GetWorkspaceBar() const { return m_workspaceBar; }
    QMdiArea* GetMdiArea() const { return m_mdiArea; }
    // The active project window, or null.
    CChildFrame* GetActiveChild() const;
    // Adds a project window and shows it maximised.
    void AddChildFrame(CChildFrame* frame);
    // Takes a closing project window out; the next one becomes active.
    void RemoveChildFrame(CChildFrame* frame);

    // Application messages. The pane messages go to the workspace pane, then
    // to the output pane; WM_LOG_SETTINGS_CHANGED to every window inside the
    // output pane. Returns 0.
    std::intptr_t SendMessage(AppMessage msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

    // Commands: the route (active view, document, project window, main
    // window, application) decides whether a command is enabled and runs it.
    bool ExecuteCommand(UINT id);
    CCmdUI QueryCommand(UINT id) const;
    // Refreshes the enabled and checked state of every menu item and button.
    void UpdateCommandStates();
    // Menu items and buttons of a command (for tests and other windows).
    std::vector<QAction*> ActionsFor(UINT id) const;
    // Whether the project menu (241) is shown rather than the frame menu (128).
    bool IsProjectMenuShown() const { return m_projectMenuShown; }
    // The top-level menus currently in the menu bar.
    QList<QMenu*> CurrentMenus() const;

    QToolBar* GetToolBar(UINT id) const;
    const std::map<UINT, QToolBar*>& GetToolBars() const { return m_toolBars; }
    // The buttons of a toolbar as command ids (0 for separators).
    std::vector<UINT> ToolBarButtons(UINT id) const;
    void SetToolBarButtons(UINT id, const std::vector<UINT>& buttons);

    // Toolbar manager options.
    struct ToolBarOptions {
        bool toolTips = true;
        bool coolLook = true;
        bool largeButtons = false;
    };
    const ToolBarOptions& GetToolBarOptions() const { return m_toolBarOptions; }
    void SetToolBarOptions(const ToolBarOptions& options);

    bool IsWorkbookMode() const;
    void SetWorkbookMode(bool on);
    bool AreTabIconsShown() const { return m_tabIcons; }
    void SetTabIconsShown(bool on);

    // The look of a toolbar or docking pane (extended style bits), or null.
    const coollook::BarStyle* GetBarStyle(const QWidget* bar) const;

    // Saves the dock, toolbar and workbook layout in the settings.
    void SaveLayout() const;
    // Restores what SaveLayout stored; false when nothing was stored.
    bool RestoreLayout();

    void UpdateFrameTitle();

    WorkspaceManager& GetWorkspaceManager() { return *m_workspaces; }

    // The panes' sizes on a first start, before any saved layout.
    static constexpr int kWorkspacePaneWidth = 320;
    static constexpr int kOutputPaneHeight = 250;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    QMenu* BuildMenu(const MenuItemDef& def, QWidget* parent);
    void BuildMenuBars();
    void ShowMenu(bool project);
    void CreateToolBars();
    void FillToolBar(QToolBar* bar, const std::vector<UINT>& buttons);
    QAction* NewCommandAction(UINT id, const QString& text);
    void FillRecentFiles(QMenu* menu);
    void FillRecentWorkspaces(QMenu* menu);
    void OnSubWindowActivated(QMdiSubWindow* window);
    void SetActiveChild(CChildFrame* next);
    void RegisterCommands();
    void RunToolBarList();
    void RunCustomize();
    void ToggleDock(QDockWidget* dock);
    void ApplyToolBarOptions();
    // A toolbar's fixed or dynamic size from its style.
    void ApplyToolBarSize(QToolBar* bar);
    void ApplyTabIcons();
    // "&Extended Styles...": the styles dialog over every bar.
    void OnExtendedStyles();
    // Shows a docking pane's look bits: gripper as its title bar, close and
    // expand buttons as closable and floatable.
    void ApplyDockLook(QDockWidget* dock);
    void ApplyFirstStartDocks();

    QMdiArea* m_mdiArea;
    ProjectWorkspaceWnd* m_workspaceBar;
    OutputControlBar* m_outputBar;
    std::vector<QAction*> m_commandActions;
    QList<QMenu*> m_frameMenus;
    QList<QMenu*> m_projectMenus;
    bool m_projectMenuShown = false;
    std::map<UINT, QToolBar*> m_toolBars;
    ToolBarOptions m_toolBarOptions;
    // The look of every toolbar and of the two panes.
    std::map<const QWidget*, coollook::BarStyle> m_barStyles;
    bool m_tabIcons = true;
    bool m_optimizedRedraw = false;
    QPointer<CChildFrame> m_activeChild;
    std::unique_ptr<WorkspaceManager> m_workspaces;
    // No saved layout: the panes get their first-start sizes when shown.
    bool m_firstStartLayout = false;
};
