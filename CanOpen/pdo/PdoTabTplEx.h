#pragma once
// One PDO of the edited set: a device, one of its PDOs of the pane's
// direction and the PDO's mapping list of eight rows, edited with an
// in-place drop-down. Pane 0 is the transmit PDO, the others receive PDOs.
// The pane keeps the device's node id and the PDO's key and looks both up
// whenever it uses them.
#include <set>
#include <vector>

#include "MatrixTable.h"
#include "PdoEditorCore.h"
#include "VirtualDialog.h"

class CCanDevice;
class QComboBox;
class QLabel;
class QTableWidget;

class PdoTabTplEx : public VirtualDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 8;

    PdoTabTplEx(int number, PdoTabView* view, QWidget* parent, const PdoSelectionKey& record);

    void SetNumber(int n);
    int GetNumber() const { return m_number; }
    // An empty record resets the pane.
    void Load(const PdoSelectionKey& record, bool selectFirst);
    const PdoSelectionKey& GetRecord() const { return m_record; }
    CCanDevice* GetSelectedDevice() const;
    CCanPdo* GetSelectedPdo() const;
    bool IsTxPane() const { return m_number == 0; }
    // Writes the mapping list into the PDO; backup first when asked. FALSE,
    // with nothing written, when a read-only entry would have to move.
    BOOL ApplyMapping(bool backup = true);
    // The read-only mapping entry the list would move, 0 when none.
    int MovedReadOnlyEntry() const;
    // Shows the PDO's mapping as the dictionary holds it, dropping edits.
    void ReloadMapping();
    void OnPdoConnectionChanged(int state, CCanPdo* pdo) override;
    // The offered devices changed: refill the device list; a pane whose
    // device left the set is reset.
    void OnDevicesChanged();

    QComboBox* DeviceCombo() const { return m_deviceCombo; }
    QComboBox* PdoCombo() const { return m_pdoCombo; }
    QTableWidget* List() const { return m_list; }
    QComboBox* InPlaceEditor() const { return m_inplace; }
    const QString& GetCaption() const { return m_caption; }
    const std::vector<MappingRow>& GetRows() const { return m_rows; }
    const CommObjects& GetCommObjects() const { return m_comm; }
    // Starts the in-place editor on a cell, as a click does.
    void EditCell(int row, int column);
    // Applies the in-place editor's item to the edited cell.
    void CommitInPlace(int item);

private:
    void Reset();
    void FillDeviceCombo(int nodeId);
    void FillPdoCombo(const CCanDevice* device);
    void FillList();
    void ClearList();
    // The rows emptied and the in-place editor closed, the list not refilled.
    void ClearRows();
    void OnDeviceChosen(int item);
    void OnPdoChosen(int item);
    int Direction() const { return IsTxPane() ? 1 : 0; }

    int m_number;
    PdoSelectionKey m_record;
    int m_unit = 0;
    int m_editRow = -1;
    int m_editColumn = -1;
    // Counts the in-place edits started, so a list closed on one cell never
    // hides the editor of the next.
    int m_editSerial = 0;
    QComboBox* m_inplace;
    CommObjects m_comm;
    std::vector<MappingRow> m_rows;
    QComboBox* m_pdoCombo;
    QComboBox* m_deviceCombo;
    QTableWidget* m_list;
    QLabel* m_captionLabel;
    QString m_caption;
    bool m_filling = false;
};
