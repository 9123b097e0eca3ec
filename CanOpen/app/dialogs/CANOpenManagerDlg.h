#pragma once
// "CANopen Manager": whether the device is the NMT master, and the network's
// slaves with their guarding values and slave-assignment flags. "&Change" and
// "&Global" edit the list through "NMT Slave Details"; only "Apply to
// &Slaves" (or Yes at the close prompt) writes the list to the devices.
// "NMT Master Details" edits bits 0 to 2 of the master's startup byte.
#include <QDialog>

#include "DataExchangeBinder.h"
#include "NmtManager.h"

class CCanDevice;
class CCanOpen3Model;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CNMTConfigDlg : public QDialog {
    Q_OBJECT
public:
    // device: the slave, or null for every slave.
    explicit CNMTConfigDlg(CCanDevice* device, QWidget* parent = nullptr);
    void accept() override;
    // The slave assignment value the dialog was confirmed with.
    DWORD Result() const { return m_result; }

private:
    NmtSlaveForm m_form;
    DataExchangeBinder m_binder;
    DWORD m_result = 0;
};

class CNMTMasterDlg : public QDialog {
    Q_OBJECT
public:
    CNMTMasterDlg(BYTE startup, const std::string& deviceName, QWidget* parent = nullptr);
    void accept() override;
    // The startup byte with the confirmed bits.
    BYTE Startup() const { return m_startup; }

private:
    BYTE m_startup;
    int m_bit0, m_bit1, m_bit2;
    DataExchangeBinder m_binder;
};

class CCANOpenManagerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCANOpenManagerDlg(CCanDevice* device, QWidget* parent = nullptr);

    // Close, Escape and the close box ask first when changes are not applied.
    void reject() override;
    // Whether a dictionary was written (also when the dialog then closes
    // without applying the list).
    bool ModelChanged() const { return m_state.ModelChanged(); }
    const CanOpenManagerState& State() const { return m_state; }
    QTreeWidget* List() const { return m_list; }

private:
    void ControlRule();
    void ShowRows();
    void OnMaster();
    void OnDetails();
    void OnChange();
    void OnGlobal();
    void OnApply();
    std::vector<int> SelectedRows() const;

    CanOpenManagerState m_state;
    QCheckBox* m_master = nullptr;
    QPushButton* m_details = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_global = nullptr;
    QPushButton* m_apply = nullptr;
};

// Runs the manager modally for device (the diagram's opener). True when a
// dictionary was written.
bool RunCanOpenManagerDialog(CCanDevice& device, CCanOpen3Model& model);
