#pragma once
// "Electronic data sheet EDS": the modal repository browser. The user picks a
// vendor and one of its devices; OK hands back the file's description record.
#include <QDialog>
#include <string>

#include "EdsInfo.h"

class EdsBrowser;
class QPushButton;
class QTreeWidget;

class CDeviceTypeDlg : public QDialog {
    Q_OBJECT
public:
    // startPath: the device's current EDS path (the browser then starts in
    // the default folder), or empty for the stored folder.
    explicit CDeviceTypeDlg(const std::string& startPath, QWidget* parent = nullptr);

    // The chosen file's record after OK.
    const __eds_info__& GetResult() const { return m_result; }

    void accept() override;

    QTreeWidget* VendorTree() const { return m_tree; }
    QTreeWidget* DeviceList() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* SelectRootButton() const { return m_selectRoot; }
    EdsBrowser* Browser() const { return m_browser; }

private:
    QPushButton* m_ok;
    QPushButton* m_selectRoot;
    QTreeWidget* m_tree;
    QTreeWidget* m_list;
    EdsBrowser* m_browser;
    __eds_info__ m_result;
};
