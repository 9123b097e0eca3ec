#pragma once
// "PDO list": every device of the active project with its PDOs; connected
// PDOs directly under the device with a checked box, the others under
// "Unconnected PDO"; each PDO with its communication and mapping lines. A
// click on the box of a connected PDO disconnects it after a question.
#include <string>

#include "ProjectPaneBase.h"

class CCanDevice;

class FileView : public ProjectPaneBase {
    Q_OBJECT
public:
    explicit FileView(QWidget* parent = nullptr);

    void SetupImageList() override;
    DWORD GetTreeStyle() const override;
    std::intptr_t OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    // Moves the PDO's item to its new place: 1 connected, 0 disconnected.
    std::intptr_t OnPdoConnectionChanged(std::uintptr_t connected, CCanPdo* pdo) override;

    static std::string GetPdoLabel(const CCanPdo* pdo, bool connected);

    // The top-level item of device (compared by address), or null.
    QTreeWidgetItem* FindDeviceItem(const void* device) const;

    int unconnectedImage = 0;

protected:
    void OnStateImageClicked(QTreeWidgetItem* item) override;

private:
    std::intptr_t AddDevice(std::intptr_t lParam);
    std::intptr_t RemoveDevice(std::intptr_t lParam);
    // Rebuilds the lines of every PDO item of the device item: a connection
    // change also rewrites mappings of the device's other PDOs.
    void RefreshPdoLines(QTreeWidgetItem* deviceItem, const CCanDevice& device);
    void SortPdoLevel(QTreeWidgetItem* parent);
};
