/*
 * A modal dialog for the default-connection settings, and the port that connects it to the network
 * model. The dialog keeps its values in public fields; DoDataExchange copies them into the
 * controls or back out, and accept saves before closing. QtDefaultConnectPort copies a
 * DefaultConnectSettings into those fields, runs the dialog over the active window and copies the
 * fields back only on OK, returning IDOK or IDCANCEL. One file-scope port instance is installed
 * and removed through the two free functions.
 */
#include "DefaultConnectDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "DisplayText.h"
#include "MessageBox.h"
#include "ModalDialogs.h"

CDefaultConnectDlg::CDefaultConnectDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Defaul connection settins"));

    auto* intro = new QLabel(QStringLiteral("Clicking OK will establish all connection of the Predefined "
                                            "Connection Set  by using the defaul values of the EDS"),
                             this);
    intro->setWordWrap(true);

    auto* naming = new QGroupBox(QStringLiteral("Naming"), this);
    auto* namingText = new QLabel(QStringLiteral("For the Master Net Variables are allocated. Their names consist "
                                                 "of the prefix, the name of the Partner and the suffix"),
                                  naming);
    namingText->setWordWrap(true);
    m_prefix = new QLineEdit(naming);
    m_prefix->setObjectName(QStringLiteral("prefixEdit"));
    m_suffix = new QLineEdit(naming);
    m_suffix->setObjectName(QStringLiteral("suffixEdit"));
    auto* namingGrid = new QGridLayout(naming);
    namingGrid->addWidget(namingText, 0, 0, 1, 2);
    namingGrid->addWidget(new QLabel(QStringLiteral("Prefix"), naming), 1, 0);
    namingGrid->addWidget(m_prefix, 1, 1);
    namingGrid->addWidget(new QLabel(QStringLiteral("Suffix"), naming), 2, 0);
    namingGrid->addWidget(m_suffix, 2, 1);

    auto* attributes = new QGroupBox(QStringLiteral("Attributes"), this);
    m_pdo56 = new QCheckBox(QStringLiteral("PDO 5,6"), attributes);
    m_pdo56->setObjectName(QStringLiteral("pdo56Check"));
    m_fixDefaultPdos = new QCheckBox(QStringLiteral("Fix Default PDOs"), attributes);
    m_fixDefaultPdos->setObjectName(QStringLiteral("fixDefaultPdosCheck"));
    m_useActualValue = new QCheckBox(QStringLiteral("Use actual value, if default is empty"), attributes);
    m_useActualValue->setObjectName(QStringLiteral("useActualValueCheck"));
    m_freeUnusedNetVars = new QCheckBox(QStringLiteral("Free unused Network Variables"), attributes);
    m_freeUnusedNetVars->setObjectName(QStringLiteral("freeUnusedNetVarsCheck"));
    auto* attributeBox = new QVBoxLayout(attributes);
    for (QCheckBox* box : {m_pdo56, m_fixDefaultPdos, m_useActualValue, m_freeUnusedNetVars})
        attributeBox->addWidget(box);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(naming);
    layout->addWidget(attributes);
    layout->addWidget(buttons);

    // Loads the default field values (empty texts, zeros) into the controls. A caller that sets
    // the fields afterwards must load again, as ShowSettingsDialog does.
    DoDataExchange(false);
}

void CDefaultConnectDlg::DoDataExchange(bool save)
{
    struct Flag {
        QCheckBox* box;
        int* value;
    };
    // Pairs each box with its field, so loading and saving walk one list. The order here need not
    // match the layout because each pair stands alone.
    const Flag flags[] = {{m_pdo56, &pdo56},
                          {m_freeUnusedNetVars, &freeUnusedNetVars},
                          {m_fixDefaultPdos, &fixDefaultPdos},
                          {m_useActualValue, &useActualValue}};
    if (save) {
        prefix = m_prefix->text();
        suffix = m_suffix->text();
        // A checked box saves as 1 and an unchecked one as 0.
        for (const Flag& flag : flags) *flag.value = flag.box->isChecked() ? 1 : 0;
    } else {
        m_prefix->setText(prefix);
        m_suffix->setText(suffix);
        // Any nonzero field checks its box, so a stored 2 loads checked and comes back as 1 after
        // OK.
        for (const Flag& flag : flags) flag.box->setChecked(*flag.value != 0);
    }
}

void CDefaultConnectDlg::accept()
{
    DoDataExchange(true);
    QDialog::accept();
}

int QtDefaultConnectPort::ShowSettingsDialog(DefaultConnectSettings& settings)
{
    CDefaultConnectDlg dlg(QApplication::activeWindow());
    // Byte texts are decoded for display. On OK they are written back with toStdString as UTF-8,
    // even when left unchanged.
    dlg.prefix = ToDisplayText(settings.prefix);
    dlg.suffix = ToDisplayText(settings.suffix);
    dlg.pdo56 = settings.pdo56;
    dlg.freeUnusedNetVars = settings.freeUnusedNetVars;
    dlg.fixDefaultPdos = settings.fixDefaultPdos;
    dlg.useActualValue = settings.useActualValue;
    dlg.DoDataExchange(false);
    // Cancel returns before anything is copied, so the settings stay exactly as they came in.
    if (RunModal(dlg) != QDialog::Accepted) return IDCANCEL;

    settings.prefix = dlg.prefix.toStdString();
    settings.suffix = dlg.suffix.toStdString();
    settings.pdo56 = dlg.pdo56;
    settings.freeUnusedNetVars = dlg.freeUnusedNetVars;
    settings.fixDefaultPdos = dlg.fixDefaultPdos;
    settings.useActualValue = dlg.useActualValue;
    return IDOK;
}

void QtDefaultConnectPort::SetWaitCursor(bool on)
{
    // Qt stacks override cursors, so each call with on true needs one matching call with on false.
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

namespace {
QtDefaultConnectPort g_port;
// Records whether this module set the port itself, so removal clears only a port it installed.
bool g_installed = false;
}  // namespace

void InstallDefaultConnectDialog()
{
    // A port that is already set is left in place, and g_installed stays false.
    if (GetDefaultConnectPort() != nullptr) return;
    SetDefaultConnectPort(&g_port);
    g_installed = true;
}

void RemoveDefaultConnectDialog()
{
    // Clears the port only when it is still this module's instance; the flag is reset either way.
    if (g_installed && GetDefaultConnectPort() == &g_port) SetDefaultConnectPort(nullptr);
    g_installed = false;
}
