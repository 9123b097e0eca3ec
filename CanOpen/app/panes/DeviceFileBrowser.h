#pragma once
// The "Device browser" page of the output pane: the EDS repository browser
// embedded in the pane. A double click on a device places a new node of that
// type in the active project's diagram.
#include <QWidget>
#include <functional>
#include <string>

#include "EdsInfo.h"

class EdsBrowser;
class QGroupBox;
class QPushButton;
class QTreeWidget;

class CDeviceTypeDlgO : public QWidget {
    Q_OBJECT
public:
    // What a double click on a device does with its record.
    using AddNodeHandler = std::function<void(const __eds_info__&)>;

    explicit CDeviceTypeDlgO(const std::string& startPath, QWidget* parent = nullptr);

    // Replaces what a double click does (tests); an empty handler restores
    // the default, which adds the node to the active project's diagram.
    void SetAddNodeHandler(AddNodeHandler handler);
    // Scans the repository once, the first time the page is shown.
    void EnsureScanned();
    // The record of the device double-clicked last.
    const __eds_info__& GetLastDevice() const { return m_lastDevice; }

    QTreeWidget* VendorTree() const { return m_tree; }
    QTreeWidget* DeviceList() const { return m_list; }
    QPushButton* SelectFolderButton() const { return m_selectFolder; }
    EdsBrowser* Browser() const { return m_browser; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnDeviceActivated();

    bool m_scanned = false;
    std::string m_startPath;
    QGroupBox* m_vendorBox;
    QGroupBox* m_deviceBox;
    QTreeWidget* m_tree;
    QTreeWidget* m_list;
    QPushButton* m_selectFolder;
    EdsBrowser* m_browser;
    __eds_info__ m_lastDevice;
    AddNodeHandler m_addNode;
};

// The page itself: hosts the browser and keeps it covering the whole page.
class CDeviceFileBrowser : public QWidget {
    Q_OBJECT
public:
    explicit CDeviceFileBrowser(QWidget* parent = nullptr);
    CDeviceTypeDlgO* GetBrowser() const { return m_browser; }

private:
    CDeviceTypeDlgO* m_browser;
};

// The default action of a double click: AddNodeFromDeviceFile on the active
// project's diagram controller; nothing without an open project.
void AddNodeToActiveProject(const __eds_info__& record);
