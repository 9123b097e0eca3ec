#pragma once
// The settings of a default connection: the prefix and suffix that name the
// master's network variables, and four options that are shown and kept.
// QtDefaultConnectPort opens it for the network model.
#include <QDialog>
#include <QString>

#include "DefaultConnectPort.h"

class QCheckBox;
class QLineEdit;

class CDefaultConnectDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDefaultConnectDlg(QWidget* parent = nullptr);

    // Moves the values into the controls (save false) or out of them (save
    // true). OK saves before the dialog closes.
    void DoDataExchange(bool save);
    void accept() override;

    QString prefix;
    QString suffix;
    // In the order of the controls "PDO 5,6", "Free unused Network
    // Variables", "Fix Default PDOs", "Use actual value, if default is empty".
    int pdo56 = 0;
    int freeUnusedNetVars = 0;
    int fixDefaultPdos = 0;
    int useActualValue = 0;

private:
    QLineEdit* m_prefix;
    QLineEdit* m_suffix;
    QCheckBox* m_pdo56;
    QCheckBox* m_fixDefaultPdos;
    QCheckBox* m_useActualValue;
    QCheckBox* m_freeUnusedNetVars;
};

// Shows the dialog modally over the active window and shows the wait cursor
// while the connections are made.
class QtDefaultConnectPort : public IDefaultConnectPort {
public:
    int ShowSettingsDialog(DefaultConnectSettings& settings) override;
    void SetWaitCursor(bool on) override;
};

// The application's port, installed at start-up unless one is set already
// (tests), and taken away again at exit.
void InstallDefaultConnectDialog();
void RemoveDefaultConnectDialog();
