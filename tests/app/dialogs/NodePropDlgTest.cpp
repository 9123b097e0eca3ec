// The node properties dialog with the modal repository browser, on the
// sample EDS library: the id list, browsing, the facts shown, OK and a failed
// import. Dialogs are reached through the scripted modal runner.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>
#include <fstream>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "DeviceTypeDlg.h"
#include "DiagramTestSupport.h"
#include "EdsRepository.h"
#include "NodeDialogs.h"
#include "ProjectFile.h"
#include "DisplayText.h"
#include "EdsBrowser.h"
#include "LogCapture.h"
#include "NodePropDlg.h"
#include "RecordingAppEvents.h"
#include "SampleNetwork.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"

namespace {

const QString kSamples = QStringLiteral(DORVANE_SOURCE_DIR "/CanOpen/EDS");

QTreeWidgetItem* VendorItem(QTreeWidget* tree, const QString& vendor)
{
    QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int i = 0; root != nullptr && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == vendor) return root->child(i);
    return nullptr;
}

// Picks the row of file in the browser's vendor of that file.
bool PickFile(CDeviceTypeDlg& browser, const QString& file)
{
    // Only the first top-level item is treated as the root, and its children are the vendors; with
    // no root the loop does not run and the function returns false.
    QTreeWidgetItem* root = browser.VendorTree()->topLevelItem(0);
    for (int v = 0; root != nullptr && v < root->childCount(); ++v) {
        // The device list holds only the current vendor's files, so each vendor is made current
        // before its rows are searched.
        browser.VendorTree()->setCurrentItem(root->child(v));
        for (int r = 0; r < browser.DeviceList()->topLevelItemCount(); ++r) {
            if (browser.DeviceList()->topLevelItem(r)->text(0) == file) {
                // Making the row current is what enables the browser's OK, as
                // browserEnablesOkOnlyForARowAndRootListsNothing checks.
                browser.DeviceList()->setCurrentItem(browser.DeviceList()->topLevelItem(r));
                return true;
            }
        }
    }
    // No vendor lists the file; callers return Rejected so Browse acts as a cancel.
    return false;
}

}  // namespace

// Each private slot is one Qt Test case, run between init and cleanup.
class NodePropDlgTest : public QObject {
    Q_OBJECT
private slots:
    // Creates fresh temporary settings for every case, then stores kSamples as the repository
    // folder under the "TARN"/"Dorvane" settings so each browser scans the sample library.
    void init()
    {
        m_settings = std::make_unique<TempSettings>();
        QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).setValue(StoredRepositoryFolderKey(), kSamples);
    }
    // The runner lambdas capture a finished case's locals by reference, so the runner is cleared
    // before the next case opens a dialog.
    void cleanup()
    {
        SetModalRunner(nullptr);
        m_settings.reset();
    }
    void newNodeBrowsesPlacesAndImports();
    void browseCancelKeepsOkAsTheFieldSays();
    void existingNodeShowsOnlyItsIdAndKeepsItsName();
    void diagramLabelShowsTheNameGivenInTheDialog();
    void failedImportShowsTheMessageAndDisablesOk();
    void newFileForAConnectedDeviceAsksFirst();
    void noProjectLeavesOkDisabled();
    void browserEnablesOkOnlyForARowAndRootListsNothing();
    void browserSelectRootStoresTheFolderAndRescans();
    void browserWithAStartPathUsesTheDefaultFolder();

private:
    std::unique_ptr<TempSettings> m_settings;
    LogCapture m_log;
};

// Nodes 1 and 2 are taken, so the new device's id list runs from 003 to 127, which is 125 entries.
void NodePropDlgTest::newNodeBrowsesPlacesAndImports()
{
    CCanOpen3Model model;
    samplenet::AddDevice(model, "TARN_PLC_M1.eds", 1, nullptr);
    samplenet::AddDevice(model, "TARN_DIO16.eds", 2, nullptr);
    CCanDevice device(FALSE);

    QStringList ids;
    bool okBefore = true, okAfter = false;
    QString name, comment, field, firstRow;
    // The runner gets every modal dialog in turn: the browser, opened from inside the node dialog
    // by Browse, and the node dialog itself; anything that is not a CDeviceTypeDlg is taken as the
    // node dialog.
    SetModalRunner([&](QDialog& dlg) -> int {
        if (auto* browser = qobject_cast<CDeviceTypeDlg*>(&dlg)) {
            if (!PickFile(*browser, QStringLiteral("TARN_SD200.eds"))) return QDialog::Rejected;
            browser->grab().save(QStringLiteral(DORVANE_BINARY_DIR "/screenshot_eds_browser_dialog.png"));
            browser->accept();
            // The runner's return value stands in for exec(), so the browser is accepted and its
            // own result is handed back.
            return browser->result();
        }
        auto& node = static_cast<CNodePropDlg&>(dlg);
        for (int i = 0; i < node.NodeIdList()->count(); ++i) ids << node.NodeIdList()->itemText(i);
        okBefore = node.OkButton()->isEnabled();
        // Browse runs the nested browser through this same runner; the OK state is read before and
        // after it.
        node.EdsField()->Browse();
        okAfter = node.OkButton()->isEnabled();
        name = node.NameEdit()->text();
        comment = node.CommentEdit()->toPlainText();
        field = node.EdsField()->text();
        // The first info row is joined as column 0, "=", column 1, e.g. "Product name=...".
        firstRow = node.InfoList()->topLevelItem(0)->text(0) + "=" + node.InfoList()->topLevelItem(0)->text(1);
        node.show();
        node.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/screenshot_node_dialog.png"));
        node.accept();
        return node.result();
    });
    // The third argument is true here for a device not yet in the model and false in
    // newFileForAConnectedDeviceAsksFirst for one already placed.
    QVERIFY(RunNodePropertiesDialog(device, model, true, nullptr));
    QCOMPARE(ids.size(), 125);
    QCOMPARE(ids.front(), QStringLiteral("003"));
    QVERIFY(!okBefore);
    QVERIFY(okAfter);
    // The field shows only the file name while the device keeps the full path checked below.
    QCOMPARE(field, QStringLiteral("TARN_SD200.eds"));  // the file name only
    QVERIFY(firstRow.startsWith(QStringLiteral("Product name=")));
    QVERIFY(!name.isEmpty());
    QVERIFY(!comment.contains(QStringLiteral(" \r\n")));
    // Node 3 was the first id in the list and stays selected, since the runner never changes the
    // selection.
    QCOMPARE(device.GetNodeId(), 3);
    QCOMPARE(device.GetEdsPath(), ToFilePath(kSamples + "/TARN_SD200.eds"));
    QCOMPARE(QString::fromStdString(device.GetName()), name);
}

// The browser is cancelled at once, so the field stays empty and OK stays disabled; the node
// dialog is then cancelled too, and the device gets no path.
void NodePropDlgTest::browseCancelKeepsOkAsTheFieldSays()
{
    CCanOpen3Model model;
    CCanDevice device(FALSE);
    bool ok = true;
    SetModalRunner([&](QDialog& dlg) -> int {
        if (qobject_cast<CDeviceTypeDlg*>(&dlg)) return QDialog::Rejected;
        auto& node = static_cast<CNodePropDlg&>(dlg);
        node.EdsField()->Browse();
        ok = node.OkButton()->isEnabled();
        return QDialog::Rejected;
    });
    QVERIFY(!RunNodePropertiesDialog(device, model, true, nullptr));
    QVERIFY(!ok);
    QCOMPARE(device.GetEdsPath(), std::string());
}

// The dialog is built directly, without the runner, for a device already in the model at node 5.
void NodePropDlgTest::existingNodeShowsOnlyItsIdAndKeepsItsName()
{
    CCanOpen3Model model;
    CCanDevice* device = samplenet::AddDevice(model, "TARN_DIO16.eds", 5, nullptr);
    QVERIFY(device != nullptr);
    device->SetName("Press 5");
    CNodePropDlg dlg(device, &model, nullptr);
    // An existing device offers only its own id, padded to three digits.
    QCOMPARE(dlg.NodeIdList()->count(), 1);
    QCOMPARE(dlg.NodeIdList()->currentText(), QStringLiteral("005"));
    QCOMPARE(dlg.NameEdit()->text(), QStringLiteral("Press 5"));
    QVERIFY(dlg.OkButton()->isEnabled());
    // Events are recorded only from OK onward; keeping the same EDS file raises none.
    RecordingAppEvents events;
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(!dlg.EdsReplaced());
    QCOMPARE(device->GetName(), std::string("Press 5"));
    QVERIFY(events.events.empty());
}

namespace {
// The name label is the child DiagramLabel anchored at CP_BOTTOM_CENTER; the first match is
// returned, and "(no label)" gives a readable mismatch in QCOMPARE.
std::string NameLabel(const CCanDevice& device)
{
    for (const auto& child : device.Children())
        if (auto* label = dynamic_cast<const DiagramLabel*>(child.get()); label && label->GetControlPoint() == CP_BOTTOM_CENTER)
            return label->GetText();
    return "(no label)";
}
}  // namespace

// The name typed into the dialog is what the diagram shows under the symbol:
// after placing a device from the device browser, after "&Device info..."
// and after the project is read back.
void NodePropDlgTest::diagramLabelShowsTheNameGivenInTheDialog()
{
    RecordingAppEvents events;
    ScriptedMessageBox boxes;
    // ScriptedDiagramDialogs is declared before the opener is replaced, so its destructor restores
    // the openers when the case ends.
    ScriptedDiagramDialogs scripted;  // restores the openers afterwards
    // The diagram's node-properties opener is set to the real dialog function, so the modal runner
    // below receives a CNodePropDlg.
    GetDiagramDialogs().nodeProperties = RunNodePropertiesDialog;
    CCanOpen3Model model;
    RecordingDiagramHost host(events);
    CCanOpen3Controller ctl(&model);
    ctl.SetHost(&host);
    ctl.GetTransform().clientWidth = 1600;
    ctl.GetTransform().clientHeight = 1200;
    QCOMPARE(ctl.CreateDefaultGroup(), 1);

    QString typed;
    // typed is read by reference each time the dialog opens, so setting it before each step
    // chooses the name that step enters.
    SetModalRunner([&](QDialog& dlg) -> int {
        auto& node = static_cast<CNodePropDlg&>(dlg);
        node.NameEdit()->setText(typed);
        node.accept();
        return node.result();
    });
    __eds_info__ record;
    // The record is read from the EDS header, as the device browser would pass it to
    // AddNodeFromDeviceFile.
    ReadEdsHeader(samplenet::EdsFile("TARN_AIO4.eds"), record);
    typed = QStringLiteral("AIO4 right");
    QCOMPARE(ctl.AddNodeFromDeviceFile(record), 1);
    QCOMPARE(model.GetDeviceCount(), 1);
    CCanDevice* device = model.GetDevices().front();
    QCOMPARE(NameLabel(*device), std::string("AIO4 right"));

    // The device is made current because OnDeviceInfo opens the dialog for the current component.
    ctl.SetCurrentComponent(device);
    typed = QStringLiteral("AIO4 left");
    ctl.OnDeviceInfo();
    QCOMPARE(device->GetName(), std::string("AIO4 left"));
    QCOMPARE(NameLabel(*device), std::string("AIO4 left"));

    CCanOpen3Model back;
    // The model is stored in memory under a project path and read back into a fresh model, so the
    // label must come from the stored name.
    CArchive ar(CArchive::load, ProjectFile::Store(model, "/projects/line.dvx"), "/projects/line.dvx");
    ProjectFile::Read(ar, back);
    QCOMPARE(back.GetDeviceCount(), 1);
    QCOMPARE(NameLabel(*back.GetDevices().front()), std::string("AIO4 left"));
    ctl.SetHost(nullptr);
}

void NodePropDlgTest::failedImportShowsTheMessageAndDisablesOk()
{
    // The process id in the name keeps concurrent runs from sharing the file in the temp folder.
    const QString bad = QDir(QDir::tempPath()).filePath(QStringLiteral("dorvane_nodedlg_%1.eds").arg(QCoreApplication::applicationPid()));
    {
        std::ofstream out(ToFilePath(bad), std::ios::binary);
        out << "[DeviceInfo]\nVendorName=Broken\n";
    }
    CCanOpen3Model model;
    CCanDevice device(FALSE);
    __eds_info__ record;
    record.edsPath = ToFilePath(bad);
    record.productName = "Broken";
    ScriptedMessageBox boxes;
    // With a record given, OK is enabled from the start, and the import happens only when OK is
    // pressed.
    CNodePropDlg dlg(&device, &model, &record);
    QVERIFY(dlg.OkButton()->isEnabled());
    dlg.accept();
    // The failed import shows one OK-only message, keeps the dialog open, disables OK and leaves
    // the device without an id or path.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));  // still open
    QCOMPARE(boxes.shown.size(), size_t(1));
    QCOMPARE(boxes.shown[0].text, std::string("Unable to load EDS file.\nCheck log for details."));
    QCOMPARE(boxes.shown[0].style, MB_OK);
    QVERIFY(!dlg.OkButton()->isEnabled());
    QCOMPARE(device.GetNodeId(), 0);
    QVERIFY(device.GetEdsPath().empty());
    QFile::remove(bad);
}

// "&Device info..." of a connected device, another EDS file chosen: No keeps
// the dialog open and the device with its connection as it was; Yes
// re-imports, disconnects and announces the device.
void NodePropDlgTest::newFileForAConnectedDeviceAsksFirst()
{
    // Producer at node 2 and consumer at node 3 have their first PDOs joined with COB-ID 0x182;
    // both relink so the consumer's 0x1400 sub 0 reports connected.
    CCanOpen3Model model;
    CCanDevice* producer = samplenet::AddDevice(model, "TARN_DIO16.eds", 2, nullptr);
    CCanDevice* consumer = samplenet::AddDevice(model, "TARN_SD200.eds", 3, nullptr);
    QVERIFY(producer != nullptr && consumer != nullptr);
    samplenet::ConnectFirstPdos(*producer, *consumer, 0x182);
    producer->RelinkPdoPartners();
    consumer->RelinkPdoPartners();
    const std::string oldPath = producer->GetEdsPath();
    QVERIFY(consumer->FindPdo(0x1400, 0)->IsConnected());

    // The boxes answer in order: No to the first question, Yes to the second.
    ScriptedMessageBox boxes{IDNO, IDYES};
    RecordingAppEvents events;
    ScriptedFileDialogs files;
    // The answer is the sample folder, taken by the browser's select-root button.
    files.Answer(kSamples);
    bool openAfterNo = false, okAfterNo = false, keptAfterNo = false;
    SetModalRunner([&](QDialog& dlg) -> int {
        if (auto* browser = qobject_cast<CDeviceTypeDlg*>(&dlg)) {
            // An existing device's browser starts in the program's folder;
            // the user picks the sample folder as root.
            browser->SelectRootButton()->click();
            if (!PickFile(*browser, QStringLiteral("TARN_AIO4.eds"))) return QDialog::Rejected;
            browser->accept();
            return browser->result();
        }
        auto& node = static_cast<CNodePropDlg&>(dlg);
        node.EdsField()->Browse();
        // The first OK meets the No answer; the state is captured while the dialog is still open,
        // and the second OK meets Yes.
        node.accept();
        openAfterNo = node.result() != QDialog::Accepted;
        okAfterNo = node.OkButton()->isEnabled();
        keptAfterNo = producer->GetEdsPath() == oldPath && consumer->FindPdo(0x1400, 0)->IsConnected() &&
                      events.events.empty();
        node.accept();
        return node.result();
    });
    QVERIFY(RunNodePropertiesDialog(*producer, model, false, nullptr));
    // The same question is shown on each of the two OK presses.
    QCOMPARE(boxes.shown.size(), size_t(2));
    QCOMPARE(boxes.shown[0].text, std::string("You attempt to change the EDS file of connected device\n TARN DIO16.\n "
                                              "Are you sure to disconnect this device and load the new file?"));
    QVERIFY(openAfterNo);
    QVERIFY(okAfterNo);
    QVERIFY(keptAfterNo);
    QCOMPARE(producer->GetEdsPath(), ToFilePath(kSamples + "/TARN_AIO4.eds"));
    QVERIFY(!consumer->FindPdo(0x1400, 0)->IsConnected());
    bool removed = false, added = false;
    // added is set only once a removal has been seen, so the check needs WM_DEVICE_REMOVED before
    // WM_DEVICE_ADDED.
    for (const auto& event : events.events) {
        removed = removed || event.IsMessage(WM_DEVICE_REMOVED);
        added = added || (removed && event.IsMessage(WM_DEVICE_ADDED));
    }
    QVERIFY(removed && added);
}

// Without a model the dialog lists no ids, so OK stays disabled even with a valid record.
void NodePropDlgTest::noProjectLeavesOkDisabled()
{
    CCanDevice device(FALSE);
    __eds_info__ record;
    record.edsPath = ToFilePath(kSamples + "/TARN_DIO16.eds");
    CNodePropDlg dlg(&device, nullptr, &record);
    QCOMPARE(dlg.NodeIdList()->count(), 0);
    QVERIFY(!dlg.OkButton()->isEnabled());
}

void NodePropDlgTest::browserEnablesOkOnlyForARowAndRootListsNothing()
{
    // An empty start path and no parent; init's stored folder fills the vendor tree.
    CDeviceTypeDlg browser(std::string(), nullptr);
    QVERIFY(!browser.OkButton()->isEnabled());
    QTreeWidgetItem* root = browser.VendorTree()->topLevelItem(0);
    QVERIFY(root != nullptr);
    QVERIFY(root->childCount() > 0);
    QVERIFY(browser.VendorTree()->currentItem() == nullptr);  // nothing preselected here
    browser.VendorTree()->setCurrentItem(root->child(0));
    QVERIFY(browser.DeviceList()->topLevelItemCount() > 0);
    QVERIFY(!browser.OkButton()->isEnabled());
    browser.accept();  // no row: stays open
    QCOMPARE(browser.result(), int(QDialog::Rejected));
    browser.DeviceList()->setCurrentItem(browser.DeviceList()->topLevelItem(0));
    QVERIFY(browser.OkButton()->isEnabled());
    // Selecting the root itself empties the row list and disables OK again.
    browser.VendorTree()->setCurrentItem(root);
    QCOMPARE(browser.DeviceList()->topLevelItemCount(), 0);
    QVERIFY(!browser.OkButton()->isEnabled());

    // A double click on a row chooses it.
    browser.VendorTree()->setCurrentItem(root->child(0));
    QTreeWidgetItem* row = browser.DeviceList()->topLevelItem(0);
    browser.DeviceList()->setCurrentItem(row);
    // The signal is emitted directly; a double-clicked row accepts the browser, and its result
    // carries the row's path.
    emit browser.DeviceList()->itemDoubleClicked(row, 0);
    QCOMPARE(browser.result(), int(QDialog::Accepted));
    QVERIFY(!browser.GetResult().edsPath.empty());
}

// The one file uses an upper-case ".EDS" extension and CRLF lines, and the browser still lists its
// vendor as the only one.
void NodePropDlgTest::browserSelectRootStoresTheFolderAndRescans()
{
    QTemporaryDir dir;
    {
        std::ofstream out(ToFilePath(dir.filePath(QStringLiteral("one.EDS"))), std::ios::binary);
        out << "[DeviceInfo]\r\nVendorName=Other vendor\r\nProductName=One\r\n";
    }
    ScriptedFileDialogs files;
    files.Answer(dir.path());
    CDeviceTypeDlg browser(std::string(), nullptr);
    // The click asks one folder dialog, captioned "EDS files", stores the answer under the same
    // key init writes, and rescans the tree.
    browser.SelectRootButton()->click();
    QCOMPARE(files.asked.size(), size_t(1));
    QCOMPARE(files.asked[0].caption, QStringLiteral("EDS files"));
    QCOMPARE(QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).value(StoredRepositoryFolderKey()).toString(),
             dir.path());
    QTreeWidgetItem* root = browser.VendorTree()->topLevelItem(0);
    QCOMPARE(root->childCount(), 1);
    QVERIFY(VendorItem(browser.VendorTree(), QStringLiteral("Other vendor")) != nullptr);
}

void NodePropDlgTest::browserWithAStartPathUsesTheDefaultFolder()
{
    // A browser given a start path scans the program's own "EDS/" folder, not the stored
    // repository folder.
    CDeviceTypeDlg browser("/somewhere/device.eds", nullptr);
    QCOMPARE(QString::fromStdString(browser.Browser()->GetFolder()),
             QCoreApplication::applicationDirPath() + QStringLiteral("/EDS/"));
}

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(NodePropDlgTest)
#include "NodePropDlgTest.moc"
