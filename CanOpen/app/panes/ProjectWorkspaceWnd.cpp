#include "ProjectWorkspaceWnd.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTabWidget>

#include "AppResources.h"
#include "DisplayText.h"
#include "ProjectPaneBase.h"
#include "StringTable.h"

namespace {
struct TabDef {
    UINT title;  // string id
    UINT icon;
};
// "EDS View", "PDO list", "Connected PDO".
constexpr TabDef kTabs[ProjectWorkspaceWnd::kTabCount] = {{6269, 138}, {6270, 144}, {6268, 135}};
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
    for (const TabDef& tab : kTabs) {
        if (!HasStringId(tab.title)) continue;
        auto* pane = new ProjectPaneBase;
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
