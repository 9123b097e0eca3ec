/*
 * Implements three Qt dialogs over the NmtManager form and state types. CCANOpenManagerDlg shows
 * the master box and the slave list kept in CanOpenManagerState, rebuilds the list after each
 * action and reruns ControlRule to set which buttons are shown or enabled. Change and Global open
 * CNMTConfigDlg, for one selected slave at a time or with no device for all slaves, and pass its
 * confirmed assignment value into the state; Details opens CNMTMasterDlg on the master's startup
 * byte. Apply writes through the state, and closing with unapplied changes asks Yes, No or Cancel
 * first.
 */
#include "CANOpenManagerDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "CanDevice.h"
#include "DialogButtons.h"
#include "DisplayText.h"
#include "MessageBox.h"
#include "ModalDialogs.h"
#include "StringTable.h"

namespace {

// Twenty spaces between the bit number and its text.
const std::string kBitGap(20, ' ');

// BitText(1, "Start All Nodes") gives "Bit 1", twenty spaces, then "Start All Nodes".
QString BitText(int bit, const char* text)
{
    return QString::fromStdString("Bit " + std::to_string(bit) + kBitGap + text);
}

// Widgets are named "ctl" plus their control id, as in the PLC dialog.
QCheckBox* Check(QWidget* parent, int id, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QStringLiteral("ctl%1").arg(id));
    return box;
}

// Label text is read as Latin-1; the name follows the same "ctl" scheme.
QPushButton* Button(QWidget* parent, int id, const char* text)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QStringLiteral("ctl%1").arg(id));
    return button;
}

// The icon and explanation both details dialogs show.
QWidget* Explanation(QWidget* parent, const char* who)
{
    auto* box = new QWidget(parent);
    auto* icon = new QLabel(box);
    icon->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* text = new QLabel(QString::fromStdString(std::string("Here you can modify some ") + who +
                                                   "-speceific bits. Your changes will be stored to the device "
                                                   "right after 'OK' button pressed.\nNote: the bits from 3 to 7 "
                                                   "are can not be modified and are not shown here."),
                            box);
    text->setWordWrap(true);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return box;
}

}  // namespace

// ---- NMT Slave Details ----------------------------------------------------

CNMTConfigDlg::CNMTConfigDlg(CCanDevice* device, QWidget* parent) : QDialog(parent), m_form(device)
{
    // With a device the caption gets a string plus its product name; with null, as Global opens
    // it, a different string is appended.
    std::string caption = "NMT Slave Details";
    caption += device ? LoadStringById(6316) + device->GetProductName() : LoadStringById(6317);
    setWindowTitle(ToDisplayText(caption));

    auto* bit0 = Check(this, IDC_NMT_BIT0, BitText(0, "Device is an NMT slave"));
    // Bit 0 is shown disabled: it follows the form's value through the exchange, but the user
    // cannot change it.
    bit0->setEnabled(false);
    auto* bit1 = Check(this, IDC_NMT_BIT1, BitText(1, "On Error start guarding"));
    auto* bit2 = Check(this, IDC_NMT_BIT2, BitText(2, "On Error automatically configure the slave via Configuration manager"));
    auto* guard = new QLineEdit(this);
    guard->setObjectName(QStringLiteral("ctl%1").arg(IDC_NMT_GUARD));
    auto* retry = new QLineEdit(this);
    retry->setObjectName(QStringLiteral("ctl%1").arg(IDC_NMT_RETRY));
    // The form decides whether guard time and retry factor are editable; the edits stay bound
    // either way.
    guard->setEnabled(m_form.guardEnabled);
    retry->setEnabled(m_form.retryEnabled);
    for (auto [id, w] : {std::pair<int, QWidget*>{IDC_NMT_BIT0, bit0}, {IDC_NMT_BIT1, bit1}, {IDC_NMT_BIT2, bit2},
                         {IDC_NMT_GUARD, guard}, {IDC_NMT_RETRY, retry}})
        m_binder.Bind(id, w);

    auto* values = new QGridLayout;
    auto* guardLabel = new QLabel(QStringLiteral("&Guard time, ms"), this);
    // The buddy makes the label's mnemonic put focus in the edit.
    guardLabel->setBuddy(guard);
    auto* retryLabel = new QLabel(QStringLiteral("&Retry factor"), this);
    retryLabel->setBuddy(retry);
    values->addWidget(guardLabel, 0, 0);
    values->addWidget(guard, 0, 1);
    values->addWidget(retryLabel, 1, 0);
    values->addWidget(retry, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Explanation(this, "slave"));
    layout->addWidget(bit0);
    layout->addWidget(bit1);
    layout->addWidget(bit2);
    layout->addWidget(new QLabel(QStringLiteral("Bits 3 - 7 are reserved"), this));
    layout->addLayout(values);
    layout->addWidget(OkCancelButtons(this));

    // Result starts as the form's value before any edit; accept replaces it with the confirmed
    // one.
    m_result = m_form.Result();
    m_binder.Exchange(false, [this](CDataExchange& dx) { m_form.DoDataExchange(dx); });
}

void CNMTConfigDlg::accept()
{
    // A refused field keeps the dialog open and leaves m_result as it was.
    if (!m_binder.Exchange(true, [this](CDataExchange& dx) { m_form.DoDataExchange(dx); })) return;
    m_result = m_form.Result();
    QDialog::accept();
}

// ---- NMT Master Details ---------------------------------------------------

CNMTMasterDlg::CNMTMasterDlg(BYTE startup, const std::string& deviceName, QWidget* parent)
    : QDialog(parent), m_startup(startup), m_bit0(startup & 1), m_bit1((startup >> 1) & 1), m_bit2((startup >> 2) & 1)
{
    // The initialisers split bits 0 to 2 of startup; startup 0x05 gives m_bit0 1, m_bit1 0, m_bit2
    // 1. The name suffix is added only for a non-empty name.
    std::string caption = "NMT Master Details";
    if (!deviceName.empty()) caption += LoadStringById(6316) + deviceName;
    setWindowTitle(ToDisplayText(caption));
    auto* bit0 = Check(this, IDC_NMT_BIT0, BitText(0, "Device is the NMT master"));
    bit0->setEnabled(false);
    auto* bit1 = Check(this, IDC_NMT_BIT1, BitText(1, "Start All Nodes"));
    auto* bit2 = Check(this, IDC_NMT_BIT2, BitText(2, "Master will be started by application"));
    // Bit 2 is hidden but still bound, so the value read from startup goes back unchanged on OK.
    bit2->setVisible(false);
    m_binder.Bind(IDC_NMT_BIT0, bit0);
    m_binder.Bind(IDC_NMT_BIT1, bit1);
    m_binder.Bind(IDC_NMT_BIT2, bit2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Explanation(this, "master"));
    layout->addWidget(bit0);
    layout->addWidget(bit1);
    layout->addWidget(bit2);
    layout->addWidget(new QLabel(QStringLiteral("Bits 2 - 7 are reserved"), this));
    layout->addWidget(OkCancelButtons(this));
    // Shows the three bits; the binder pairs them with the widgets bound above.
    m_binder.Exchange(false, [this](CDataExchange& dx) {
        dx.Check(IDC_NMT_BIT0, m_bit0);
        dx.Check(IDC_NMT_BIT1, m_bit1);
        dx.Check(IDC_NMT_BIT2, m_bit2);
    });
}

void CNMTMasterDlg::accept()
{
    // The exchange result is not checked; the dialog closes in any case.
    m_binder.Exchange(true, [this](CDataExchange& dx) {
        dx.Check(IDC_NMT_BIT0, m_bit0);
        dx.Check(IDC_NMT_BIT1, m_bit1);
        dx.Check(IDC_NMT_BIT2, m_bit2);
    });
    // The new byte is built by MasterByte from the previous byte and the three confirmed bits.
    m_startup = MasterByte(m_startup, m_bit0, m_bit1, m_bit2);
    QDialog::accept();
}

// ---- CANopen Manager ------------------------------------------------------

CCANOpenManagerDlg::CCANOpenManagerDlg(CCanDevice* device, QWidget* parent) : QDialog(parent), m_state(device)
{
    // The controls are built even for a null device; only the part after the early return needs
    // it.
    setWindowTitle(QStringLiteral("CANopen Manager"));
    auto* startupGroup = new QGroupBox(QStringLiteral("NMT Startup"), this);
    m_master = Check(startupGroup, 1084, QStringLiteral("&Device is NMT Master"));
    m_details = Button(startupGroup, 1091, "&Details...");
    auto* startupLayout = new QHBoxLayout(startupGroup);
    startupLayout->addWidget(m_master);
    startupLayout->addStretch(1);
    startupLayout->addWidget(m_details);

    auto* slaveGroup = new QGroupBox(QStringLiteral("Slave Assigment"), this);
    m_list = new QTreeWidget(slaveGroup);
    m_list->setObjectName(QStringLiteral("ctl1086"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_change = Button(slaveGroup, 1088, "&Change");
    m_global = Button(slaveGroup, 1089, "&Global");
    m_apply = Button(slaveGroup, 1080, "Apply to &Slaves");
    // Apply stays disabled until ControlRule enables it.
    m_apply->setEnabled(false);
    auto* slaveButtons = new QVBoxLayout;
    slaveButtons->addWidget(m_change);
    slaveButtons->addWidget(m_global);
    slaveButtons->addWidget(m_apply);
    slaveButtons->addStretch(1);
    auto* slaveLayout = new QHBoxLayout(slaveGroup);
    slaveLayout->addWidget(m_list, 1);
    slaveLayout->addLayout(slaveButtons);

    // Close goes to the overridden reject, which asks about unapplied changes.
    auto* close = Button(this, 2, "&Close");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(startupGroup);
    layout->addWidget(slaveGroup, 1);
    layout->addLayout(closeRow);
    resize(640, 360);

    // With no device the list has no headings or rows and no button is connected, so the dialog
    // can only be closed.
    if (device == nullptr) return;
    setWindowTitle(ToDisplayText("CANopen Manager - " + device->GetProductName()));
    // Heading string id, width and alignment for each column: the name left, the four values
    // right.
    const struct {
        UINT heading;
        int width;
        Qt::Alignment align;
    } columns[] = {{6301, 168, Qt::AlignLeft},  {6302, 40, Qt::AlignRight}, {6303, 60, Qt::AlignRight},
                   {6304, 60, Qt::AlignRight}, {6305, 90, Qt::AlignRight}};
    QStringList headings;
    for (const auto& c : columns) headings << QString::fromStdString(LoadStringById(c.heading));
    m_list->setHeaderLabels(headings);
    // Five columns, in the order ShowRows fills them from each row.
    for (int i = 0; i < 5; ++i) {
        m_list->setColumnWidth(i, columns[i].width);
        m_list->headerItem()->setTextAlignment(i, columns[i].align | Qt::AlignVCenter);
    }
    // The box shows the state's master value before the rows are built, so the first ControlRule
    // copies back the same value.
    m_master->setChecked(m_state.master != 0);
    m_state.FillRows();
    ShowRows();
    connect(m_master, &QCheckBox::clicked, this, &CCANOpenManagerDlg::OnMaster);
    connect(m_details, &QPushButton::clicked, this, &CCANOpenManagerDlg::OnDetails);
    connect(m_change, &QPushButton::clicked, this, &CCANOpenManagerDlg::OnChange);
    connect(m_global, &QPushButton::clicked, this, &CCANOpenManagerDlg::OnGlobal);
    connect(m_apply, &QPushButton::clicked, this, &CCANOpenManagerDlg::OnApply);
    // Selecting rows reruns the rule, as Apply depends on a non-empty selection.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CCANOpenManagerDlg::ControlRule);
    ControlRule();
}

// The selection is saved by row index and set again after the rebuild; indices past the new end
// are dropped, so rows 1 and 4 selected in a list that shrinks to three rows keep only row 1.
void CCANOpenManagerDlg::ShowRows()
{
    const std::vector<int> selected = SelectedRows();
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    for (const SlaveRow& row : m_state.rows) {
        auto* item = new QTreeWidgetItem(QStringList{ToDisplayText(row.name), QString::fromStdString(row.id),
                                                     QString::fromStdString(row.time), QString::fromStdString(row.retry),
                                                     QString::fromStdString(row.flags)});
        for (int c = 1; c < 5; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    m_list->addTopLevelItems(items);
    for (int i : selected)
        if (i < items.size()) items[i]->setSelected(true);
}

// Indices come in list order, so callers see ascending rows.
std::vector<int> CCANOpenManagerDlg::SelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected()) rows.push_back(i);
    return rows;
}

// Also copies the box into m_state.master, so the state follows the box each time the rule runs.
void CCANOpenManagerDlg::ControlRule()
{
    m_state.master = m_master->isChecked() ? 1 : 0;
    // Example: master on, nothing changed, no selection passes (true, false, false); the returned
    // flags set Global, Details, Apply and Change.
    const ManagerControls c = ManagerControlRule(m_state.master != 0, m_state.changed != 0, !SelectedRows().empty());
    m_global->setEnabled(c.globalEnabled);
    m_details->setVisible(c.detailsShown);
    m_apply->setEnabled(c.applyEnabled);
    m_change->setVisible(c.changeShown);
}

// The state decides; the box is reset to the state's master value, which may differ from the
// click.
void CCANOpenManagerDlg::OnMaster()
{
    m_state.OnMasterClicked(m_master->isChecked());
    m_master->setChecked(m_state.master != 0);
    ShowRows();
    ControlRule();
}

void CCANOpenManagerDlg::OnDetails()
{
    // Details acts only while the master box is checked and a device exists.
    if (!m_master->isChecked() || m_state.Device() == nullptr) return;
    CNMTMasterDlg dlg(m_state.StartupForDetails(), m_state.Device()->GetProductName(), this);
    if (RunModal(dlg) == QDialog::Accepted) {
        m_state.OnMasterDetails(dlg.Startup());
        m_master->setChecked(m_state.master != 0);
        ShowRows();
    }
    // The rule runs also after Cancel so the buttons match the current box and selection.
    ControlRule();
}

void CCANOpenManagerDlg::OnChange()
{
    // One dialog per selected row, in ascending order; a cancelled one leaves that row and goes on
    // to the next, and the list is rebuilt once at the end.
    for (int row : SelectedRows()) {
        CNMTConfigDlg dlg(m_state.rows[row].device, this);
        // Row indices were taken before the loop; the list is not rebuilt until every dialog has
        // closed.
        if (RunModal(dlg) == QDialog::Accepted) m_state.OnChange({row}, dlg.Result());
    }
    ShowRows();
    ControlRule();
}

void CCANOpenManagerDlg::OnGlobal()
{
    // A null device opens the dialog for every slave; the confirmed value goes to the state's
    // global handler.
    CNMTConfigDlg dlg(nullptr, this);
    if (RunModal(dlg) == QDialog::Accepted) m_state.OnGlobal(dlg.Result());
    ShowRows();
    ControlRule();
}

void CCANOpenManagerDlg::OnApply()
{
    // Apply writes the list through the state; the rebuild shows the state's rows afterwards.
    m_state.Apply();
    ShowRows();
    ControlRule();
}

void CCANOpenManagerDlg::reject()
{
    if (m_state.changed) {
        // Cancel keeps the dialog open, Yes applies and then closes, No closes without applying.
        const int answer = AfxMessageBox(LoadStringById(6318), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return;
        if (answer == IDYES) OnApply();
    }
    QDialog::reject();
}

// The modal result is ignored; the return value comes from the state's ModelChanged.
bool RunCanOpenManagerDialog(CCanDevice& device, CCanOpen3Model&)
{
    CCANOpenManagerDlg dlg(&device);
    RunModal(dlg);
    return dlg.ModelChanged();
}
