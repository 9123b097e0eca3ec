/*
 * Builds the "Output Window" dock as a tab widget with four pages and keeps pointers to the PDO
 * and log pages so the getters and the context menu can reach them without searching the tabs.
 * Frame messages are handed to RoutePaneMessage together with the tab widget; ShowDevice sends the
 * device to each page itself.
 */
#include "OutputControlBar.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTabWidget>

#include "CommandIds.h"
#include "DeviceFileBrowser.h"
#include "DisplayText.h"
#include "LogWindow.h"
#include "PdoTabView.h"
#include "ProcView.h"
#include "StringTable.h"

OutputControlBar::OutputControlBar(QWidget* parent) : QDockWidget(QStringLiteral("Output Window"), parent)
{
    setObjectName(QStringLiteral("OutputWindow"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    m_tabs = new QTabWidget(this);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    setWidget(m_tabs);

    // The order of the addTab calls fixes the page indices: 0 device browser, 1 PDO, 2 Logging, 3
    // Process Picture, which is what kLogPage = 2 and kPageCount = 4 rely on.
    m_tabs->addTab(new CDeviceFileBrowser, QStringLiteral("Device browser"));
    m_pdoView = new PdoTabView;
    m_tabs->addTab(m_pdoView, QStringLiteral("PDO"));
    m_logView = new LogWindow(m_tabs);
    // With kLogWindowId = 3093 the name becomes "LogWindow3093".
    m_logView->setObjectName(QStringLiteral("LogWindow%1").arg(kLogWindowId));
    m_tabs->addTab(m_logView, QStringLiteral("Logging"));
    m_tabs->addTab(new CProcView, QStringLiteral("Process Picture"));
    m_tabs->setCurrentIndex(0);
}

std::intptr_t OutputControlBar::OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    // "Process Picture" is only ever chosen by the user.
    return RoutePaneMessage(*m_tabs, msg, wParam, lParam, 2);
}

void OutputControlBar::ShowDevice(CCanDevice* device)
{
    // Each page gets the same device pointer as lParam, in page order; a null device is passed on
    // unchanged.
    for (int i = 0; i < m_tabs->count(); ++i)
        SendAppMessage(m_tabs->widget(i), WM_SHOW_DEVICE, 0, reinterpret_cast<std::intptr_t>(device));
}

void OutputControlBar::SelectPage(int index)
{
    // Out-of-range indices are ignored, so SelectPage(4) with four pages leaves the current page
    // as it is.
    if (index >= 0 && index < m_tabs->count()) m_tabs->setCurrentIndex(index);
}

void OutputControlBar::BuildContextMenu(QMenu& menu)
{
    menu.addAction(QStringLiteral("Hide"), this, &QWidget::hide);
    menu.addSeparator();
    QAction* clear = menu.addAction(ToDisplayText(LoadStringById(cmd::ID_CLEAR_WINDOW)));
    clear->setData(cmd::ID_CLEAR_WINDOW);
    LogWindow* log = m_logView;
    CCmdUI ui;
    // The enabled state is read once, while the menu is built, from the log window's update
    // handler. The item stays disabled if that handler reports the command as unhandled or leaves
    // ui.enabled false.
    clear->setEnabled(log != nullptr && log->OnUpdateCmdMsg(cmd::ID_CLEAR_WINDOW, ui) && ui.enabled);
    // The lambda captures the log pointer by value, so it does not depend on m_logView changing
    // later.
    connect(clear, &QAction::triggered, this, [log] {
        if (log != nullptr) log->OnCmdMsg(cmd::ID_CLEAR_WINDOW);
    });
}

void OutputControlBar::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    BuildContextMenu(menu);
    menu.exec(event->globalPos());
}
