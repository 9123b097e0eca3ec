#pragma once
// The EDS repository as the user browses it: a vendor tree under the folder
// and the device list of the chosen vendor. The modal "Electronic data sheet
// EDS" dialog and the output pane's "Device browser" page both show one.
#include <QObject>
#include <QString>
#include <string>

#include "EdsInfo.h"
#include "EdsRepository.h"

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Settings of the repository folder.
QString StoredRepositoryFolderKey();
// The folder a browser starts in (see RepositoryFolder): the stored folder
// or the default "EDS/" next to the program.
std::string BrowserStartFolder(const std::string& startPath);
// Stores folder as the repository folder.
void StoreRepositoryFolder(const std::string& folder);

// Asks for a folder through the file-dialog port; 1 (IDOK) with folder set to
// the choice, or 2 (IDCANCEL).
class CFolderDialog {
public:
    CFolderDialog(const std::string& startFolder, unsigned titleId, QWidget* owner);
    int DoModal();
    const std::string& GetFolder() const { return m_folder; }

private:
    QWidget* m_owner;
    QString m_title;
    std::string m_folder;
};

class EdsBrowser : public QObject {
    Q_OBJECT
public:
    // tree and list belong to the caller's window; the list gets its columns.
    EdsBrowser(QTreeWidget* tree, QTreeWidget* list, QObject* parent = nullptr);

    // Reads every EDS header of folder (the repository folder when empty)
    // and fills the tree; with preselect, the vendor named "TARN" is chosen.
    void Scan(const std::string& folder, bool preselect);
    // Lets the user choose another folder, stores it and scans it.
    void SelectFolder(QWidget* owner, bool preselect);

    // The record of the selected row of the selected vendor; an empty record
    // when there is none.
    __eds_info__ SelectedRecord() const;
    const EdsRepositoryScan& GetScan() const { return m_scan; }
    const std::string& GetFolder() const { return m_folder; }
    void SetStartPath(const std::string& startPath) { m_startPath = startPath; }

signals:
    // The selected row changed; hasPath tells whether it names a file.
    void RecordSelectionChanged(bool hasPath);
    void RecordActivated();

private:
    void FillDevices();

    QTreeWidget* m_tree;
    QTreeWidget* m_list;
    EdsRepositoryScan m_scan;
    std::string m_folder;
    std::string m_startPath;
};
