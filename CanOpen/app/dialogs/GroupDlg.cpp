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
#include "DisplayText.h"
#include "GroupProps.h"
#include "MessageBox.h"
#include "ModalDialogs.h"

namespace {
constexpr UINT IDI_GROUP_DIALOG = 201;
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

    if (m_group != nullptr) {
        m_nameEdit->setText(ToDisplayText(m_group->GetName()));
        m_descriptionEdit->setPlainText(ToDisplayText(m_group->GetComment()));
    }
}

void CGroupDlg::accept()
{
    // Description first, then the name and its rule, as the fields are taken.
    const std::string description = FromDisplayText(m_descriptionEdit->toPlainText(),
                                                    m_group != nullptr ? m_group->GetComment() : std::string());
    const std::string name = FromDisplayText(m_nameEdit->text(), m_group != nullptr ? m_group->GetName() : std::string());
    const std::string problem = GroupNameProblem(name);
    if (!problem.empty()) {
        AfxMessageBox(problem, MB_ICONEXCLAMATION | MB_OK);
        m_nameEdit->setFocus();
        m_nameEdit->selectAll();
        return;
    }
    CommitGroupProperties(m_group, name, description);
    QDialog::accept();
}

bool RunGroupPropertiesDialog(CCanGroup& group, bool /*newGroup*/)
{
    CGroupDlg dlg(&group, QApplication::activeWindow());
    return RunModal(dlg) == QDialog::Accepted;
}
