#pragma once
// "EDS View": the active project's devices by node id, with the object
// dictionary of the current device unfolded under it (objects, the counter
// of compound objects, sub-objects, and each entry's properties). Choosing a
// device with the mouse announces it to the program as the selected device.
#include "ProjectPaneBase.h"

class CCanDevice;

class ResourceView : public ProjectPaneBase {
    Q_OBJECT
public:
    explicit ResourceView(QWidget* parent = nullptr);

    void SetupImageList() override;
    std::intptr_t OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    int OnNotify(int id, CObject* object) override;

    // Rebuilds the tree for device unless it shows that device already and
    // force is 0; a null device leaves the tree as it is.
    void LoadTree(CCanDevice* device, int force);

    CCanDevice* GetCurrentDevice() const { return currentDevice; }

    int loading = 0;
    int deviceImage = 0;

private:
    void OnCurrentItemChanged(QTreeWidgetItem* current);
    void mousePressEvent(QMouseEvent* event) override;
    // Forgets the current device once no open project holds it, so a new
    // device at the same address is never taken for it.
    void ForgetStaleDevice();

    CCanDevice* currentDevice = nullptr;
    // Whether the tree shows currentDevice's dictionary (a reset empties it).
    bool m_shown = false;
    bool m_byMouse = false;
};
