#pragma once
// "Heart beat configuration": the producer heartbeat time of the device chosen
// in the list, and the consumer entries between it and every other device
// ("Show my consumers" / "I am consumer of..."). "Change" asks "HeartBeat
// time" for a time and writes it into the selected rows' devices at once; OK
// writes the producer time.
#include <QDialog>

#include "DataExchangeBinder.h"
#include "Heartbeat.h"

class CCanDevice;
class CCanOpen3Model;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

class CHBTimeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHBTimeDlg(QWidget* parent = nullptr);
    void accept() override;
    int Time() const { return m_time; }

private:
    DataExchangeBinder m_binder;
    int m_time = 0;
    int m_global = 0;
};

class CHeartBeatConfigDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHeartBeatConfigDlg(CCanDevice* device, QWidget* parent = nullptr);
    void accept() override;

    // Whether a dictionary was written (Change, OK).
    bool ModelChanged() const { return m_modelChanged; }
    // False when the dialog had nothing to show (no device or no network).
    bool Usable() const { return m_model != nullptr; }
    CCanDevice* Selected() const { return m_selected; }
    QTreeWidget* List() const { return m_list; }

private:
    void Refresh();
    void OnDevice(int index);
    void OnChange();

    CCanDevice* m_selected;
    CCanOpen3Model* m_model = nullptr;
    int m_mode = 1;
    ProducerTimeForm m_producer;
    DataExchangeBinder m_binder;
    bool m_modelChanged = false;
    QComboBox* m_devices;
    QLineEdit* m_time;
    QRadioButton* m_consumers;
    QRadioButton* m_consumerOf;
    QTreeWidget* m_list;
};

// Runs the dialog modally for device (the diagram's opener). True when a
// dictionary was written.
bool RunHeartbeatDialog(CCanDevice& device, CCanOpen3Model& model);
