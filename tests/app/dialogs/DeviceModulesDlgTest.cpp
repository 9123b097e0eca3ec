// The device modules dialog on the sample coupler: button visibility, the
// descriptions, linking and unlinking through the lists, OK and Cancel, and
// Configure through a scripted module library.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <deque>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "DeviceModulesDlg.h"
#include "LogCapture.h"
#include "ModalDialogs.h"
#include "SampleNetwork.h"
#include "ScriptedMessageBox.h"

namespace {

class FixedLibrary : public IModuleLibrary {
public:
    struct Model : IModuleLibraryModel {
        FixedLibrary& owner;
        explicit Model(FixedLibrary& o) : owner(o) {}
        // Every module gets the same six bytes with 5 at index 2;
        // configureThenCancelReportsTheApply expects 5 in the module's parameter node.
        std::vector<std::uint8_t> GetModuleData(const std::string&) override { return {0, 0, 5, 0, 0, 0}; }
        void SetActualValues(const std::string&, const std::vector<std::uint8_t>&) override {}
        int OpenConfigDlg(const std::string& name) override
        {
            owner.opened.push_back(name);
            return 1;
        }
    };
    // The model keeps a reference to its library, so the library must outlive every model it hands
    // out.
    std::unique_ptr<IModuleLibraryModel> Open(const std::string&) override { return std::make_unique<Model>(*this); }
    std::vector<std::string> opened;
};

}  // namespace

// Puts modules on a device without any dialog: each number is added with -1 as second argument,
// and Apply writes the list to the device.
void LinkAndApply(CCanDevice& device, std::initializer_list<WORD> numbers)
{
    ModuleListEditor editor(device);
    for (WORD number : numbers) editor.Add(number, -1);
    editor.Apply();
}

class DeviceModulesDlgTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Both are process-wide settings; resetting them keeps a later test from reaching a lambda
        // or a FixedLibrary that lived on an earlier test's stack.
        SetModalRunner(nullptr);
        SetModuleLibrary(nullptr);
    }
    void buttonsFollowTheSelections();
    void linkingAndOkApply();
    void cancelAfterUnlinkKeepsTheDevice();
    void linkedModuleIsNotUnlinked();
    void configureThenCancelReportsTheApply();

private:
    LogCapture m_log;
};

void DeviceModulesDlgTest::buttonsFollowTheSelections()
{
    CCanOpen3Model model;
    CCanDevice* device = samplenet::AddDevice(model, "TARN_MBC8.eds", 4, nullptr);
    QVERIFY(device != nullptr);
    CDeviceModulesDlg dlg(device);
    // The title joins node id 4 and the device name.
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Device modules for 4 TARN MBC8"));
    QCOMPARE(dlg.AvailableList()->topLevelItemCount(), 3);
    // Add stays hidden until an available module is selected.
    QVERIFY(!dlg.AddButton()->isVisibleTo(&dlg));
    dlg.AvailableList()->topLevelItem(0)->setSelected(true);
    QVERIFY(dlg.AddButton()->isVisibleTo(&dlg));
    QVERIFY(!dlg.DescriptionEdit()->toPlainText().isEmpty());
    dlg.OnAdd();
    // Adding the same selection twice gives two linked rows, so duplicates are accepted.
    dlg.OnAdd();
    QCOMPARE(dlg.LinkedList()->topLevelItemCount(), 2);
    QVERIFY(!dlg.RemoveButton()->isVisibleTo(&dlg));
    dlg.LinkedList()->topLevelItem(1)->setSelected(true);
    QVERIFY(dlg.RemoveButton()->isVisibleTo(&dlg));
    QVERIFY(dlg.ConfigureButton()->isVisibleTo(&dlg));
    // With two linked rows selected, Configure hides while Remove stays visible.
    dlg.LinkedList()->topLevelItem(0)->setSelected(true);  // two selected: no Configure
    QVERIFY(!dlg.ConfigureButton()->isVisibleTo(&dlg));
    dlg.show();
    dlg.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/screenshot_device_modules_dialog.png"));
}

void DeviceModulesDlgTest::linkingAndOkApply()
{
    CCanOpen3Model model;
    CCanDevice* device = samplenet::AddDevice(model, "TARN_MBC8.eds", 4, nullptr);
    SetModalRunner([](QDialog& dlg) -> int {
        auto& modules = static_cast<CDeviceModulesDlg&>(dlg);
        modules.AvailableList()->topLevelItem(1)->setSelected(true);
        // The runner replaces the modal loop, and the double-click stands in for pressing Add on
        // the second available row.
        emit modules.AvailableList()->itemDoubleClicked(modules.AvailableList()->topLevelItem(1), 0);
        modules.accept();
        return dlg.result();
    });
    QVERIFY(RunDeviceModulesDialog(*device, model));
    QCOMPARE(device->GetModuleParams().size(), size_t(1));
    // The second available row is module number 2.
    QCOMPARE(device->GetModuleParams().front().first, DWORD(2));
    QVERIFY(device->FindNode(0x6200, 1) != nullptr);
}

void DeviceModulesDlgTest::cancelAfterUnlinkKeepsTheDevice()
{
    CCanOpen3Model model;
    CCanDevice* device = samplenet::AddDevice(model, "TARN_MBC8.eds", 4, nullptr);
    LinkAndApply(*device, {1});
    SetModalRunner([](QDialog& dlg) -> int {
        auto& modules = static_cast<CDeviceModulesDlg&>(dlg);
        modules.LinkedList()->topLevelItem(0)->setSelected(true);
        modules.OnRemove();
        // Returns Rejected only if the removal emptied the list, so -1 shows up as a failed
        // removal.
        return modules.LinkedList()->topLevelItemCount() == 0 ? QDialog::Rejected : -1;
    });
    QVERIFY(!RunDeviceModulesDialog(*device, model));
    // The dialog's removal is dropped on Cancel: the device keeps module 1 and its object 0x6000
    // sub 1.
    QCOMPARE(device->GetModuleParams().size(), size_t(1));
    QVERIFY(device->FindNode(0x6000, 1) != nullptr);
}

void DeviceModulesDlgTest::linkedModuleIsNotUnlinked()
{
    CCanOpen3Model model;
    CCanDevice* device = samplenet::AddDevice(model, "TARN_MBC8.eds", 4, nullptr);
    LinkAndApply(*device, {1});
    // Mapping the module object into the PDO and setting 0x1800 sub 1 makes the module count as
    // linked, which the '+' in column 1 shows.
    QVERIFY(device->FindPdo(0x1800, 1)->AddMapping(MakeObjDictKey(0x6000, 1)));
    device->FindNode(0x1800, 1)->SetValue("0x184");
    ScriptedMessageBox boxes;
    CDeviceModulesDlg dlg(device);
    QCOMPARE(dlg.LinkedList()->topLevelItem(0)->text(1), QStringLiteral("+"));
    dlg.LinkedList()->topLevelItem(0)->setSelected(true);
    dlg.OnRemove();
    QCOMPARE(boxes.shown.size(), size_t(1));
    QCOMPARE(boxes.shown[0].text, std::string("Can not remove linked module.\n Disconnect PDO first"));
    // The refusal leaves the row in the list.
    QCOMPARE(dlg.LinkedList()->topLevelItemCount(), 1);
}

void DeviceModulesDlgTest::configureThenCancelReportsTheApply()
{
    CCanOpen3Model model;
    CCanDevice* device = samplenet::AddDevice(model, "TARN_MBC8.eds", 4, nullptr);
    FixedLibrary library;
    SetModuleLibrary(&library);
    SetModalRunner([](QDialog& dlg) -> int {
        auto& modules = static_cast<CDeviceModulesDlg&>(dlg);
        modules.AvailableList()->topLevelItem(0)->setSelected(true);
        modules.OnAdd();
        modules.LinkedList()->topLevelItem(0)->setSelected(true);
        modules.OnConfigure();
        modules.reject();
        return dlg.result();
    });
    // Although the dialog ends with reject, the opener returns true because Configure already
    // applied the module.
    QVERIFY(RunDeviceModulesDialog(*device, model));
    // Configure on the freshly linked row passes that module's name to the library.
    QCOMPARE(library.opened, std::vector<std::string>{"DI8 24V DC"});
    std::list<CObjDictNode*> nodes;
    // The parameter nodes of module 1 hold the 5 taken from FixedLibrary's data.
    device->CollectModulePrmNodes(0x00001, nodes);
    QCOMPARE(nodes.size(), size_t(1));
    QCOMPARE(ParseNumber(nodes.front()->GetValue()), DWORD(5));
}

QTEST_MAIN(DeviceModulesDlgTest)
#include "DeviceModulesDlgTest.moc"
