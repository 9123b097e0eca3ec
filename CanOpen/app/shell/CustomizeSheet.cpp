/*
 * Builds the customize dialog from two tabs: the ToolBarsPage, and a commands tab where picking a
 * category fills a command list and a combo box picks the target toolbar. The constructor copies
 * each toolbar's current button ids into m_buttons. AddSelectedCommand and ResetTargetToolBar edit
 * only that copy, so Cancel leaves the frame untouched. Apply first lets the toolbars page apply
 * itself. It then writes back only the toolbars whose copy now differs from what the frame shows.
 * CMainFrame::RunCustomize calls Apply only after the dialog was accepted.
 */
#include "CustomizeSheet.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "AppResources.h"
#include "CommandIds.h"
#include "DisplayText.h"
#include "MainFrame.h"
#include "MenuTables.h"
#include "StringTable.h"
#include "ToolBarListDlg.h"

namespace {

constexpr UINT IDS_CUSTOMIZE = 20538;
constexpr UINT IDS_COMMANDS = 6146;

// Walks the menu tree depth first and appends each command id once, in order of first appearance.
// The recursion runs for every item, so commands nested in popups are found too.
void CollectCommands(const std::vector<MenuItemDef>& items, std::vector<UINT>& ids)
{
    for (const MenuItemDef& item : items) {
        // The linear search keeps duplicates out; a command listed in two menus shows up once in
        // the list.
        if (item.kind == MenuItemDef::Kind::Command && std::find(ids.begin(), ids.end(), item.id) == ids.end())
            ids.push_back(item.id);
        CollectCommands(item.items, ids);
    }
}

}  // namespace

// "File" yields the default buttons of the File toolbar, not the ones the user has now, with
// separators (id 0) dropped. "Menu" yields every command of the project menu. Any other category
// name yields an empty list.
std::vector<UINT> CustomizeSheet::CategoryCommands(const QString& category)
{
    std::vector<UINT> ids;
    if (category == QLatin1String("File")) {
        for (const ToolbarDef& bar : DefaultToolbars())
            if (bar.id == cmd::TOOLBAR_FILE)
                for (UINT id : bar.buttons)
                    if (id != 0) ids.push_back(id);
    } else if (category == QLatin1String("Menu")) {
        CollectCommands(ProjectMenu(), ids);
    }
    return ids;
}

CustomizeSheet::CustomizeSheet(CMainFrame* frame) : QDialog(frame), m_frame(frame)
{
    setWindowTitle(ToDisplayText(LoadStringById(IDS_CUSTOMIZE)));
    // One working entry per toolbar the frame has, so PendingButtons(id) throws from map::at for
    // an id the frame does not know.
    for (const auto& [id, bar] : frame->GetToolBars()) m_buttons[id] = frame->ToolBarButtons(id);

    m_tabs = new QTabWidget(this);
    m_toolBarsPage = new ToolBarsPage(frame);
    m_tabs->addTab(m_toolBarsPage, QStringLiteral("Toolbars"));

    auto* commandsPage = new QWidget;
    m_categories = new QListWidget(commandsPage);
    m_categories->addItems({QStringLiteral("File"), QStringLiteral("Menu")});
    m_commands = new QListWidget(commandsPage);
    m_commands->setIconSize(QSize(16, 16));
    m_target = new QComboBox(commandsPage);
    // Each combo entry carries the toolbar id as its data; AddSelectedCommand and
    // ResetTargetToolBar read it back with toUInt.
    for (const auto& [id, bar] : frame->GetToolBars()) m_target->addItem(bar->windowTitle(), id);
    auto* add = new QPushButton(QStringLiteral("&Add to toolbar"), commandsPage);
    auto* reset = new QPushButton(QStringLiteral("&Reset toolbar"), commandsPage);
    auto* grid = new QGridLayout(commandsPage);
    grid->addWidget(new QLabel(QStringLiteral("Categories:")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Commands:")), 0, 1);
    grid->addWidget(m_categories, 1, 0);
    grid->addWidget(m_commands, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Toolbar:")), 2, 0);
    grid->addWidget(m_target, 2, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(reset);
    row->addStretch(1);
    grid->addLayout(row, 3, 0, 1, 2);
    m_tabs->addTab(commandsPage, ToDisplayText(LoadStringById(IDS_COMMANDS)));

    // Connected before setCurrentRow(0) so that selecting the first category already fills the
    // command list.
    connect(m_categories, &QListWidget::currentRowChanged, this, &CustomizeSheet::ShowCategory);
    connect(add, &QPushButton::clicked, this, &CustomizeSheet::AddSelectedCommand);
    connect(reset, &QPushButton::clicked, this, &CustomizeSheet::ResetTargetToolBar);
    m_categories->setCurrentRow(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

void CustomizeSheet::ShowCategory(int row)
{
    // The list is rebuilt from scratch on each change; row -1 (no current category) leaves it
    // empty.
    m_commands->clear();
    if (row < 0) return;
    for (UINT id : CategoryCommands(m_categories->item(row)->text())) {
        auto* item = new QListWidgetItem(CommandIcon(id), QString::fromStdString(CommandName(id)), m_commands);
        // The command id travels in Qt::UserRole; AddSelectedCommand reads it from there.
        item->setData(Qt::UserRole, id);
    }
    // Preselects the first command so Add works without a click. An empty category has no row 0,
    // so AddSelectedCommand then finds no current item.
    m_commands->setCurrentRow(0);
}

void CustomizeSheet::AddSelectedCommand()
{
    QListWidgetItem* item = m_commands->currentItem();
    // Needs both a selected command and a chosen toolbar; otherwise it does nothing.
    if (item == nullptr || m_target->currentIndex() < 0) return;
    // Appends at the end of the working copy without a duplicate check; adding one command twice
    // gives two buttons.
    m_buttons[m_target->currentData().toUInt()].push_back(item->data(Qt::UserRole).toUInt());
}

void CustomizeSheet::ResetTargetToolBar()
{
    if (m_target->currentIndex() < 0) return;
    const UINT id = m_target->currentData().toUInt();
    // Restores the default list, separators (0) included. A toolbar id missing from
    // DefaultToolbars keeps its working copy unchanged.
    for (const ToolbarDef& bar : DefaultToolbars())
        if (bar.id == id) m_buttons[id] = bar.buttons;
}

void CustomizeSheet::Apply()
{
    // The toolbars page applies first, then the button lists.
    m_toolBarsPage->Apply();
    // Unchanged toolbars are skipped because SetToolBarButtons rebuilds every action of a bar and
    // reapplies the options.
    for (const auto& [id, buttons] : m_buttons)
        if (buttons != m_frame->ToolBarButtons(id)) m_frame->SetToolBarButtons(id, buttons);
}
