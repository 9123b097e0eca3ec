// The main window and the project windows: the order in which application
// messages reach the panes' tabs, the tab selection rules, the pane reset on
// activation, the Connections tab, the menus and toolbars with their enabled
// commands, the pane toggles, the toolbar dialogs and a screenshot.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QDir>
#include <QInputDialog>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "CanOpen4Doc.h"
#include "ChildFrame.h"
#include "CommandIds.h"
#include "DiagramDialogs.h"
#include "CustomizeSheet.h"
#include "LogView.h"
#include "LogWindow.h"
#include "MainFrame.h"
#include "OutputControlBar.h"
#include "ProjectPaneBase.h"
#include "ProjectWorkspaceWnd.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"
#include "ToolBarListDlg.h"
#include "View.h"
#include "WorkspaceManager.h"

using namespace cmd;

namespace {

// An otherwise empty view that connectionsTabEnabling puts into the Connections tab and gives its
// own command handlers.
class StubConnectionsView : public CView {};

}  // namespace

// QtTest runs each private slot as one test, with init before and cleanup after each, so every
// test starts with a fresh application, temporary settings and scripted message boxes.
class MainFrameTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void messagesReachPanesInOrder();
    void modelMessagesTakeTheSameRoad();
    void selectPaneTab_data();
    void selectPaneTab();
    void resetPanesEmptiesTrees();
    void activationChangeResetsPanes();
    void connectionsTabEnabling();
    void commandsWithoutWindowAreDisabled();
    void toolbarsAsDefined();
    void hidingOutputPaneKeepsItsPages();
    void outputContextMenuClearsLog();
    void toolbarDialogLeadsToCustomize();
    void customizeAddsCommandToToolbar();
    void childFrameAlwaysMaximised();
    void closingMainWindowAsksForModifiedProjects();
    void workspacesKeepLayoutAndProjects();
    void firstStartSizesThePanes();
    void screenshotWithProjectOpen();

private:
    // Always read through m_app, because some tests replace the application and with it the frame.
    CMainFrame* Frame() const { return m_app->GetMainFrame(); }

    // cleanup resets m_app first, then m_boxes, then m_settings, the reverse of their declaration
    // order.
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<ScriptedMessageBox> m_boxes;
    std::unique_ptr<CCanOpen4App> m_app;
    // What recorder pages received; outlives the pages.
    std::vector<Delivery> m_deliveries;
};

void MainFrameTest::init()
{
    // Settings and scripted message boxes exist before the application, so InitInstance already
    // runs with them; logging settings are cleared before it too.
    m_settings = std::make_unique<TempSettings>();
    m_boxes = std::make_unique<ScriptedMessageBox>();
    SetLogSettings(0, "", "");
    m_deliveries.clear();
    m_app = std::make_unique<CCanOpen4App>();
    // The tests rely on InitInstance leaving one project open, reached as GetDocuments().at(0).
    QVERIFY(m_app->InitInstance({"Dorvane"}));
}

void MainFrameTest::cleanup()
{
    // The application goes and its deferred deletes are processed before logging is reset and the
    // message boxes and settings are dropped.
    m_app.reset();
    ProcessDeferredDeletes();
    SetLogSettings(0, "", "");
    m_boxes.reset();
    m_settings.reset();
}

void MainFrameTest::messagesReachPanesInOrder()
{
    std::vector<Delivery>& log = m_deliveries;
    // ReplacePages swaps the tabs' pages for recorders named workspace0, workspace1 and so on,
    // each appending what it gets to log.
    ReplacePages(Frame()->GetWorkspaceBar()->GetTabWindow(), "workspace", log);
    ReplacePages(Frame()->GetOutputBar()->GetTabWindow(), "output", log);
    const QStringList order = {"workspace0", "workspace1", "workspace2", "output0",
                               "output1",    "output2",    "output3"};
    // Each of these five messages must return 0 from the frame and reach all seven pages with
    // unchanged parameters, workspace pages before output pages.
    for (AppMessage msg : {WM_RESET_PANES, WM_SHOW_DEVICE, WM_DEVICE_ADDED, WM_DEVICE_REMOVED, WM_PDO_CONNECTION_CHANGED}) {
        log.clear();
        QCOMPARE(Frame()->SendMessage(msg, 1, 0x1234), std::intptr_t(0));
        QStringList reached;
        for (const Delivery& d : log) {
            reached << d.window;
            QCOMPARE(d.msg, static_cast<UINT>(msg));
            QCOMPARE(d.wParam, std::uintptr_t(1));
            QCOMPARE(d.lParam, std::intptr_t(0x1234));
        }
        QCOMPARE(reached, order);
    }
    // Tab selection is handled by the panes themselves, not passed to tabs.
    log.clear();
    Frame()->SendMessage(WM_SELECT_PANE_TAB, 1, 0);
    QVERIFY(log.empty());
    // Messages that are not the frames' are not passed on.
    Frame()->SendMessage(WM_PDO_CONNECT, 0, 0);
    QVERIFY(log.empty());
}

void MainFrameTest::modelMessagesTakeTheSameRoad()
{
    std::vector<Delivery>& log = m_deliveries;
    ReplacePages(Frame()->GetWorkspaceBar()->GetTabWindow(), "workspace", log);
    ReplacePages(Frame()->GetOutputBar()->GetTabWindow(), "output", log);
    // Sent through AppSendMessage rather than to the frame, yet the deliveries match: seven of
    // them, from workspace0 to output3, with lParam kept.
    AppSendMessage(WM_DEVICE_ADDED, 0, 77);
    QCOMPARE(log.size(), std::size_t(7));
    QCOMPARE(log.front().window, QString("workspace0"));
    QCOMPARE(log.back().window, QString("output3"));
    QCOMPARE(log.back().lParam, std::intptr_t(77));

    // The log-settings message goes to every window inside the output pane.
    log.clear();
    AppSendMessage(WM_LOG_SETTINGS_CHANGED);
    QStringList reached;
    for (const Delivery& d : log) reached << d.window;
    // Sorted because only the set of receivers matters here; no workspace page may be among them.
    reached.sort();
    QCOMPARE(reached, QStringList({"output0", "output1", "output2", "output3"}));
}

void MainFrameTest::selectPaneTab_data()
{
    // Each row gives the tab sent and the expected current workspace and output tab: the workspace
    // follows tabs 0 and 1, the output pane 0 to 2, and any other index leaves both at 1.
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("workspace");
    QTest::addColumn<int>("output");
    QTest::newRow("0") << 0 << 0 << 0;
    QTest::newRow("1") << 1 << 1 << 1;
    QTest::newRow("2: logging, workspace unchanged") << 2 << 1 << 2;
    QTest::newRow("3: nothing changes") << 3 << 1 << 1;
    QTest::newRow("5: nothing changes") << 5 << 1 << 1;
}

void MainFrameTest::selectPaneTab()
{
    QFETCH(int, tab);
    QFETCH(int, workspace);
    QFETCH(int, output);
    // Selecting tab 1 first gives a known start, so an ignored index shows as a pane staying at 1.
    Frame()->SendMessage(WM_SELECT_PANE_TAB, 1, 0);
    Frame()->SendMessage(WM_SELECT_PANE_TAB, static_cast<std::uintptr_t>(tab), 0);
    QCOMPARE(Frame()->GetWorkspaceBar()->GetTabWindow()->currentIndex(), workspace);
    QCOMPARE(Frame()->GetOutputBar()->GetTabWindow()->currentIndex(), output);
    // OnAppMessage returns 0 when the pane took the tab and -1 when the index is beyond it; tab 2
    // gives 0 from the output bar and -1 from the workspace bar.
    const std::intptr_t expectWorkspace = tab <= 1 ? 0 : -1;
    const std::intptr_t expectOutput = tab <= 2 ? 0 : -1;
    QCOMPARE(Frame()->GetWorkspaceBar()->OnAppMessage(WM_SELECT_PANE_TAB, tab, 0), expectWorkspace);
    QCOMPARE(Frame()->GetOutputBar()->OnAppMessage(WM_SELECT_PANE_TAB, tab, 0), expectOutput);
}

void MainFrameTest::resetPanesEmptiesTrees()
{
    // One item in each workspace tree gives the reset something to remove.
    for (int i = 0; i < ProjectWorkspaceWnd::kTabCount; ++i) {
        ProjectPaneBase* pane = Frame()->GetWorkspaceBar()->GetPane(i);
        QVERIFY(pane != nullptr);
        new QTreeWidgetItem(pane, QStringList("device"));
        QCOMPARE(pane->topLevelItemCount(), 1);
    }
    Frame()->SendMessage(WM_RESET_PANES);
    for (int i = 0; i < ProjectWorkspaceWnd::kTabCount; ++i)
        QCOMPARE(Frame()->GetWorkspaceBar()->GetPane(i)->topLevelItemCount(), 0);
    // The EDS View has the shared images (six strip images and the overlay)
    // and its own read-only overlay and device image.
    QCOMPARE(Frame()->GetWorkspaceBar()->GetPane(0)->Images().size(), 9);
}

void MainFrameTest::activationChangeResetsPanes()
{
    // init left one project open; OnFileNew adds a second.
    CCanOpen4Doc* first = m_app->GetDocuments().at(0);
    CCanOpen4Doc* second = m_app->OnFileNew();
    ProjectPaneBase* pane = Frame()->GetWorkspaceBar()->GetPane(1);
    // An item put into pane 1 must be cleared on each change of active child: activating the first
    // frame, closing it, and closing the last one.
    new QTreeWidgetItem(pane, QStringList("DVN2 device"));
    first->GetFrame()->ActivateFrame();
    QCOMPARE(Frame()->GetActiveChild(), first->GetFrame());
    QCOMPARE(pane->topLevelItemCount(), 0);
    // The main window title follows the newly active project.
    QCOMPARE(Frame()->windowTitle(), QString("Dorvane - DVN1"));

    new QTreeWidgetItem(pane, QStringList("DVN1 device"));
    QVERIFY(m_app->CloseDocument(first));
    ProcessDeferredDeletes();
    QCOMPARE(Frame()->GetActiveChild(), second->GetFrame());
    QCOMPARE(pane->topLevelItemCount(), 0);

    new QTreeWidgetItem(pane, QStringList("DVN2 device"));
    QVERIFY(m_app->CloseDocument(second));
    ProcessDeferredDeletes();
    // With the last project closed there is no active child, and the pane is reset once more.
    QVERIFY(Frame()->GetActiveChild() == nullptr);
    QCOMPARE(pane->topLevelItemCount(), 0);
    // Closing a project shows the first tab of both panes.
    QCOMPARE(Frame()->GetWorkspaceBar()->GetTabWindow()->currentIndex(), 0);
    QCOMPARE(Frame()->GetOutputBar()->GetTabWindow()->currentIndex(), 0);
}

void MainFrameTest::connectionsTabEnabling()
{
    // The Connections tab sits at index 1; it starts disabled, and Collapse all is disabled with
    // it.
    CChildFrame* child = m_app->GetDocuments().at(0)->GetFrame();
    QTabWidget* tabs = child->GetTabWindow();
    QVERIFY(!tabs->isTabEnabled(1));
    QVERIFY(!Frame()->QueryCommand(ID_COLLAPSE_ALL).enabled);

    // A Connections view that runs Collapse all and Expand all.
    auto* view = new StubConnectionsView;
    int collapsed = 0;
    view->OnCommand(ID_COLLAPSE_ALL, [&] { ++collapsed; });
    view->OnCommand(ID_EXPAND_ALL, [] {});
    view->SetDocument(child->GetDocument());
    // The placeholder is deleted by hand because removeTab only takes a page out of the tab widget
    // without deleting it.
    QWidget* placeholder = tabs->widget(1);
    tabs->removeTab(1);
    tabs->insertTab(1, view, "Connections");
    delete placeholder;
    // Starting from disabled makes the next call the one that enables the tab.
    child->EnableConnectionsTab(false);

    child->EnableConnectionsTab(true);
    QVERIFY(child->IsConnectionsTabEnabled());
    QVERIFY(!Frame()->QueryCommand(ID_COLLAPSE_ALL).enabled);  // Layout tab active
    tabs->setCurrentIndex(1);
    QCOMPARE(child->GetActiveTabView(), view);
    // Collapse all and Expand all follow the active tab view and are enabled once the Connections
    // view, which handles them, is current.
    QVERIFY(Frame()->QueryCommand(ID_COLLAPSE_ALL).enabled);
    QVERIFY(Frame()->QueryCommand(ID_EXPAND_ALL).enabled);
    // ExecuteCommand runs the view's handler, counted in collapsed.
    QVERIFY(Frame()->ExecuteCommand(ID_COLLAPSE_ALL));
    QCOMPARE(collapsed, 1);
    // Every action bound to the command shows the enabled state as well.
    for (QAction* action : Frame()->ActionsFor(ID_COLLAPSE_ALL)) QVERIFY(action->isEnabled());

    // Without devices the tab goes back to disabled and Layout is shown.
    child->EnableConnectionsTab(false);
    QVERIFY(!tabs->isTabEnabled(1));
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(!Frame()->QueryCommand(ID_COLLAPSE_ALL).enabled);
}

void MainFrameTest::commandsWithoutWindowAreDisabled()
{
    Frame()->UpdateCommandStates();
    const std::vector<UINT> enabled = {ID_FILE_NEW,        ID_FILE_OPEN,      ID_FILE_CLOSE,     ID_FILE_SAVE,
                                       ID_FILE_SAVE_AS,    ID_APP_EXIT,       ID_APP_ABOUT,      ID_VIEW_TOOLBAR,
                                       ID_VIEW_STATUS_BAR, ID_WORKBOOK_MODE,  ID_VIEW_OUTPUT,    ID_VIEW_WORKSPACE,
                                       ID_CUSTOMIZE,       ID_TOGGLE_ICONS,   ID_REDRAW_NORMAL,  ID_REDRAW_OPTIMIZED,
                                       ID_WINDOW_CASCADE,  ID_WINDOW_TILE,    ID_WORKSPACE_OPEN, ID_WORKSPACE_SAVE,
                                       ID_WORKSPACE_CLOSE, ID_PROJECT_OPTIONS, ID_EXTENDED_STYLES,
                                       // The diagram of the new project's Layout tab.
                                       ID_EXPORT, ID_FILE_PRINT, ID_ZOOM, ID_PAN, ID_SELECT};
    // Node commands stay disabled while their dialogs are not registered.
    const DiagramDialogs registered = GetDiagramDialogs();
    // Clearing the dialog registry and updating again turns the node commands off; the saved copy
    // is put back after the checks.
    GetDiagramDialogs() = DiagramDialogs{};
    Frame()->UpdateCommandStates();
    const std::vector<UINT> disabled = {ID_NEW_NODE,        ID_NEW_GROUP,         ID_CONNECT,       ID_VIEW_PDO_LIST,
                                        ID_PDO_ALL,         ID_COMM_OBJECTS,      ID_DEVICE_INFO,   ID_OBJECT_DICTIONARY,
                                        ID_PLC_PARAMETERS,  ID_HEARTBEAT_CONFIG,  ID_FILE_SAVE_ALL, ID_SHOW_PDOS,
                                        ID_NEXT_PANE};
    // Both lists are checked after the registry was cleared, so the enabled commands do not depend
    // on the diagram dialogs.
    for (UINT id : enabled) {
        QVERIFY2(!Frame()->ActionsFor(id).empty(), qPrintable(QString::number(id)));
        for (QAction* action : Frame()->ActionsFor(id)) QVERIFY2(action->isEnabled(), qPrintable(QString::number(id)));
    }
    for (UINT id : disabled) {
        QVERIFY2(!Frame()->ActionsFor(id).empty(), qPrintable(QString::number(id)));
        for (QAction* action : Frame()->ActionsFor(id)) QVERIFY2(!action->isEnabled(), qPrintable(QString::number(id)));
        // A disabled command is also refused by ExecuteCommand, not only shown greyed.
        QVERIFY(!Frame()->ExecuteCommand(id));
    }
    GetDiagramDialogs() = registered;
    // Check marks follow the panes.
    QAction* output = nullptr;
    // Takes the last action bound to View Output; with the pane shown it must be checked.
    for (QAction* action : Frame()->ActionsFor(ID_VIEW_OUTPUT)) output = action;
    QVERIFY(output->isChecked());

    // The menu bar shows the project menu while a project is open.
    QStringList titles;
    for (QMenu* menu : Frame()->CurrentMenus()) titles << menu->title();
    QCOMPARE(titles, QStringList({"&File", "&Edit", "&View", "Node", "&Tools", "&Window", "&Help"}));
}

void MainFrameTest::toolbarsAsDefined()
{
    QStringList titles;
    // Every toolbar must sit in the top area and be shown.
    for (const auto& [id, bar] : Frame()->GetToolBars()) {
        titles << bar->windowTitle();
        QCOMPARE(Frame()->toolBarArea(bar), Qt::TopToolBarArea);
        QVERIFY(!bar->isHidden());
    }
    QCOMPARE(titles, QStringList({"File", "NodeAdd", "NodeProperty", "Zoom & Pan", "PDO"}));
    // The File toolbar holds the File category's commands in the same order, with 0 entries placed
    // between groups.
    QCOMPARE(Frame()->ToolBarButtons(TOOLBAR_FILE),
             (std::vector<UINT>{57600, 57601, 57603, 32800, 0, 32833, 0, 57607, 57664}));
    QCOMPARE(Frame()->ToolBarButtons(TOOLBAR_NODE_PROPERTY), (std::vector<UINT>{32832, 32823, 32824, 32815}));
}

void MainFrameTest::hidingOutputPaneKeepsItsPages()
{
    OutputControlBar* output = Frame()->GetOutputBar();
    // The row is flushed into the Logging page before the pane is hidden, so its survival shows
    // after hiding and showing.
    GetLogView().AddEntry("kept row", "", 3);
    GetLogView().Flush();
    QCOMPARE(output->GetLogView()->topLevelItemCount(), 1);
    // ID_VIEW_OUTPUT toggles: the first call hides the pane and unchecks its actions, the second
    // shows it again.
    QVERIFY(Frame()->ExecuteCommand(ID_VIEW_OUTPUT));
    QVERIFY(output->isHidden());
    for (QAction* action : Frame()->ActionsFor(ID_VIEW_OUTPUT)) QVERIFY(!action->isChecked());
    QVERIFY(Frame()->ExecuteCommand(ID_VIEW_OUTPUT));
    QVERIFY(!output->isHidden());
    // Showing the pane again must find all its pages and the log row as they were.
    QCOMPARE(output->GetTabWindow()->count(), OutputControlBar::kPageCount);
    QCOMPARE(output->GetLogView()->topLevelItemCount(), 1);
    QCOMPARE(output->GetLogView()->topLevelItem(0)->text(2), QString("kept row"));

    // The workspace toggle hides its pane the same way.
    QVERIFY(Frame()->ExecuteCommand(ID_VIEW_WORKSPACE));
    QVERIFY(Frame()->GetWorkspaceBar()->isHidden());
}

void MainFrameTest::outputContextMenuClearsLog()
{
    LogWindow* log = Frame()->GetOutputBar()->GetLogView();
    GetLogView().AddEntry("one", "", 1);
    GetLogView().AddEntry("two", "/eds/io.eds", 2);
    GetLogView().Flush();
    QCOMPARE(log->topLevelItemCount(), 2);

    // Clear Window is the last entry, after a separator, and is enabled only while a log row is
    // selected.
    QMenu menu;
    Frame()->GetOutputBar()->BuildContextMenu(menu);
    QAction* clear = menu.actions().last();
    QCOMPARE(clear->text(), QString("Clear Window"));
    QVERIFY(menu.actions().at(menu.actions().size() - 2)->isSeparator());
    QVERIFY(!clear->isEnabled());  // nothing selected

    log->topLevelItem(1)->setSelected(true);
    QMenu again;
    Frame()->GetOutputBar()->BuildContextMenu(again);
    clear = again.actions().last();
    QVERIFY(clear->isEnabled());
    // With one of the two rows selected, triggering it empties the whole log, not only the
    // selection.
    clear->trigger();
    QCOMPARE(log->topLevelItemCount(), 0);

    // A new project empties the log and shows "Device browser".
    GetLogView().AddEntry("three", "", 0);
    GetLogView().Flush();
    // Tab 2 is the Logging page, so the check after OnFileNew shows the new project going back to
    // tab 0.
    Frame()->SendMessage(WM_SELECT_PANE_TAB, 2, 0);
    QVERIFY(m_app->OnFileNew() != nullptr);
    QCOMPARE(log->topLevelItemCount(), 0);
    QCOMPARE(Frame()->GetOutputBar()->GetTabWindow()->currentIndex(), 0);
}

void MainFrameTest::toolbarDialogLeadsToCustomize()
{
    // ScriptedModals answers modal dialogs with the queued results and records their names in
    // shown and their titles in titles.
    ScriptedModals modals;
    modals.Answer(QDialog::Accepted);
    QVERIFY(Frame()->ExecuteCommand(ID_VIEW_TOOLBAR));
    QCOMPARE(modals.shown, QStringList({"ToolBarListDlg"}));

    modals.shown.clear();
    // With the one queued answer used up, the list dialog ends cancelled, nothing follows it, and
    // the command still reports success.
    QVERIFY(Frame()->ExecuteCommand(ID_VIEW_TOOLBAR));  // cancelled
    QCOMPARE(modals.shown, QStringList({"ToolBarListDlg"}));

    modals.shown.clear();
    // Ending the list with IDR_TOOLBAR_CUSTOMIZE opens the Customize sheet right after it.
    modals.Answer(IDR_TOOLBAR_CUSTOMIZE);
    QVERIFY(Frame()->ExecuteCommand(ID_VIEW_TOOLBAR));
    QCOMPARE(modals.shown, QStringList({"ToolBarListDlg", "CustomizeSheet"}));
    QCOMPARE(modals.titles.last(), QString("Customize"));

    // Unticking a toolbar in the list hides it once the list ends with OK.
    modals.shown.clear();
    // inspect runs on each modal before its answer: here it unticks the second toolbar in the list
    // and ticks large buttons.
    modals.inspect = [](QDialog& dlg) {
        if (auto* list = qobject_cast<ToolBarListDlg*>(&dlg)) {
            list->Page()->List()->item(1)->setCheckState(Qt::Unchecked);
            list->Page()->LargeButtonsBox()->setChecked(true);
        }
    };
    modals.Answer(QDialog::Accepted);
    QVERIFY(Frame()->ExecuteCommand(ID_VIEW_TOOLBAR));
    QVERIFY(Frame()->GetToolBar(TOOLBAR_NODE_ADD)->isHidden());
    QVERIFY(Frame()->GetToolBarOptions().largeButtons);
    // Large buttons give the toolbars 32 by 32 icons.
    QCOMPARE(Frame()->GetToolBar(TOOLBAR_FILE)->iconSize(), QSize(32, 32));
}

void MainFrameTest::customizeAddsCommandToToolbar()
{
    // The sheet works on the frame's toolbars but changes them only on Apply.
    CustomizeSheet sheet(Frame());
    QCOMPARE(sheet.Tabs()->tabText(1), QString("Commands"));
    QCOMPARE(CustomizeSheet::CategoryCommands("File"),
             (std::vector<UINT>{57600, 57601, 57603, 32800, 32833, 57607, 57664}));
    const std::vector<UINT> menu = CustomizeSheet::CategoryCommands("Menu");
    QVERIFY(std::find(menu.begin(), menu.end(), ID_EXPORT) != menu.end());

    // The first category and its first command select the File category's first entry.
    sheet.Categories()->setCurrentRow(0);
    sheet.Commands()->setCurrentRow(0);  // New
    sheet.TargetToolBar()->setCurrentIndex(sheet.TargetToolBar()->findText("Zoom & Pan"));
    sheet.AddSelectedCommand();
    QCOMPARE(Frame()->ToolBarButtons(TOOLBAR_ZOOM_PAN).size(), std::size_t(4));  // nothing before OK
    sheet.Apply();
    // The added command goes to the end of Zoom & Pan, after its four existing buttons.
    QCOMPARE(Frame()->ToolBarButtons(TOOLBAR_ZOOM_PAN), (std::vector<UINT>{44553, 44560, 44563, 44545, 57600}));
    // The new button works like the menu item.
    const std::size_t before = m_app->GetDocuments().size();
    // The last action is the new button; triggering it must open one more project.
    Frame()->GetToolBar(TOOLBAR_ZOOM_PAN)->actions().last()->trigger();
    QCOMPARE(m_app->GetDocuments().size(), before + 1);
}

void MainFrameTest::childFrameAlwaysMaximised()
{
    // Outside workbook mode a child frame shown normal is maximised again on activation, and a new
    // project's frame opens maximised.
    Frame()->SetWorkbookMode(false);
    CChildFrame* child = m_app->GetDocuments().at(0)->GetFrame();
    child->showNormal();
    QVERIFY(!child->isMaximized());
    child->ActivateFrame();
    QVERIFY(child->isMaximized());
    CCanOpen4Doc* second = m_app->OnFileNew();
    QVERIFY(second->GetFrame()->isMaximized());
}

void MainFrameTest::closingMainWindowAsksForModifiedProjects()
{
    // With one modified project, the close answered Cancel keeps the window and the project; the
    // close answered No closes both.
    m_app->GetDocuments().at(0)->SetModifiedFlag();
    m_boxes->Answer(IDCANCEL);
    QVERIFY(!Frame()->close());
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(1));
    m_boxes->Answer(IDNO);
    QVERIFY(Frame()->close());
    ProcessDeferredDeletes();
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(0));
    // One question is asked per close attempt.
    QCOMPARE(m_boxes->shown.size(), std::size_t(2));
}

void MainFrameTest::workspacesKeepLayoutAndProjects()
{
    // The project file is written into a temporary folder that is removed when dir goes out of
    // scope.
    QTemporaryDir dir;
    const QString path = dir.filePath("line.dvx");
    QVERIFY(WriteBytes(path, ProjectBytes(0, 0, "", "")));
    QVERIFY(m_app->OpenDocumentFile(path.toStdString()) != nullptr);
    // Hiding the output pane before saving makes the pane layout part of what the workspace must
    // bring back.
    QVERIFY(Frame()->ExecuteCommand(ID_VIEW_OUTPUT));
    QVERIFY(Frame()->GetOutputBar()->isHidden());

    ScriptedModals modals;
    // inspect types the workspace name into the input dialog before it is accepted.
    modals.inspect = [](QDialog& dlg) { static_cast<QInputDialog&>(dlg).setTextValue("Line 1/North"); };
    modals.Answer(QDialog::Accepted);
    QVERIFY(Frame()->ExecuteCommand(ID_WORKSPACE_SAVE));
    QCOMPARE(modals.titles, QStringList({"Save Workspace"}));
    QCOMPARE(Frame()->GetWorkspaceManager().StoredNames(), QStringList({"Line 1/North"}));

    // Closing the workspace closes its project and the project menu; the output pane is shown
    // again so that reopening must hide it.
    QVERIFY(Frame()->ExecuteCommand(ID_WORKSPACE_CLOSE));
    ProcessDeferredDeletes();
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(0));
    QVERIFY(!Frame()->IsProjectMenuShown());
    QVERIFY(Frame()->ExecuteCommand(ID_VIEW_OUTPUT));
    QVERIFY(!Frame()->GetOutputBar()->isHidden());

    modals.inspect = [](QDialog& dlg) {
        auto& input = static_cast<QInputDialog&>(dlg);
        // The open dialog offers the stored names in its combo box.
        QCOMPARE(input.comboBoxItems(), QStringList({"Line 1/North"}));
        input.setTextValue("Line 1/North");
    };
    modals.Answer(QDialog::Accepted);
    // Opening reopens the project from its path, hides the output pane again and records the name
    // as recent.
    QVERIFY(Frame()->ExecuteCommand(ID_WORKSPACE_OPEN));
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(m_app->GetDocuments()[0]->GetPathName()), path);
    QVERIFY(Frame()->GetOutputBar()->isHidden());
    QCOMPARE(Frame()->GetWorkspaceManager().RecentNames(), QStringList({"Line 1/North"}));

    // Cancelling the question leaves everything as it is.
    modals.inspect = nullptr;
    // With inspect cleared and no answer queued, the dialog ends cancelled and the project count
    // stays at one.
    QVERIFY(Frame()->ExecuteCommand(ID_WORKSPACE_OPEN));
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(1));
}

// On a first start the panes open at their own sizes (the workspace wide
// enough for its three tabs); a layout the user saved wins afterwards.
void MainFrameTest::firstStartSizesThePanes()
{
    Frame()->showNormal();
    // Normal state and a fixed size give the docks room; QTRY_COMPARE waits until the layout
    // settles at the output pane's 250-pixel height.
    Frame()->resize(1600, 1000);
    QCoreApplication::processEvents();
    QTRY_COMPARE(Frame()->GetOutputBar()->height(), 250);
    QVERIFY(Frame()->GetWorkspaceBar()->width() >= 320);
    // No tab of the workspace is hidden behind the scroll buttons.
    QTabBar* tabs = Frame()->GetWorkspaceBar()->GetTabWindow()->tabBar();
    QCOMPARE(tabs->count(), 3);
    // The third tab's right edge must lie inside the tab bar's width.
    QVERIFY2(tabs->tabRect(2).right() < tabs->width(), qPrintable(QString::number(tabs->width())));

    Frame()->resizeDocks({Frame()->GetWorkspaceBar()}, {420}, Qt::Horizontal);
    QTRY_COMPARE(Frame()->GetWorkspaceBar()->width(), 420);
    // SaveLayout stores the 420-pixel width; a new application in the same temporary settings must
    // restore it over the first-start sizes.
    Frame()->SaveLayout();
    m_app.reset();
    ProcessDeferredDeletes();
    m_app = std::make_unique<CCanOpen4App>();
    QVERIFY(m_app->InitInstance({"Dorvane"}));
    Frame()->showNormal();
    Frame()->resize(1600, 1000);
    QTRY_COMPARE(Frame()->GetWorkspaceBar()->width(), 420);
}

void MainFrameTest::screenshotWithProjectOpen()
{
    GetLogView().AddEntry("Project opened", "", 0);
    GetLogView().AddEntry("Entry 1000sub0 in section Dummy not found.", "/eds/drive.eds", 57);
    GetLogView().Flush();
    // Tab 2 puts the Logging page in front for the picture.
    Frame()->SendMessage(WM_SELECT_PANE_TAB, 2, 0);
    Frame()->resize(1280, 800);
    QCoreApplication::processEvents();

    // What the picture shows: the project window, and the Logging page with
    // the two entries in their columns.
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(1));
    QVERIFY(m_app->GetDocuments()[0]->GetFrame() != nullptr);
    QVERIFY(m_app->GetDocuments()[0]->GetFrame()->isVisible());
    OutputControlBar* output = Frame()->GetOutputBar();
    QCOMPARE(output->GetTabWindow()->currentIndex(), OutputControlBar::kLogPage);
    LogWindow* log = output->GetLogView();
    QVERIFY(log != nullptr && log->isVisible());
    QVERIFY(log->topLevelItemCount() >= 2);
    // Read from the end, because only at least two rows are required.
    const QTreeWidgetItem* opened = log->topLevelItem(log->topLevelItemCount() - 2);
    const QTreeWidgetItem* problem = log->topLevelItem(log->topLevelItemCount() - 1);
    QCOMPARE(opened->text(2), QString("Project opened"));
    // Column 0 holds the number passed to AddEntry, column 2 the text, and column 1 must not be
    // empty when a file path was given.
    QCOMPARE(problem->text(0), QString("57"));
    QCOMPARE(problem->text(2), QString("Entry 1000sub0 in section Dummy not found."));
    QVERIFY(!problem->text(1).isEmpty());

    const QImage shot = Frame()->grab().toImage();
    QVERIFY(!shot.isNull());
    // The grab is in device pixels, so its size is the window size times the pixel ratio.
    QCOMPARE(shot.size(), Frame()->size() * Frame()->devicePixelRatio());
    // The picture goes into a screenshots folder under the build directory, created if missing.
    const QString folder = QStringLiteral(DORVANE_BINARY_DIR "/screenshots");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(shot.save(folder + "/shell-main-window.png"));
}

QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
