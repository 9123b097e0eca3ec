#pragma once
// The communication pane of the PDO editor: COB-ID, transmission type,
// inhibit time and event timer of the edited set, "Match"/"Size", "Force 29
// bit PDO", and the "Connected" box that connects or disconnects the set.
#include "PdoEditorCore.h"
#include "VirtualDialog.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class PdoTabRoot : public VirtualDialog {
    Q_OBJECT
public:
    PdoTabRoot(PdoTabView* view, QWidget* parent);

    void EnableFields(bool disableAll, bool hideConnected);
    void SetValues(DWORD cob, WORD inhibit, WORD type, WORD event, DWORD flags, bool hideConnected);
    void ShowPdo(const CCanPdo& pdo, bool disableAll, bool hideConnected);
    void SetConnected(int state);
    bool IsConnectedChecked();
    void ShowConnectedBox(bool hide);
    void FillRequest(PdoConnectRequest& request);
    void OnPdoConnectionChanged(int state, CCanPdo* pdo) override;
    // Ticks "Connected" for the user: the same connection, checks and
    // messages; true when the set is connected afterwards.
    bool ConnectAsBox();

    const RootPaneState& GetState() const { return m_state; }
    QLineEdit* CobIdEdit() const { return m_cob; }
    QLineEdit* TypeEdit() const { return m_type; }
    QLineEdit* InhibitEdit() const { return m_inhibit; }
    QLineEdit* EventEdit() const { return m_event; }
    QCheckBox* ConnectedBox() const { return m_connected; }
    QRadioButton* MatchButton() const { return m_match; }

private:
    void OnConnectedClicked();
    void ReadControls();
    void WriteControls();

    RootPaneState m_state;
    QLineEdit* m_cob;
    QLineEdit* m_type;
    QLineEdit* m_inhibit;
    QLineEdit* m_event;
    QRadioButton* m_match;
    QRadioButton* m_size;
    QCheckBox* m_force29;
    QCheckBox* m_connected;
};
