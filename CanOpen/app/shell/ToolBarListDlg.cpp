/*
 * Lets the user show or hide the main frame's toolbars and set three toolbar options. ToolBarsPage
 * copies the frame's current state into a checkable list and three check boxes when it is built,
 * and writes that state back to the frame only in Apply. ToolBarListDlg places the page beside a
 * vertical OK, Cancel and Customize button box. Accepting does not apply the page by itself, and
 * Customize ends the dialog with a command id as its result code instead of Accepted or Rejected.
 */
#include "ToolBarListDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "CommandIds.h"

ToolBarsPage::ToolBarsPage(CMainFrame* frame, QWidget* parent) : QWidget(parent), m_frame(frame)
{
    m_list = new QListWidget(this);
    for (const auto& [id, bar] : frame->GetToolBars()) {
        auto* item = new QListWidgetItem(bar->windowTitle(), m_list);
        // The toolbar id is kept in UserRole so Apply finds each bar by id, not by row or title.
        item->setData(Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // isHidden judges the bar by its own hidden flag, not by whether its ancestors are shown.
        item->setCheckState(bar->isHidden() ? Qt::Unchecked : Qt::Checked);
    }
    const CMainFrame::ToolBarOptions& options = frame->GetToolBarOptions();
    m_toolTips = new QCheckBox(QStringLiteral("Show &Tooltips"), this);
    m_toolTips->setChecked(options.toolTips);
    m_coolLook = new QCheckBox(QStringLiteral("&Cool Look"), this);
    m_coolLook->setChecked(options.coolLook);
    m_largeButtons = new QCheckBox(QStringLiteral("&Large Buttons"), this);
    m_largeButtons->setChecked(options.largeButtons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_toolTips);
    layout->addWidget(m_coolLook);
    layout->addWidget(m_largeButtons);
}

void ToolBarsPage::Apply()
{
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        // A stored id for which GetToolBar gives null is skipped, so that row has no effect.
        if (QToolBar* bar = m_frame->GetToolBar(item->data(Qt::UserRole).toUInt()))
            bar->setVisible(item->checkState() == Qt::Checked);
    }
    CMainFrame::ToolBarOptions options;
    options.toolTips = m_toolTips->isChecked();
    options.coolLook = m_coolLook->isChecked();
    options.largeButtons = m_largeButtons->isChecked();
    m_frame->SetToolBarOptions(options);
}

ToolBarListDlg::ToolBarListDlg(CMainFrame* frame) : QDialog(frame)
{
    setWindowTitle(QStringLiteral("Toolbars"));
    m_page = new ToolBarsPage(frame, this);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    // An ActionRole button emits neither accepted nor rejected, so it needs its own connection
    // below.
    QPushButton* customize = buttons->addButton(QStringLiteral("&Customize..."), QDialogButtonBox::ActionRole);
    customize->setObjectName(QStringLiteral("customize"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // done() makes exec() return IDR_TOOLBAR_CUSTOMIZE, which tells the caller to follow with the
    // customize sheet.
    connect(customize, &QPushButton::clicked, this, [this] { done(cmd::IDR_TOOLBAR_CUSTOMIZE); });
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_page);
    layout->addWidget(buttons);
}
