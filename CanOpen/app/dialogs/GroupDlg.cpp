/*
 * Builds the "Group Properties" dialog around one CCanGroup. The constructor copies the group's
 * name and comment into m_name and m_description, then pushes them into the two edits through the
 * binder. OK runs the same DoDataExchange in the saving direction. There the name rule can stop
 * the dialog, and only if it passes are both texts committed to the group.
 * RunGroupPropertiesDialog is the opener; it reports whether OK was pressed.
 */
#include "GroupDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppResources.h"
#include "DialogHeader.h"
#include "CanGroup.h"
#include "GroupProps.h"
#include "MessageBox.h"
#include "ModalDialogs.h"

namespace {
// The two control ids tie each Bind call to the dx.Text call with the same id in DoDataExchange.
constexpr UINT IDI_GROUP_DIALOG = 201;
constexpr int IDC_GROUP_NAME = 1083;
constexpr int IDC_GROUP_DESCRIPTION = 1084;
constexpr UINT IDS_GROUP_NAME_EMPTY = 6267;
}  // namespace

CGroupDlg::CGroupDlg(CCanGroup* group, QWidget* parent) : QDialog(parent), m_group(group)
{
    setWindowTitle(QStringLiteral("Group Properties"));
    setObjectName(QStringLiteral("CGroupDlg"));

    QHBoxLayout* head = MakeDialogHeader(
        IDI_GROUP_DIALOG,
        QStringLiteral("The groups are used for logocal organization of CAN Device Modules inside this program."));

    m_nameEdit = new QLineEdit;
    m_nameEdit->setObjectName(QStringLiteral("name"));
    m_descriptionEdit = new QPlainTextEdit;
    m_descriptionEdit->setObjectName(QStringLiteral("description"));
    auto* box = new QGroupBox(QStringLiteral("&Group"));
    auto* grid = new QGridLayout(box);
    auto* nameLabel = new QLabel(QStringLiteral("&Name:"));
    nameLabel->setBuddy(m_nameEdit);
    auto* descriptionLabel = new QLabel(QStringLiteral("&Description:"));
    descriptionLabel->setBuddy(m_descriptionEdit);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(descriptionLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(m_descriptionEdit, 1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CGroupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CGroupDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(box, 1);
    layout->addWidget(buttons);
    resize(460, 300);

    m_binder.Bind(IDC_GROUP_NAME, m_nameEdit);
    m_binder.Bind(IDC_GROUP_DESCRIPTION, m_descriptionEdit);
    // With a null group both strings stay empty, so the edits open blank.
    if (m_group != nullptr) {
        m_name = m_group->GetName();
        m_description = m_group->GetComment();
    }
    // Loading direction. DoDataExchange is reused for loading and saving, so the ids and the order
    // of exchange match both ways.
    m_binder.Exchange(false, [this](CDataExchange& dx) { DoDataExchange(dx); });
}

void CGroupDlg::DoDataExchange(CDataExchange& dx)
{
    // Description first, then the name and its rule, as the fields are taken.
    dx.Text(IDC_GROUP_DESCRIPTION, m_description);
    dx.Text(IDC_GROUP_NAME, m_name);
    // The name rule applies only when saving. Loading shows a stored name as it is, even an empty
    // one.
    if (dx.IsSaving()) {
        const std::string problem = GroupNameProblem(m_name);
        // Fail ends the exchange as failed. Exchange then returns false and accept leaves the
        // dialog open without committing anything.
        if (!problem.empty()) dx.Fail(IDS_GROUP_NAME_EMPTY, problem, MB_ICONEXCLAMATION | MB_OK);
    }
}

void CGroupDlg::accept()
{
    // The binder gives untouched texts back as the bytes they were (a CR LF
    // description, a Windows-1252 name), so OK rewrites nothing unasked.
    if (!m_binder.Exchange(true, [this](CDataExchange& dx) { DoDataExchange(dx); })) return;
    // Reached only after a successful saving exchange, so m_name has passed GroupNameProblem.
    CommitGroupProperties(m_group, m_name, m_description);
    QDialog::accept();
}

// newGroup is not used: new and existing groups get the same dialog. The result is true only when
// the user pressed OK.
bool RunGroupPropertiesDialog(CCanGroup& group, bool /*newGroup*/)
{
    CGroupDlg dlg(&group, QApplication::activeWindow());
    return RunModal(dlg) == QDialog::Accepted;
}
