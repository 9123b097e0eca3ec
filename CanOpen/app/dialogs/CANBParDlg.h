#pragma once
// "PLC Parameters": the PLC block of one device (slot, the four process-image
// areas, behaviours, diagnostics, device profile, manufacturer alarm). OK
// checks the values and writes the block; Cancel and Escape write nothing.
#include <QDialog>
#include <array>
#include <string>

#include "DataExchangeBinder.h"
#include "PlcParamsForm.h"

class CCanDevice;
class QCheckBox;
class QLabel;
class QLineEdit;
struct PlcParams;

class CCANBParDlg : public QDialog {
    Q_OBJECT
public:
    CCANBParDlg(const std::string& pathText, PlcParams* block, QWidget* parent = nullptr);

    // The three values shown nowhere, set by the opener before the dialog runs.
    void SetConfiguredNodeId(int nodeId) { m_form.configuredNodeId = nodeId; }
    void SetDeviceType(int type) { m_form.DeviceType = type; }
    void SetBaudrate(int code) { m_form.Baudrate = code; }

    void accept() override;
    // Whether OK wrote the block.
    bool Written() const { return m_written; }
    const PlcParamsForm& Form() const { return m_form; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TakeValues();
    void FillControls();
    void DiagnosticRule();
    void AlarmRule();
    void StartAddressCheck(QLineEdit* edit);

    PlcParamsForm m_form;
    DataExchangeBinder m_binder;
    std::array<QLineEdit*, kPlcAreaCount> m_areaEdits{};
    std::array<QLabel*, kPlcAreaCount> m_areaLabels{};
    QCheckBox* m_diagnostic;
    std::array<QCheckBox*, 4> m_diagnosticFlags{};
    QCheckBox* m_alarm;
    QLineEdit* m_messages;
    QLabel* m_messagesLabel;
    bool m_changed = false;
    bool m_written = false;
};

// Runs the dialog modally for device (the diagram's opener): the block's
// owner, the master flag, the node id and the network's baud rate are set
// around it. True when OK wrote the block.
bool RunPlcParametersDialog(CCanDevice& device, PlcParams& plc);
