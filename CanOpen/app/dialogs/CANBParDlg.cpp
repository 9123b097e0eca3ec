/*
 * Builds the "PLC Parameters" dialog in Qt around a PlcParamsForm, which holds the values and
 * their checks, while a DataExchangeBinder moves values between widgets and form by control id.
 * Construction fills the controls, applies the diagnostic and alarm enable rules, sets the area
 * labels and fills again. Leaving an address edit after typing in an area edit runs the
 * start-address and area checks at once. OK takes every value, runs the form's OK checks and only
 * then writes the block back. RunPlcParametersDialog sets owner, master flag, node id and baud
 * rate around the modal run.
 */
#include "CANBParDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppResources.h"
#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "DeviceRecords.h"
#include "MessageBox.h"
#include "ModalDialogs.h"
#include "StringTable.h"

namespace {

// Every widget is named "ctl" followed by its control id, so id 42 gives "ctl42".
QLineEdit* Edit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("ctl%1").arg(id));
    return edit;
}

// Same naming as Edit; the label text is read as Latin-1.
QCheckBox* Check(QWidget* parent, int id, const char* text)
{
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setObjectName(QStringLiteral("ctl%1").arg(id));
    return box;
}

}  // namespace

// block goes into the form; when it is null, accept returns before writing, so OK never closes the
// dialog.
CCANBParDlg::CCANBParDlg(const std::string& pathText, PlcParams* block, QWidget* parent)
    : QDialog(parent), m_form(pathText, block)
{
    setWindowTitle(QStringLiteral("PLC Parameters"));
    setWindowIcon(AppIcon(128));

    auto* slot = Edit(this, IDC_PLC_SLOT);
    auto* profile = Edit(this, IDC_PLC_PROFILE);
    auto* stop = new QComboBox(this);
    stop->setObjectName(QStringLiteral("ctl%1").arg(IDC_PLC_STOP));
    stop->addItems({QStringLiteral("switch substitute value"), QStringLiteral("keep last value"),
                    QStringLiteral("pre-oprational"), QStringLiteral("pre-operational + switch substitute value")});
    auto* delay = Edit(this, IDC_PLC_DELAY);
    m_diagnostic = Check(this, IDC_PLC_DIAGNOSTIC, "Diagnostic");
    // These four boxes are enabled only while Diagnostic is checked (see DiagnosticRule).
    m_diagnosticFlags = {Check(this, IDC_PLC_STATE, "CANopen state"),
                         Check(this, IDC_PLC_FAILRECOVERY, "Slave failure/recovery"),
                         Check(this, IDC_PLC_ERRORCONTROL, "Error control"),
                         Check(this, IDC_PLC_EMERGENCY, "Emergency telegram")};
    // Each area gets an edit and a label, bound below under PlcAreaControl(i) and
    // PlcAreaLabelControl(i).
    for (int i = 0; i < kPlcAreaCount; ++i) {
        m_areaEdits[i] = Edit(this, PlcAreaControl(i));
        m_areaLabels[i] = new QLabel(this);
        m_areaLabels[i]->setObjectName(QStringLiteral("ctl%1").arg(PlcAreaLabelControl(i)));
        // A monospaced label keeps the columns of the label texts aligned.
        m_areaLabels[i]->setFont(QFont(QStringLiteral("monospace")));
    }
    auto* alarmGroup = new QGroupBox(QStringLiteral("Manufacturer Alarm (OB57)"), this);
    m_alarm = Check(alarmGroup, IDC_PLC_ALARM, "Activate");
    m_messages = Edit(alarmGroup, IDC_PLC_MESSAGES);
    m_messagesLabel = new QLabel(QStringLiteral("Number of messages"), alarmGroup);
    m_messagesLabel->setObjectName(QStringLiteral("ctl%1").arg(IDC_PLC_MESSAGES_LABEL));

    // Control id to widget pairs; the binder matches these ids to the ones the form's
    // DoDataExchange uses.
    const std::pair<int, QWidget*> bound[] = {
        {IDC_PLC_SLOT, slot},           {IDC_PLC_PROFILE, profile},
        {IDC_PLC_STOP, stop},           {IDC_PLC_DELAY, delay},
        {IDC_PLC_DIAGNOSTIC, m_diagnostic}, {IDC_PLC_STATE, m_diagnosticFlags[0]},
        {IDC_PLC_FAILRECOVERY, m_diagnosticFlags[1]}, {IDC_PLC_ERRORCONTROL, m_diagnosticFlags[2]},
        {IDC_PLC_EMERGENCY, m_diagnosticFlags[3]}, {IDC_PLC_ALARM, m_alarm},
        {IDC_PLC_MESSAGES, m_messages}};
    for (const auto& [id, widget] : bound) m_binder.Bind(id, widget);
    for (int i = 0; i < kPlcAreaCount; ++i) {
        m_binder.Bind(PlcAreaControl(i), m_areaEdits[i]);
        m_binder.Bind(PlcAreaLabelControl(i), m_areaLabels[i]);
        // Only typing sets m_changed (textEdited is not emitted by setText), so filling the
        // controls never triggers the focus-out check.
        connect(m_areaEdits[i], &QLineEdit::textEdited, this, [this] { m_changed = true; });
    }
    // Ids the binder does not know give null and get no filter.
    for (int id : kPlcAddressControls)
        if (QWidget* edit = m_binder.Widget(id)) edit->installEventFilter(this);

    // Layout: general values, diagnostics, the areas, the alarm.
    auto* general = new QGridLayout;
    general->addWidget(new QLabel(QStringLiteral("Slot number"), this), 0, 0);
    general->addWidget(slot, 0, 1);
    general->addWidget(new QLabel(QStringLiteral("CANopen Device ProfileNumber"), this), 1, 0);
    general->addWidget(profile, 1, 1);
    general->addWidget(new QLabel(QStringLiteral("Behavior at PLC-STOP"), this), 2, 0);
    general->addWidget(stop, 2, 1);
    general->addWidget(new QLabel(QStringLiteral("Startup delay (50 ms)"), this), 3, 0);
    general->addWidget(delay, 3, 1);
    auto* diagnostics = new QVBoxLayout;
    diagnostics->addWidget(m_diagnostic);
    for (QCheckBox* flag : m_diagnosticFlags) {
        // Indents the flags under the Diagnostic box.
        flag->setContentsMargins(16, 0, 0, 0);
        diagnostics->addWidget(flag);
    }
    diagnostics->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(general, 1);
    top->addLayout(diagnostics);

    auto* areas = new QGridLayout;
    // Addresses and blocks side by side: 0x6000 inputs, 0x6000 outputs,
    // 0xA000 inputs, 0xA000 outputs.
    const int rows[kPlcAreaCount][2] = {{0, 0}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 2}, {3, 0}, {3, 2}};
    // Area i puts its label at row rows[i][0], column rows[i][1] and its edit one column right;
    // area 3 lands on row 1, columns 2 and 3.
    for (int i = 0; i < kPlcAreaCount; ++i) {
        areas->addWidget(m_areaLabels[i], rows[i][0], rows[i][1]);
        areas->addWidget(m_areaEdits[i], rows[i][0], rows[i][1] + 1);
    }
    auto* alarmLayout = new QHBoxLayout(alarmGroup);
    alarmLayout->addWidget(m_alarm);
    alarmLayout->addSpacing(24);
    alarmLayout->addWidget(m_messagesLabel);
    alarmLayout->addWidget(m_messages);
    alarmLayout->addStretch(1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ctl1054"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ctl1053"));
    // OK goes through the overridden accept, which checks before closing; Cancel rejects without
    // writing anything.
    connect(ok, &QPushButton::clicked, this, &CCANBParDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(areas);
    layout->addWidget(alarmGroup);
    layout->addLayout(buttons);

    // clicked fires only for user clicks, not for setChecked.
    connect(m_diagnostic, &QCheckBox::clicked, this, &CCANBParDlg::DiagnosticRule);
    // Takes the current widget values into the form before the messages controls change their
    // enabled state.
    connect(m_alarm, &QCheckBox::clicked, this, [this] {
        TakeValues();
        AlarmRule();
    });

    // Start-up: fill, the two rules (the Diagnostic rule takes the values, so
    // a stored value outside its limits is reported now), labels, fill again.
    FillControls();
    DiagnosticRule();
    AlarmRule();
    // Label texts come from the form, which now holds the values taken by DiagnosticRule.
    for (int i = 0; i < kPlcAreaCount; ++i) m_areaLabels[i]->setText(QString::fromStdString(m_form.AreaLabel(i)));
    // The second fill brings the widgets in line with the form, including flags DiagnosticRule
    // cleared while Diagnostic is off.
    FillControls();
}

// Widgets to form; returns the binder's result, false when it refuses a field.
bool CCANBParDlg::TakeValues()
{
    return m_binder.Exchange(true, [this](CDataExchange& dx) { m_form.DoDataExchange(dx); });
}

// Form to widgets; the binder's result is not used here.
void CCANBParDlg::FillControls()
{
    m_binder.Exchange(false, [this](CDataExchange& dx) { m_form.DoDataExchange(dx); });
}

// Takes the values first so the form holds what the user has typed before the flags are changed.
void CCANBParDlg::DiagnosticRule()
{
    TakeValues();
    // The box itself decides, also when an earlier field was refused.
    const bool on = m_diagnostic->isChecked();
    for (QCheckBox* flag : m_diagnosticFlags) flag->setEnabled(on);
    if (!on) {
        // With Diagnostic off, all four flags become 0 in the form and unchecked on screen, so OK
        // writes them as 0 even if they were 1 before.
        m_form.CANopenState = m_form.SlaveFailRecovery = m_form.ErrorControl = m_form.EmergencyTelegram = 0;
        for (QCheckBox* flag : m_diagnosticFlags) flag->setChecked(false);
    }
}

// Only the enabled state changes; the messages value is kept while the alarm is off.
void CCANBParDlg::AlarmRule()
{
    const bool on = m_alarm->isChecked();
    m_messages->setEnabled(on);
    m_messagesLabel->setEnabled(on);
}

// Installed only on the address edits; the base call's result is returned, so the focus event
// still reaches the edit.
bool CCANBParDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window or opening a popup is not leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && m_changed)
            StartAddressCheck(static_cast<QLineEdit*>(watched));
    }
    return QDialog::eventFilter(watched, event);
}

// The flag is cleared first, so one edit causes one check; typing again sets it again.
void CCANBParDlg::StartAddressCheck(QLineEdit* edit)
{
    m_changed = false;
    // An odd start address stops here: the message shows, focus returns to the edit with its text
    // selected, and the area check does not run.
    if (PlcParamsForm::IsOddStart(edit->text().toStdString())) {
        AfxMessageBox(LoadStringById(6300), MB_OK | MB_ICONHAND);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return;
    }
    // The area check runs on what the edits hold now; it waits while one of
    // them is no number (OK reports that).
    std::array<int, kPlcAreaCount> values{}, maxima{};
    for (int i = 0; i < kPlcAreaCount; ++i) {
        const auto parsed = ParseDialogInt(m_areaEdits[i]->text().toStdString());
        if (!parsed) return;
        values[i] = *parsed;
        // Maxima come from the form, the values straight from the edits, so the check sees unsaved
        // text.
        maxima[i] = m_form.area[i].max;
    }
    // A failed area check only reports; focus stays where the user moved it.
    if (auto failure = PlcParamsForm::AreaCheck(values, maxima)) AfxMessageBox(failure->message, MB_OK);
}

// Each failed step returns without closing, so the user can correct the value and press OK again.
void CCANBParDlg::accept()
{
    if (!TakeValues()) return;
    if (m_form.block == nullptr) return;
    std::array<std::string, 4> texts;
    // The address texts are passed as typed, taken from the binder rather than the form.
    for (size_t i = 0; i < kPlcAddressControls.size(); ++i) texts[i] = m_binder.GetText(kPlcAddressControls[i]);
    if (auto refusal = m_form.OkChecks(texts)) {
        // Clearing m_changed stops the focus move below from starting the focus-out check a second
        // time.
        m_changed = false;
        AfxMessageBox(refusal->message, refusal->style);
        m_binder.FocusField(refusal->focusControl);
        return;
    }
    // The block is written only after every check passed; Written() then reports true.
    m_form.WriteBack(*m_form.block);
    m_written = true;
    QDialog::accept();
}

// Owner and DeviceType are set on plc before the dialog runs and stay set even when it is
// cancelled.
bool RunPlcParametersDialog(CCanDevice& device, PlcParams& plc)
{
    // The master flag is 1 for the NMT master and 0 otherwise; it goes to both plc and the form.
    const int master = device.IsNmtMaster() ? 1 : 0;
    plc.owner = &device;
    plc.DeviceType = master;
    CCANBParDlg dlg("tmp", &plc);
    dlg.SetConfiguredNodeId(device.GetNodeId());
    dlg.SetDeviceType(master);
    // The parent model is preferred to the device's own; with neither, the form's baud rate is
    // left as it was.
    CCanOpen3Model* model = device.GetParentModel() ? device.GetParentModel() : device.GetModel();
    if (model) dlg.SetBaudrate(static_cast<int>(model->GetBaudrate()));
    // The modal result is ignored; Written() tells whether OK wrote the block.
    RunModal(dlg);
    return dlg.Written();
}
