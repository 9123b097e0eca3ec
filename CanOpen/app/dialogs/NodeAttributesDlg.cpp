/*
 * Builds the "Object attributes" dialog around ObjectAttributesForm, which holds the entry's
 * values and does their exchange. Each widget is named after its control id and bound to the
 * binder under that id. The fields are then loaded once from the form. OK runs the saving
 * exchange, writes back through the form and records whether anything was written; Cancel does
 * neither.
 */
#include "NodeAttributesDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogButtons.h"

namespace {

// Items are added in table order, so combo item i shows table.texts[i].
QComboBox* CodeCombo(const AttributeCodeTable& table, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    for (const std::string& text : table.texts) combo->addItem(QString::fromStdString(text));
    return combo;
}

}  // namespace

NodeAttributesDlg::NodeAttributesDlg(CObjDictNode* entry, QWidget* parent) : QDialog(parent), m_form(entry)
{
    setWindowTitle(QStringLiteral("Object attributes"));
    auto* index = new QLineEdit(this);
    // Index and the PDO-mapping box are shown but disabled, so they cannot be edited here.
    index->setEnabled(false);
    auto* name = new QLineEdit(this);
    auto* objType = CodeCombo(ObjectTypeTable(), this);
    auto* dataType = CodeCombo(DataTypeTable(), this);
    auto* access = CodeCombo(AccessTypeTable(), this);
    auto* pdoMap = new QCheckBox(QStringLiteral("Can be mapped in PDO"), this);
    pdoMap->setEnabled(false);
    auto* def = new QLineEdit(this);
    auto* low = new QLineEdit(this);
    auto* high = new QLineEdit(this);
    // Pairs each control id with its widget so that one loop can name and bind all nine.
    const std::pair<int, QWidget*> bound[] = {{IDC_ATTR_INDEX, index},  {IDC_ATTR_NAME, name},
                                              {IDC_ATTR_OBJTYPE, objType}, {IDC_ATTR_DATATYPE, dataType},
                                              {IDC_ATTR_ACCESS, access}, {IDC_ATTR_PDOMAP, pdoMap},
                                              {IDC_ATTR_DEFAULT, def},   {IDC_ATTR_LOW, low},
                                              {IDC_ATTR_HIGH, high}};
    for (const auto& [id, widget] : bound) {
        widget->setObjectName(QStringLiteral("ctl%1").arg(id));
        m_binder.Bind(id, widget);
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Index"), index);
    form->addRow(QStringLiteral("Name"), name);
    form->addRow(QStringLiteral("Object type"), objType);
    form->addRow(QStringLiteral("Data type"), dataType);
    form->addRow(QStringLiteral("Access type"), access);
    form->addRow(QString(), pdoMap);
    form->addRow(QStringLiteral("Default value"), def);
    form->addRow(QStringLiteral("Low limit"), low);
    form->addRow(QStringLiteral("High limit"), high);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(this));

    // Loading direction: fills every bound widget from the form.
    m_binder.Exchange(false, [this](CDataExchange& dx) { m_form.DoDataExchange(dx); });
}

void NodeAttributesDlg::accept()
{
    // A failed saving exchange keeps the dialog open, and WriteBack does not run.
    if (!m_binder.Exchange(true, [this](CDataExchange& dx) { m_form.DoDataExchange(dx); })) return;
    // WriteBack is evaluated first, so it always runs. m_written stays true once it has been set.
    m_written = m_form.WriteBack() || m_written;
    QDialog::accept();
}
