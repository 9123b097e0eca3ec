#pragma once
// "Device Modules": the modules a modular device offers (left) and the ones
// linked to it in slot order (right). "+" links, "-" unlinks, "Configure"
// edits a linked module's parameters through the module library. OK applies
// the list; Cancel leaves the device as the last apply left it.
#include <QDialog>
#include <memory>

#include "DeviceModules.h"

class CCanDevice;
class CCanOpen3Model;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// The module library reached through its exported model class.
class LintaroModuleLibrary : public IModuleLibrary {
public:
    std::unique_ptr<IModuleLibraryModel> Open(const std::string& path) override;
};
// The library the dialog uses; tests put a scripted one in its place (null
// restores the real one).
void SetModuleLibrary(IModuleLibrary* library);
IModuleLibrary& GetModuleLibrary();

class CDeviceModulesDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDeviceModulesDlg(CCanDevice* device, QWidget* parent = nullptr);
    ~CDeviceModulesDlg() override;

    void accept() override;
    // The device's list was applied (on OK or by Configure).
    bool Applied() const { return m_applied; }

    void OnAdd();
    void OnRemove();
    void OnConfigure();

    QTreeWidget* AvailableList() const { return m_available; }
    QTreeWidget* LinkedList() const { return m_linked; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* ConfigureButton() const { return m_configure; }
    QPlainTextEdit* DescriptionEdit() const { return m_description; }

private:
    void FillLinked(int select = -1);
    void OnAvailableSelection();
    void OnLinkedSelection();
    int FirstSelectedLinked() const;

    CCanDevice* m_device;
    std::unique_ptr<ModuleListEditor> m_editor;
    bool m_applied = false;
    QTreeWidget* m_available;
    QTreeWidget* m_linked;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_configure;
    QPlainTextEdit* m_description;
};

// The opener the diagram uses: whether the device's modules were applied.
bool RunDeviceModulesDialog(CCanDevice& device, CCanOpen3Model& model);
