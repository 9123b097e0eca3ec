/*
 * Runs the main window. It holds documents in a tabbed MDI area, the output and workspace dock
 * panes, toolbars built from DefaultToolbars, and two menu sets (frame and project), switched by
 * whether a child frame is active. Every menu, toolbar and accelerator entry is a QAction from
 * NewCommandAction. Each action carries its command id and runs ExecuteCommand, which dispatches
 * along view, document, child, frame and application, then refreshes the enabled, checked and text
 * state of every action. Activating a child drives the menu set, the title and the command states.
 * On close, layout, bar styles and toolbar buttons are saved to QSettings; the constructor reads
 * them back.
 */
#include "MainFrame.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "AppResources.h"
#include "CanOpen4App.h"
#include "CanOpen4Doc.h"
#include "ChildFrame.h"
#include "CommandIds.h"
#include "CoolExDlg.h"
#include "CustomizeSheet.h"
#include "ModalDialogs.h"
#include "OutputControlBar.h"
#include "PdoTabView.h"
#include "ProjectWorkspaceWnd.h"
#include "ToolBarListDlg.h"
#include "View.h"
#include "WorkspaceManager.h"

using namespace cmd;

namespace {

const char* const kProfile = "Dorvane";
const char* const kToolBarSection = "Dorvane-ToolBarManager";

QSettings AppSettings() { return QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")); }

QString ProfileKey(const char* name) { return QStringLiteral("%1/%2").arg(QLatin1String(kProfile), QLatin1String(name)); }

QString ToolBarKey(const char* name)
{
    return QStringLiteral("%1/%2").arg(QLatin1String(kToolBarSection), QLatin1String(name));
}

// The toolbar id is appended as four lowercase hexadecimal digits; id 26, for example, gives the
// key Buttons001a in the toolbar section.
QString ToolBarButtonsKey(UINT id) { return ToolBarKey("Buttons") + QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')); }

QKeySequence KeyOf(const std::string& key)
{
    // "Del" is mapped by hand; every other key text is parsed by QKeySequence from its text form.
    if (key == "Del") return QKeySequence(Qt::Key_Delete);
    return QKeySequence(QString::fromStdString(key));
}

}  // namespace

CMainFrame::CMainFrame() : m_workspaces(std::make_unique<WorkspaceManager>(this))
{
    InitAppResources();
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(AppIcon(128));
    setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AnimatedDocks);

    // Starts tabbed, matching the saved WorkbookMode default of 1 that RestoreLayout uses.
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    m_mdiArea->setDocumentMode(true);
    m_mdiArea->setTabPosition(QTabWidget::South);
    m_mdiArea->setTabsMovable(true);
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);

    // The toolbars come before the docks and menus; the bar styles of both are in place before
    // RestoreLayout reads the saved ones over them.
    CreateToolBars();

    auto* ready = new QLabel(QStringLiteral("Ready"));
    statusBar()->addWidget(ready, 1);

    m_outputBar = new OutputControlBar(this);
    m_workspaceBar = new ProjectWorkspaceWnd(this);
    // Both right corners go to the right dock area, so the workspace pane spans the full height
    // beside the output pane.
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, m_outputBar);
    addDockWidget(Qt::RightDockWidgetArea, m_workspaceBar);
    for (QDockWidget* dock : {static_cast<QDockWidget*>(m_outputBar), static_cast<QDockWidget*>(m_workspaceBar)}) {
        // Hiding or showing a pane by hand updates the checks of the View commands.
        connect(dock, &QDockWidget::visibilityChanged, this, [this] { UpdateCommandStates(); });
        // Cool look with every part, and the kit's own bits.
        m_barStyles[dock] = coollook::BarStyle{false, 0xF31, 0};
        ApplyDockLook(dock);
    }

    // Order matters here: actions and menus exist before RegisterCommands, which reads the PDO
    // view of the output pane. RestoreLayout runs last because restoreState needs the toolbars and
    // docks to exist.
    CreateActions();
    BuildMenuBars();
    // No child is active yet, so the frame menus are shown.
    ShowMenu(false);
    RegisterCommands();
    if (!RestoreLayout()) {
        // A first start: the window fills the screen even where no window
        // manager maximises it, and the panes take their sizes once shown.
        m_firstStartLayout = true;
        if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    }
    UpdateFrameTitle();
    UpdateCommandStates();
}

CMainFrame::~CMainFrame()
{
    // The child windows are taken down after this object's own members are
    // gone; nothing they signal on the way may reach it.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

CChildFrame* CMainFrame::GetActiveChild() const { return m_activeChild.data(); }

void CMainFrame::AddChildFrame(CChildFrame* frame)
{
    // The tab icons are reapplied so the new subwindow gets the current icon setting.
    m_mdiArea->addSubWindow(frame);
    ApplyTabIcons();
    frame->ActivateFrame();
    // An inactive main window does not report the activation itself.
    if (m_activeChild != frame) OnSubWindowActivated(frame);
}

void CMainFrame::RemoveChildFrame(CChildFrame* frame)
{
    // The frame may already have left the MDI area, so it is only removed when still listed.
    if (m_mdiArea->subWindowList().contains(frame)) m_mdiArea->removeSubWindow(frame);
    if (m_activeChild == frame) {
        // In activation-history order the last entry is the most recently active remaining window;
        // with none left the active child becomes null and the frame menus return.
        QList<QMdiSubWindow*> rest = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
        CChildFrame* next = rest.isEmpty() ? nullptr : qobject_cast<CChildFrame*>(rest.last());
        SetActiveChild(next);
        if (next != nullptr) m_mdiArea->setActiveSubWindow(next);
    }
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window)
{
    // Null also means the main window lost the focus; the project window
    // stays the active one then.
    if (window == nullptr && !m_mdiArea->subWindowList().isEmpty()) return;
    SetActiveChild(qobject_cast<CChildFrame*>(window));
}

void CMainFrame::SetActiveChild(CChildFrame* next)
{
    // Re-activating the current child is a no-op. Otherwise the old child is told it lost
    // activation before the new one is told it gained it.
    if (next == m_activeChild) return;
    // A QPointer copy becomes null if the previous child has already been destroyed, so a deleted
    // frame is never called.
    QPointer<CChildFrame> previous = m_activeChild;
    m_activeChild = next;
    if (previous != nullptr) previous->OnMDIActivate(false);
    if (next != nullptr) next->OnMDIActivate(true);
    ShowMenu(next != nullptr);
    UpdateFrameTitle();
    UpdateCommandStates();
}

// Forwards the message to the panes that need it and always returns 0; messages not listed are
// dropped.
std::intptr_t CMainFrame::SendMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    switch (msg) {
    case WM_SELECT_PANE_TAB:
    case WM_RESET_PANES:
    case WM_SHOW_DEVICE:
    case WM_PDO_CONNECTION_CHANGED:
        SendAppMessage(m_workspaceBar, msg, wParam, lParam);
        SendAppMessage(m_outputBar, msg, wParam, lParam);
        return 0;
    case WM_DEVICE_ADDED:
    case WM_DEVICE_REMOVED: {
        SendAppMessage(m_workspaceBar, msg, wParam, lParam);
        SendAppMessage(m_outputBar, msg, wParam, lParam);
        // The project's Connections tab follows its device count; a device
        // being removed is still in its network while the message runs.
        const void* device = reinterpret_cast<const void*>(lParam);
        CCanOpen4App* app = CCanOpen4App::Instance();
        if (CCanOpen4Doc* doc = app != nullptr ? app->FindDocumentHolding(device) : nullptr)
            doc->UpdateConnectionsTab(msg == WM_DEVICE_REMOVED ? static_cast<const CCanDevice*>(device) : nullptr);
        return 0;
    }
    case WM_LOG_SETTINGS_CHANGED:
        // Reaches every widget inside the output pane, however deeply nested.
        for (QWidget* window : m_outputBar->findChildren<QWidget*>()) SendAppMessage(window, msg, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- commands

namespace {

// Dispatch order is view, document, child frame, frame, application; the first three entries are
// null when no child is active.
std::vector<CCmdTarget*> Route(const CMainFrame* frame)
{
    CChildFrame* child = frame->GetActiveChild();
    CCanOpen4Doc* doc = child != nullptr ? child->GetDocument() : nullptr;
    CView* view = child != nullptr ? child->GetActiveTabView() : nullptr;
    return {view, doc, child, const_cast<CMainFrame*>(frame), CCanOpen4App::Instance()};
}

}  // namespace

bool CMainFrame::ExecuteCommand(UINT id)
{
    // States are refreshed after every command, whether or not a handler ran.
    const bool ran = CommandRoute(Route(this)).Execute(id);
    UpdateCommandStates();
    return ran;
}

CCmdUI CMainFrame::QueryCommand(UINT id) const { return CommandRoute(Route(this)).Update(id); }

void CMainFrame::UpdateCommandStates()
{
    const CommandRoute route(Route(this));
    for (QAction* action : m_commandActions) {
        const UINT id = action->data().toUInt();
        const CCmdUI ui = route.Update(id);
        action->setEnabled(ui.enabled);
        // An action becomes checkable the first time its update reports checked, and stays so.
        // After that, an unchecked state still clears its check instead of being skipped.
        if (ui.checked || action->isCheckable()) {
            action->setCheckable(true);
            action->setChecked(ui.checked);
        }
        // An update may replace the action's text; without one the text stays as it was.
        if (ui.text) action->setText(QString::fromStdString(*ui.text));
    }
}

std::vector<QAction*> CMainFrame::ActionsFor(UINT id) const
{
    std::vector<QAction*> found;
    for (QAction* action : m_commandActions)
        if (action->data().toUInt() == id) found.push_back(action);
    return found;
}

QAction* CMainFrame::NewCommandAction(UINT id, const QString& text)
{
    auto* action = new QAction(text, this);
    action->setData(id);
    action->setStatusTip(QString::fromStdString(CommandName(id)));
    // One id can have several actions (menu entry, toolbar button, accelerator); each one runs the
    // same command.
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    // An action removes itself from m_commandActions when destroyed, so UpdateCommandStates never
    // touches a deleted action.
    connect(action, &QObject::destroyed, this, [this, action] {
        m_commandActions.erase(std::remove(m_commandActions.begin(), m_commandActions.end(), action),
                               m_commandActions.end());
    });
    m_commandActions.push_back(action);
    return action;
}

void CMainFrame::CreateActions()
{
    // Accelerators work whichever menu is shown.
    for (const AcceleratorDef& key : Accelerators()) {
        QAction* action = NewCommandAction(key.id, QString::fromStdString(CommandName(key.id)));
        action->setShortcut(KeyOf(key.key));
        // WindowShortcut lets the accelerators fire whichever menu set is shown, since they belong
        // to the frame, not to a menu.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
}

QMenu* CMainFrame::BuildMenu(const MenuItemDef& def, QWidget* parent)
{
    auto* menu = new QMenu(QString::fromStdString(def.text), parent);
    for (const MenuItemDef& item : def.items) {
        switch (item.kind) {
        case MenuItemDef::Kind::Separator: menu->addSeparator(); break;
        // Popups recurse, so nested menus of any depth are built.
        case MenuItemDef::Kind::Popup: menu->addMenu(BuildMenu(item, menu)); break;
        case MenuItemDef::Kind::RecentFiles: {
            QMenu* recent = menu->addMenu(QString::fromStdString(item.text));
            recent->menuAction()->setData(item.id);
            FillRecentFiles(recent);
            // The recent list is refilled each time the parent menu opens. Using recent as the
            // context object ends the connection together with that submenu.
            connect(menu, &QMenu::aboutToShow, recent, [this, recent] { FillRecentFiles(recent); });
            break;
        }
        case MenuItemDef::Kind::RecentWorkspaces: {
            QMenu* recent = menu->addMenu(QString::fromStdString(item.text));
            recent->menuAction()->setData(item.id);
            FillRecentWorkspaces(recent);
            connect(menu, &QMenu::aboutToShow, recent, [this, recent] { FillRecentWorkspaces(recent); });
            break;
        }
        case MenuItemDef::Kind::Command:
            menu->addAction(NewCommandAction(item.id, QString::fromStdString(item.text)));
            break;
        }
    }
    // Each menu refreshes all command states just before it opens.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    return menu;
}

void CMainFrame::FillRecentFiles(QMenu* menu)
{
    menu->clear();
    CCanOpen4App* app = CCanOpen4App::Instance();
    const std::size_t count = app != nullptr ? app->GetRecentFileList().GetCount() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        QAction* entry = menu->addAction(QString::fromStdString(app->GetRecentFileList().MenuText(i)));
        // Entry ids run on from ID_FILE_MRU_FILE1, so the third entry gets ID_FILE_MRU_FILE1 + 2.
        entry->setData(static_cast<UINT>(ID_FILE_MRU_FILE1 + i));
        // Captures the index, not the application, and looks up the instance again when triggered.
        connect(entry, &QAction::triggered, this, [i] {
            if (CCanOpen4App* a = CCanOpen4App::Instance()) a->OpenRecentFile(i);
        });
    }
    menu->menuAction()->setEnabled(count > 0);
}

void CMainFrame::FillRecentWorkspaces(QMenu* menu)
{
    menu->clear();
    const QStringList names = m_workspaces->RecentNames();
    for (int i = 0; i < names.size(); ++i) {
        QString text = names[i];
        // Doubling '&' shows a name such as "A&B" literally instead of making B a mnemonic; the
        // leading "&1", "&2" give the mnemonics.
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* entry = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(text));
        entry->setData(static_cast<UINT>(ID_WORKSPACE_MRU1 + i));
        // The name itself is captured, so the entry opens what it showed even if the recent list
        // changes later.
        const QString name = names[i];
        connect(entry, &QAction::triggered, this, [this, name] { m_workspaces->OpenWorkspace(name); });
    }
    menu->menuAction()->setEnabled(!names.isEmpty());
}

void CMainFrame::BuildMenuBars()
{
    // Both menu sets are built once with this frame as parent; they survive menuBar()->clear() and
    // are only swapped in ShowMenu.
    for (const MenuItemDef& def : FrameMenu()) m_frameMenus.push_back(BuildMenu(def, this));
    for (const MenuItemDef& def : ProjectMenu()) m_projectMenus.push_back(BuildMenu(def, this));
}

void CMainFrame::ShowMenu(bool project)
{
    // The bar is rebuilt only when it is empty (the first call) or the wanted set differs from the
    // one shown.
    if (!menuBar()->actions().isEmpty() && project == m_projectMenuShown) return;
    menuBar()->clear();
    for (QMenu* menu : project ? m_projectMenus : m_frameMenus) menuBar()->addMenu(menu);
    m_projectMenuShown = project;
}

QList<QMenu*> CMainFrame::CurrentMenus() const { return m_projectMenuShown ? m_projectMenus : m_frameMenus; }

// ---------------------------------------------------------------- toolbars

void CMainFrame::CreateToolBars()
{
    QSettings settings = AppSettings();
    for (const ToolbarDef& def : DefaultToolbars()) {
        auto* bar = new QToolBar(QString::fromStdString(def.title), this);
        // The object name is the id in four hex digits; saveState and the BarStyles entries both
        // rely on it staying stable.
        bar->setObjectName(QStringLiteral("ToolBar%1").arg(def.id, 4, 16, QLatin1Char('0')));
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        // The filter suppresses tooltips when they are off and resizes fixed bars on
        // LayoutRequest.
        bar->installEventFilter(this);
        connect(bar, &QToolBar::orientationChanged, this, [this, bar] { ApplyToolBarSize(bar); });
        addToolBar(Qt::TopToolBarArea, bar);
        m_toolBars[def.id] = bar;
        // Cool borders and gripper.
        m_barStyles[bar] = coollook::BarStyle{true, coollook::CBRS_EX_COOLBORDERS | coollook::CBRS_EX_GRIPPER, 0};

        std::vector<UINT> buttons = def.buttons;
        const QVariant stored = settings.value(ToolBarButtonsKey(def.id));
        // A stored value replaces the defaults entirely; an empty stored string therefore gives an
        // empty toolbar.
        if (stored.isValid()) {
            buttons.clear();
            for (const QString& part : stored.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool ok = false;
                const UINT id = part.toUInt(&ok);
                // Unparsable parts and ids without a command name are dropped, while 0 stays as a
                // separator; "12,x,0,34" keeps 12, a separator and 34 when both ids are known.
                if (ok && (id == 0 || !CommandName(id).empty())) buttons.push_back(id);
            }
        }
        FillToolBar(bar, buttons);
    }
    // Defaults when nothing is stored: tooltips on, cool look on, small buttons.
    m_toolBarOptions.toolTips = settings.value(ToolBarKey("ToolTips"), 1).toInt() != 0;
    m_toolBarOptions.coolLook = settings.value(ToolBarKey("CoolLook"), 1).toInt() != 0;
    m_toolBarOptions.largeButtons = settings.value(ToolBarKey("LargeButtons"), 0).toInt() != 0;
    ApplyToolBarOptions();
}

void CMainFrame::FillToolBar(QToolBar* bar, const std::vector<UINT>& buttons)
{
    for (QAction* old : bar->actions()) {
        bar->removeAction(old);
        // Only actions owned by the frame are deleted; their destroyed signal also takes them out
        // of m_commandActions.
        if (old->parent() == this) delete old;
    }
    for (UINT id : buttons) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = NewCommandAction(id, QString::fromStdString(CommandName(id)));
        action->setIcon(CommandIcon(id));
        bar->addAction(action);
    }
}

QToolBar* CMainFrame::GetToolBar(UINT id) const
{
    auto it = m_toolBars.find(id);
    return it == m_toolBars.end() ? nullptr : it->second;
}

std::vector<UINT> CMainFrame::ToolBarButtons(UINT id) const
{
    std::vector<UINT> buttons;
    if (QToolBar* bar = GetToolBar(id))
        for (QAction* action : bar->actions()) buttons.push_back(action->isSeparator() ? 0 : action->data().toUInt());
    return buttons;
}

void CMainFrame::SetToolBarButtons(UINT id, const std::vector<UINT>& buttons)
{
    // An unknown toolbar id is ignored.
    if (QToolBar* bar = GetToolBar(id)) {
        FillToolBar(bar, buttons);
        // The new buttons are fresh QToolButtons, so auto-raise and icon size must be applied to
        // them again.
        ApplyToolBarOptions();
        UpdateCommandStates();
    }
}

void CMainFrame::SetToolBarOptions(const ToolBarOptions& options)
{
    m_toolBarOptions = options;
    ApplyToolBarOptions();
}

void CMainFrame::ApplyToolBarOptions()
{
    // Large buttons are 32 pixels, small ones 16.
    const int size = m_toolBarOptions.largeButtons ? 32 : 16;
    for (auto& [id, bar] : m_toolBars) {
        bar->setIconSize(QSize(size, size));
        const coollook::BarStyle* look = GetBarStyle(bar);
        // A bar without a recorded style is treated as having cool borders and a gripper.
        const DWORD ex = look != nullptr ? look->exStyle : coollook::CBRS_EX_COOLBORDERS | coollook::CBRS_EX_GRIPPER;
        // Flat buttons need the manager's cool look and the bar's cool borders.
        const bool flat = m_toolBarOptions.coolLook && (ex & coollook::CBRS_EX_COOLBORDERS) != 0;
        for (QToolButton* button : bar->findChildren<QToolButton*>()) button->setAutoRaise(flat);
        // Only a bar with a gripper can be dragged.
        bar->setMovable((ex & coollook::CBRS_EX_GRIPPER) != 0);
        ApplyToolBarSize(bar);
    }
}

void CMainFrame::ApplyToolBarSize(QToolBar* bar)
{
    const coollook::BarStyle* look = GetBarStyle(bar);
    const bool fixed = look != nullptr && (look->style & coollook::CBRS_SIZE_FIXED) != 0;
    // A toolbar of fixed size keeps every button in view however little room
    // its dock leaves; one of dynamic size gives way and folds the rest
    // behind its extension button.
    const QSize wanted = fixed ? bar->sizeHint() : QSize(0, 0);
    // The size is only set when it differs. ApplyToolBarSize also runs on every LayoutRequest the
    // event filter sees, and this keeps those repeated calls from changing the bar.
    if (bar->minimumSize() != wanted) bar->setMinimumSize(wanted);
}

const coollook::BarStyle* CMainFrame::GetBarStyle(const QWidget* bar) const
{
    const auto it = m_barStyles.find(bar);
    return it != m_barStyles.end() ? &it->second : nullptr;
}

void CMainFrame::ApplyDockLook(QDockWidget* dock)
{
    const coollook::BarStyle* look = GetBarStyle(dock);
    // A dock without a recorded style keeps its current features and title bar.
    if (look == nullptr) return;
    QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetMovable;
    if ((look->exStyle & coollook::CBRS_EX_GRIPPER_CLOSE) != 0) features |= QDockWidget::DockWidgetClosable;
    if ((look->exStyle & coollook::CBRS_EX_GRIPPER_EXPAND) != 0) features |= QDockWidget::DockWidgetFloatable;
    dock->setFeatures(features);
    // Without a gripper the pane shows no title bar.
    const bool gripper = (look->exStyle & coollook::CBRS_EX_GRIPPER) != 0;
    QWidget* title = dock->titleBarWidget();
    // With a gripper, Qt's own title bar is restored by removing the empty placeholder widget;
    // without one, an empty widget replaces the title bar.
    if (gripper && title != nullptr) {
        dock->setTitleBarWidget(nullptr);
        delete title;
    } else if (!gripper && title == nullptr) {
        dock->setTitleBarWidget(new QWidget(dock));
    }
}

void CMainFrame::OnExtendedStyles()
{
    std::vector<coollook::BarStyle*> bars;
    // The dialog edits the styles in place through these pointers, so an accepted outcome is
    // already stored.
    for (auto& [widget, look] : m_barStyles) bars.push_back(&look);
    const CoolExOutcome outcome = RunCoolExDialog(bars, this);
    if (!outcome.accepted) return;
    for (QDockWidget* dock : {static_cast<QDockWidget*>(m_workspaceBar), static_cast<QDockWidget*>(m_outputBar)})
        ApplyDockLook(dock);
    // Toolbars without cool borders end the manager's cool look.
    if ((outcome.words.toolbarStyle & coollook::CBRS_EX_COOLBORDERS) == 0) m_toolBarOptions.coolLook = false;
    ApplyToolBarOptions();
    update();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // While tooltips are off, tooltip events on toolbars are swallowed before they are shown.
    if (event->type() == QEvent::ToolTip && !m_toolBarOptions.toolTips && qobject_cast<QToolBar*>(watched) != nullptr)
        return true;
    // New buttons or another button size: a fixed toolbar takes its new size.
    if (event->type() == QEvent::LayoutRequest)
        if (auto* bar = qobject_cast<QToolBar*>(watched)) ApplyToolBarSize(bar);
    // Every event, including the handled layout request, still reaches the base filter.
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- workbook

bool CMainFrame::IsWorkbookMode() const { return m_mdiArea->viewMode() == QMdiArea::TabbedView; }

void CMainFrame::SetWorkbookMode(bool on)
{
    m_mdiArea->setViewMode(on ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    // When leaving tabbed view the active child is activated again.
    if (!on)
        if (CChildFrame* child = GetActiveChild()) child->ActivateFrame();
    ApplyTabIcons();
}

void CMainFrame::SetTabIconsShown(bool on)
{
    m_tabIcons = on;
    ApplyTabIcons();
}

void CMainFrame::ApplyTabIcons()
{
    // Hidden icons are a transparent 16×16 pixmap instead of no icon, so each tab still gets an
    // icon, just a blank one.
    QPixmap none(16, 16);
    none.fill(Qt::transparent);
    const QIcon icon = m_tabIcons ? AppIcon(241) : QIcon(none);
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) window->setWindowIcon(icon);
}

void CMainFrame::UpdateFrameTitle()
{
    CChildFrame* child = GetActiveChild();
    CCanOpen4Doc* doc = child != nullptr ? child->GetDocument() : nullptr;
    setWindowTitle(doc != nullptr ? QStringLiteral("Dorvane - %1").arg(doc->GetTitle()) : QStringLiteral("Dorvane"));
}

// ---------------------------------------------------------------- handlers

void CMainFrame::ToggleDock(QDockWidget* dock) { dock->setVisible(dock->isHidden()); }

void CMainFrame::RegisterCommands()
{
    // Each command comes with an update handler; the View pane and status bar checks follow actual
    // visibility, so a pane closed by its own button shows unchecked.
    OnCommand(
        ID_VIEW_WORKSPACE, [this] { ToggleDock(m_workspaceBar); },
        [this](CCmdUI& ui) { ui.checked = !m_workspaceBar->isHidden(); });
    OnCommand(
        ID_VIEW_OUTPUT, [this] { ToggleDock(m_outputBar); },
        [this](CCmdUI& ui) { ui.checked = !m_outputBar->isHidden(); });
    OnCommand(
        ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(statusBar()->isHidden()); },
        [this](CCmdUI& ui) { ui.checked = !statusBar()->isHidden(); });
    OnCommand(
        ID_REDRAW_NORMAL,
        [this] {
            // Normal redraw animates docking; optimized redraw turns the animation off.
            m_optimizedRedraw = false;
            setAnimated(true);
        },
        [this](CCmdUI& ui) { ui.checked = !m_optimizedRedraw; });
    OnCommand(
        ID_REDRAW_OPTIMIZED,
        [this] {
            m_optimizedRedraw = true;
            setAnimated(false);
        },
        [this](CCmdUI& ui) { ui.checked = m_optimizedRedraw; });
    OnCommand(
        ID_WORKBOOK_MODE, [this] { SetWorkbookMode(!IsWorkbookMode()); },
        [this](CCmdUI& ui) { ui.checked = IsWorkbookMode(); });
    OnCommand(
        ID_TOGGLE_ICONS, [this] { SetTabIconsShown(!m_tabIcons); }, [this](CCmdUI& ui) { ui.checked = m_tabIcons; });
    OnCommand(ID_VIEW_TOOLBAR, [this] { RunToolBarList(); });
    OnCommand(ID_CUSTOMIZE, [this] { RunCustomize(); });
    OnCommand(ID_EXTENDED_STYLES, [this] { OnExtendedStyles(); });
    OnCommand(ID_WORKSPACE_OPEN, [this] { m_workspaces->OpenWorkspace(); });
    OnCommand(ID_WORKSPACE_SAVE, [this] { m_workspaces->SaveWorkspace(); });
    OnCommand(ID_WORKSPACE_CLOSE, [this] { m_workspaces->CloseWorkspace(); });
    OnCommand(ID_WINDOW_CASCADE, [this] { m_mdiArea->cascadeSubWindows(); });
    OnCommand(ID_WINDOW_TILE, [this] { m_mdiArea->tileSubWindows(); });
    // "Connect" connects the set the PDO page shows, whichever view is
    // active; it follows the page's state.
    const QPointer<PdoTabView> pdoPage = m_outputBar->GetPdoView();
    OnCommand(
        ID_CONNECT,
        [pdoPage] {
            if (pdoPage) pdoPage->ConnectCommand();
        },
        [pdoPage](CCmdUI& ui) { ui.enabled = pdoPage && pdoPage->CanConnectShown(); });
    // Page changes refresh the states so Connect follows what the page shows.
    if (pdoPage) connect(pdoPage, &PdoTabView::pageChanged, this, &CMainFrame::UpdateCommandStates);
}

void CMainFrame::RunToolBarList()
{
    ToolBarListDlg dlg(this);
    const int result = RunModal(dlg);
    // The list dialog's own result IDR_TOOLBAR_CUSTOMIZE applies its changes like OK, then opens
    // the customize sheet.
    if (result == QDialog::Accepted || result == IDR_TOOLBAR_CUSTOMIZE) dlg.Apply();
    if (result == IDR_TOOLBAR_CUSTOMIZE) RunCustomize();
}

void CMainFrame::RunCustomize()
{
    CustomizeSheet sheet(this);
    // The sheet's working copy reaches the frame only on OK.
    if (RunModal(sheet) == QDialog::Accepted) sheet.Apply();
}

// ---------------------------------------------------------------- layout

void CMainFrame::SaveLayout() const
{
    QSettings settings = AppSettings();
    settings.setValue(ProfileKey("Geometry"), saveGeometry());
    settings.setValue(ProfileKey("State"), saveState());
    settings.setValue(ProfileKey("WorkbookMode"), IsWorkbookMode() ? 1 : 0);
    settings.setValue(ProfileKey("TabIcons"), m_tabIcons ? 1 : 0);
    settings.setValue(ProfileKey("OptimizedRedraw"), m_optimizedRedraw ? 1 : 0);
    settings.setValue(ProfileKey("StatusBar"), statusBar()->isHidden() ? 0 : 1);
    settings.setValue(ToolBarKey("ToolTips"), m_toolBarOptions.toolTips ? 1 : 0);
    settings.setValue(ToolBarKey("CoolLook"), m_toolBarOptions.coolLook ? 1 : 0);
    settings.setValue(ToolBarKey("LargeButtons"), m_toolBarOptions.largeButtons ? 1 : 0);
    QStringList looks;
    for (const auto& [bar, look] : m_barStyles)
        looks << QStringLiteral("%1:%2:%3").arg(bar->objectName()).arg(look.exStyle, 0, 16).arg(look.style, 0, 16);
    settings.setValue(ProfileKey("BarStyles"), looks.join(QLatin1Char(',')));
    for (const auto& [id, bar] : m_toolBars) {
        QStringList ids;
        // Buttons are read from the live bars, so customizations made in this session are what
        // gets stored.
        for (UINT button : ToolBarButtons(id)) ids << QString::number(button);
        settings.setValue(ToolBarButtonsKey(id), ids.join(QLatin1Char(',')));
    }
}

bool CMainFrame::RestoreLayout()
{
    QSettings settings = AppSettings();
    // A missing State key means a first start; the caller then sizes the window itself.
    if (!settings.contains(ProfileKey("State"))) return false;
    restoreGeometry(settings.value(ProfileKey("Geometry")).toByteArray());
    restoreState(settings.value(ProfileKey("State")).toByteArray());
    // Workbook mode and tab icons default to on, optimized redraw to off, the status bar to shown.
    SetWorkbookMode(settings.value(ProfileKey("WorkbookMode"), 1).toInt() != 0);
    m_tabIcons = settings.value(ProfileKey("TabIcons"), 1).toInt() != 0;
    m_optimizedRedraw = settings.value(ProfileKey("OptimizedRedraw"), 0).toInt() != 0;
    setAnimated(!m_optimizedRedraw);
    statusBar()->setVisible(settings.value(ProfileKey("StatusBar"), 1).toInt() != 0);
    // "name:extended:style" per bar, in hexadecimal; unknown bars are skipped.
    for (const QString& entry : settings.value(ProfileKey("BarStyles")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        bool exOk = false;
        bool styleOk = false;
        // An entry without exactly three parts leaves both ok flags false and is skipped.
        const DWORD ex = parts.size() == 3 ? parts[1].toUInt(&exOk, 16) : 0;
        const DWORD style = parts.size() == 3 ? parts[2].toUInt(&styleOk, 16) : 0;
        if (!exOk || !styleOk) continue;
        // Styles are matched by object name; an entry naming no current bar changes nothing.
        for (auto& [bar, look] : m_barStyles)
            if (bar->objectName() == parts[0]) {
                look.exStyle = ex;
                look.style = style;
            }
    }
    // The read styles only take effect once the docks and toolbars are set up again from them.
    for (QDockWidget* dock : {static_cast<QDockWidget*>(m_workspaceBar), static_cast<QDockWidget*>(m_outputBar)})
        ApplyDockLook(dock);
    ApplyToolBarOptions();
    return true;
}

void CMainFrame::ApplyFirstStartDocks()
{
    // Wide enough for the workspace's three tabs in the user's font, too.
    const QTabBar* tabs = m_workspaceBar->GetTabWindow()->tabBar();
    // The tab bar's preferred width plus the pane's frame around it; for example, a tab bar hint
    // of 300 in a 250-wide pane whose tab bar is 230 wide gives 320.
    const int allTabs = tabs->sizeHint().width() + m_workspaceBar->width() - tabs->width();
    // The pane never gets narrower than kWorkspacePaneWidth.
    const int workspaceWidth = std::max(kWorkspacePaneWidth, allTabs);
    resizeDocks({m_workspaceBar}, {workspaceWidth}, Qt::Horizontal);
    resizeDocks({m_outputBar}, {kOutputPaneHeight}, Qt::Vertical);
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show after a first start sizes the docks; the flag is cleared before anything
    // else runs.
    if (!m_firstStartLayout) return;
    m_firstStartLayout = false;
    // Dock sizes only hold once the window has its size; a window manager
    // may still maximise it after this, so they are given once more then.
    ApplyFirstStartDocks();
    // The zero-delay timer runs after pending events, by which time a window manager may have
    // maximised the window.
    QTimer::singleShot(0, this, [this] { ApplyFirstStartDocks(); });
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The layout is saved first, so it is stored even when the user then cancels the close.
    SaveLayout();
    CCanOpen4App* app = CCanOpen4App::Instance();
    // If saving the modified documents is refused, the close is ignored and every document stays
    // open.
    if (app != nullptr && !app->SaveAllModified()) {
        event->ignore();
        return;
    }
    if (app != nullptr) app->CloseAllDocuments();
    event->accept();
}
