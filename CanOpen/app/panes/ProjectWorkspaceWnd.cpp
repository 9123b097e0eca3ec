/*
 * Builds a dock widget holding a tab strip of project trees, one tab for each kTabs entry whose
 * title string exists. It hands application messages to RoutePaneMessage together with its tab
 * widget, and it sends device display requests to the trees. The constructor creates each pane
 * from its factory, adds it as a tab and then lets it do its first fill. GetPane and ShowDevice
 * find the panes again through the tab widget, so they see only the tabs that were actually added.
 */
#include "ProjectWorkspaceWnd.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTabWidget>

#include "AppResources.h"
#include "DisplayText.h"
#include "ClassView.h"
#include "FileView.h"
#include "ProjectPaneBase.h"
#include "ResourceView.h"
#include "StringTable.h"

namespace {
struct TabDef {
    UINT title;  // string id
    UINT icon;
    ProjectPaneBase* (*make)();
};
// "EDS View", "PDO list", "Connected PDO".
const TabDef kTabs[ProjectWorkspaceWnd::kTabCount] = {
    {6269, 138, [] () -> ProjectPaneBase* { return new ResourceView; }},
    {6270, 144, [] () -> ProjectPaneBase* { return new FileView; }},
    {6268, 135, [] () -> ProjectPaneBase* { return new ClassView; }},
};
}  // namespace

ProjectWorkspaceWnd::ProjectWorkspaceWnd(QWidget* parent) : QDockWidget(QStringLiteral("Project Workspace"), parent)
{
    setObjectName(QStringLiteral("ProjectWorkspace"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    m_tabs = new QTabWidget(this);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    m_tabs->setIconSize(QSize(16, 16));
    setWidget(m_tabs);
    // A tab whose title id has no string is skipped, so every tab after it moves up one index.
    for (const TabDef& tab : kTabs) {
        if (!HasStringId(tab.title)) continue;
        ProjectPaneBase* pane = tab.make();
        // Create runs before the pane becomes a tab, and OnInitialUpdate runs only once it is one.
        pane->Create();
        m_tabs->addTab(pane, AppIcon(tab.icon), ToDisplayText(LoadStringById(tab.title)));
        pane->OnInitialUpdate();
    }
    m_tabs->setCurrentIndex(0);
}

ProjectPaneBase* ProjectWorkspaceWnd::GetPane(int index) const
{
    return qobject_cast<ProjectPaneBase*>(m_tabs->widget(index));
}

std::intptr_t ProjectWorkspaceWnd::OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    // "Connected PDO" is only ever chosen by the user.
    return RoutePaneMessage(*m_tabs, msg, wParam, lParam, 1);
}

void ProjectWorkspaceWnd::ShowDevice(CCanDevice* device)
{
    // wParam 0 asks for no forced rebuild, so the EDS View skips a device it already shows in
    // full.
    for (int i = 0; i < m_tabs->count(); ++i)
        if (qobject_cast<ProjectPaneBase*>(m_tabs->widget(i)) != nullptr)
            SendAppMessage(m_tabs->widget(i), WM_SHOW_DEVICE, 0, reinterpret_cast<std::intptr_t>(device));
}

void ProjectWorkspaceWnd::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Hide"), this, &QWidget::hide);
    menu.exec(event->globalPos());
}
