#pragma once
// "Object Dictionary": a device's dictionary as a tree, the selected entry's
// value in hex, dec or oct with its description, a value edit that writes
// the typed text into the entry when the selection moves (or on OK), the
// object attributes dialog, and the choice of the device's group.
#include <QDialog>
#include <vector>

#include "DataExchangeBinder.h"
#include "DictionaryPage.h"

class CCanDevice;
class CCanGroup;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDeviceAccessDlg : public QDialog {
    Q_OBJECT
public:
    // groups: every group of the network, in the order the combo lists them.
    CDeviceAccessDlg(CCanDevice* device, const std::vector<CCanGroup*>& groups, QWidget* parent = nullptr);

    void accept() override;

    int InitialGroupIndex() const { return m_initialGroup; }
    int ChosenGroupIndex() const { return m_chosenGroup; }
    // Whether a value or attribute was written into the dictionary (also
    // when the dialog then ends with Cancel).
    bool Changed() const { return m_state.Changed(); }

    QTreeWidget* Tree() const { return m_tree; }
    const DictionaryPageState& State() const { return m_state; }
    // The item showing the entry with this item value, null when none.
    QTreeWidgetItem* FindItem(DWORD itemValue) const;

private:
    void FillTree(bool followLinks);
    void OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    // Whether the value edit holds a text that committing it would refuse.
    bool PendingRefused() const;
    // Takes the value edit's text with its checks: the length limit, then a
    // typed text the current entry's type cannot hold.
    void ExchangeValue(CDataExchange& dx, std::string& text, bool edited) const;
    // Writes an enabled, edited value edit into the current entry. False
    // when the text is refused: the message was shown, the edit keeps its
    // text and the focus, and nothing was written.
    bool CommitPending();
    // Makes item current again while the user corrects its value, then
    // shows why the value was refused.
    void KeepCurrent(QTreeWidgetItem* item);
    void ShowState();
    void OnChange();
    void OnFormat(int index);
    void OnViewStyle(bool followLinks);
    void OnDelete();
    void OnAttributes();
    void RefreshItemTexts(DWORD itemValue);
    static DictPageItem ItemOf(const QTreeWidgetItem* item);

    CCanDevice* m_device;
    std::vector<CCanGroup*> m_groups;
    DictionaryPageState m_state;
    DataExchangeBinder m_binder;
    int m_initialGroup = -1;
    int m_chosenGroup = -1;
    bool m_followLinks = true;
    bool m_filling = false;
    // The item kept current after a refused value, until the click that
    // tried to leave it has been handled and the user has been told.
    QTreeWidgetItem* m_keep = nullptr;
    bool m_refusalPending = false;

    QTreeWidget* m_tree;
    QPlainTextEdit* m_description;
    QComboBox* m_group;
    QLineEdit* m_value;
    QComboBox* m_format;
    QPushButton* m_change;
    QPushButton* m_attributes;
    QPushButton* m_delete;
    QRadioButton* m_plain;
    QRadioButton* m_objLinks;
};

// Runs the page modally for device (the diagram's opener). groupIndex in:
// the device's group in groups, out: the group chosen on OK. True when the
// dictionary was written or another group was chosen.
bool RunDeviceAccessDialog(CCanDevice& device, const std::vector<CCanGroup*>& groups, int& groupIndex);
