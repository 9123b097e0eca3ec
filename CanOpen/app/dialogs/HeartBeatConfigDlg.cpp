/*
 * Holds two dialogs: a small "HeartBeat time" prompt that reads one number in 0..65535, and the
 * heartbeat configuration dialog. The configuration dialog keeps the chosen device in m_selected
 * and the list mode in m_mode, which is 1 for the device's consumers and 0 for the devices it
 * consumes. Whenever either changes, Refresh rebuilds the producer-time field and the row list
 * from the model. Change collects the node ids of the selected rows, asks the prompt for a time
 * and writes it at once; OK writes only the producer time. m_modelChanged collects both kinds of
 * write, and RunHeartbeatDialog returns it.
 */
#include "HeartBeatConfigDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "DialogButtons.h"
#include "DisplayText.h"
#include "ModalDialogs.h"

namespace {

// Names a widget "ctl" followed by its control id, so id 12 gives "ctl12". Each control can then
// be found by a name derived from its id.
template <class W>
W* Named(W* widget, int id)
{
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    return widget;
}

}  // namespace

// ---- HeartBeat time -------------------------------------------------------

CHBTimeDlg::CHBTimeDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("HeartBeat time"));
    auto* time = Named(new QLineEdit(this), IDC_HB_TIME);
    auto* global = Named(new QCheckBox(QStringLiteral("Global"), this), IDC_HB_GLOBAL);
    // The Global box is hidden but still bound, so both exchanges read and write it like any other
    // control.
    global->setVisible(false);
    m_binder.Bind(IDC_HB_TIME, time);
    m_binder.Bind(IDC_HB_GLOBAL, global);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Time period (ms)"), this));
    row->addWidget(time);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(global);
    layout->addWidget(OkCancelButtons(this));
    // Loading direction: the edit opens with m_time's initial value of 0.
    m_binder.Exchange(false, [this](CDataExchange& dx) {
        dx.Text(IDC_HB_TIME, m_time);
        dx.Check(IDC_HB_GLOBAL, m_global);
    });
}

void CHBTimeDlg::accept()
{
    // A consumer time is 16 bits wide; a larger number is refused, not cut.
    if (!m_binder.Exchange(true, [this](CDataExchange& dx) {
            dx.Text(IDC_HB_TIME, m_time);
            // When saving, a value such as 70000 fails here, so accept returns and the prompt
            // stays open.
            dx.MinMax(m_time, 0, 65535);
            dx.Check(IDC_HB_GLOBAL, m_global);
        }))
        return;
    QDialog::accept();
}

// ---- Heart beat configuration --------------------------------------------

CHeartBeatConfigDlg::CHeartBeatConfigDlg(CCanDevice* device, QWidget* parent) : QDialog(parent), m_selected(device)
{
    setWindowTitle(QStringLiteral("Heart beat configuration"));
    m_devices = Named(new QComboBox(this), IDC_HB_DEVICE);
    m_time = Named(new QLineEdit(this), IDC_HB_TIME);
    m_consumers = Named(new QRadioButton(QStringLiteral("Show my consumers"), this), IDC_HB_CONSUMERS);
    m_consumerOf = Named(new QRadioButton(QStringLiteral("I am consumer of..."), this), IDC_HB_CONSUMER_OF);
    m_list = Named(new QTreeWidget(this), IDC_HB_LIST);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Node-Id"), QStringLiteral("Time (ms)")});
    m_list->setColumnWidth(0, 300);
    m_list->setColumnWidth(1, 70);
    m_list->setColumnWidth(2, 70);
    auto* change = Named(new QPushButton(QStringLiteral("Change"), this), IDC_HB_CHANGE);
    m_binder.Bind(IDC_HB_TIME, m_time);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Select device"), this), 0, 0);
    top->addWidget(m_devices, 0, 1, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Producing time"), this), 1, 0);
    top->addWidget(m_time, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("ms"), this), 1, 2);
    auto* modes = new QHBoxLayout;
    modes->addWidget(m_consumers);
    modes->addWidget(m_consumerOf);
    modes->addStretch(1);
    modes->addWidget(change);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(modes);
    layout->addWidget(m_list, 1);
    layout->addWidget(OkCancelButtons(this));
    resize(520, 420);

    // Set before the early return, so the checked radio button matches m_mode even for an unusable
    // dialog.
    m_mode = 1;
    m_consumers->setChecked(true);
    // A null device, or a device without a parent model, leaves m_model null. Usable then reports
    // false.
    m_model = m_selected ? m_selected->GetParentModel() : nullptr;
    if (m_model == nullptr) return;  // nothing to configure: the opener closes at once

    // selection stays -1 when m_selected is not among the combo devices, and the combo then shows
    // no current item.
    int selection = -1;
    for (CCanDevice* d : HeartbeatComboDevices(*m_model)) {
        if (d == m_selected) selection = m_devices->count();
        // Each item's data is the device's node id; OnDevice looks the device up by that id.
        m_devices->addItem(ToDisplayText(HeartbeatDeviceText(*d)), QVariant::fromValue(d->GetNodeId()));
    }
    m_devices->setCurrentIndex(selection);
    Refresh();

    // activated fires only when the user chooses an item, so the setCurrentIndex call above does
    // not run OnDevice.
    connect(m_devices, &QComboBox::activated, this, &CHeartBeatConfigDlg::OnDevice);
    connect(m_consumers, &QRadioButton::clicked, this, [this] {
        m_mode = 1;
        Refresh();
    });
    connect(m_consumerOf, &QRadioButton::clicked, this, [this] {
        m_mode = 0;
        Refresh();
    });
    connect(change, &QPushButton::clicked, this, &CHeartBeatConfigDlg::OnChange);
}

void CHeartBeatConfigDlg::Refresh()
{
    // The stored producer time replaces one typed and not confirmed.
    m_producer.Load(m_selected);
    // Load fills the form from the device, and the loading exchange copies it into the time edit.
    // This overwrites any text typed there.
    m_binder.Exchange(false, [this](CDataExchange& dx) { m_producer.DoDataExchange(dx); });
    m_time->setEnabled(m_producer.available);
    m_list->clear();
    // After the clear, the list stays empty when there is no model or no device.
    if (!m_model || !m_selected) return;
    QList<QTreeWidgetItem*> items;
    for (const HeartbeatRow& row : BuildHeartbeatRows(*m_model, *m_selected, m_mode)) {
        auto* item = new QTreeWidgetItem(QStringList{ToDisplayText(row.text), QString::fromStdString(row.nodeText),
                                                     QString::fromStdString(row.timeText)});
        // The row's node id is kept under Qt::UserRole in column 0, so OnChange can read it back
        // from the selected rows.
        item->setData(0, Qt::UserRole, row.nodeId);
        items << item;
    }
    m_list->addTopLevelItems(items);
}

void CHeartBeatConfigDlg::OnDevice(int index)
{
    // An index of -1 (no item) is ignored.
    if (!m_model || index < 0) return;
    // Devices are found again by node id: the list holds no pointers.
    if (CCanDevice* device = m_model->FindDevice(m_devices->itemData(index).toInt())) m_selected = device;
    Refresh();
}

void CHeartBeatConfigDlg::OnChange()
{
    if (!m_model || !m_selected) return;
    std::vector<int> nodes;
    // The node ids are read before the prompt opens, because the Refresh below clears the list and
    // its selection.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected()) nodes.push_back(m_list->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    CHBTimeDlg dlg(this);
    // The prompt opens even with no rows selected, but nothing is written then. The mask changes
    // no value that passed MinMax; for example 1000 stays 1000.
    if (RunModal(dlg) == QDialog::Accepted && !nodes.empty())
        m_modelChanged = ApplyConsumerTime(*m_model, *m_selected, nodes, static_cast<WORD>(dlg.Time() & 0xFFFF)) ||
                         m_modelChanged;
    // Refresh also reloads the stored producer time, dropping any value typed but not confirmed
    // with OK.
    Refresh();
}

void CHeartBeatConfigDlg::accept()
{
    // A failed saving exchange keeps the dialog open and writes nothing.
    if (!m_binder.Exchange(true, [this](CDataExchange& dx) { m_producer.DoDataExchange(dx); })) return;
    // Write comes before the ||, so the producer time is written even when Change already changed
    // the model.
    m_modelChanged = m_producer.Write(m_selected) || m_modelChanged;
    QDialog::accept();
}

// The model parameter is unused; the dialog takes the model from the device.
bool RunHeartbeatDialog(CCanDevice& device, CCanOpen3Model&)
{
    CHeartBeatConfigDlg dlg(&device);
    if (!dlg.Usable()) return false;
    // The modal result is ignored because Change may already have written dictionaries before a
    // Cancel, and ModelChanged reports those writes too.
    RunModal(dlg);
    return dlg.ModelChanged();
}
