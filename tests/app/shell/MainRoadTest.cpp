// The main road of the program as its user walks it: a new project with its
// default group, a PLC master placed from the Device browser, two slaves
// through New Node, a PDO connected in the Connections tab and the PDO page,
// saved, closed, opened again and exported. A screenshot of the final window
// goes into the build folder.
#include <QCheckBox>
#include <QDir>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "CanGroup.h"
#include "CanOpen3Controller.h"
#include "CanOpen3View.h"
#include "CanOpen3Viewport.h"
#include "CanOpen4App.h"
#include "CanOpen4Doc.h"
#include "CanPdo.h"
#include "ChildFrame.h"
#include "CommandIds.h"
#include "DeviceFileBrowser.h"
#include "DiagramTestSupport.h"
#include "EdsBrowser.h"
#include "GridViewEx.h"
#include "LogView.h"
#include "MainFrame.h"
#include "NodeProps.h"
#include "OutputControlBar.h"
#include "PdoTabRoot.h"
#include "PdoTabView.h"
#include "PdoTabTplEx.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"

using namespace cmd;

class MainRoadTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newProjectToExport();
    void reimportOfAConnectedDeviceLeavesNoStaleView();

private:
    CMainFrame* Frame() const { return m_app->GetMainFrame(); }
    static void ClickSurface(QWidget* surface, QPoint at)
    {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, surface->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(surface, &event);
        }
    }
    // The matrix crossing of a mapped object of a transmit PDO and one of a
    // receive PDO, null when the matrix has none.
    static std::pair<QSTableCell*, QSTableCell*> Crossing(CGridViewEx& matrix, int txNode, WORD txPdo, int rxNode,
                                                           WORD rxPdo)
    {
        for (QSTableCell* r : matrix.GetRowLeaves()) {
            const ConnectionEnd tx = matrix.GetCellConnectionEnd(r);
            if (tx.nodeId != txNode || tx.pdoIndex != txPdo || tx.objectKey == 0) continue;
            for (QSTableCell* c : matrix.GetColumnLeaves()) {
                const ConnectionEnd rx = matrix.GetCellConnectionEnd(c);
                if (rx.nodeId == rxNode && rx.pdoIndex == rxPdo && rx.objectKey != 0) return {r, c};
            }
        }
        return {nullptr, nullptr};
    }
    // Shows the Connections tab and clicks the crossing of node 5's first
    // transmit PDO and node 6's first receive PDO, scrolled into view first:
    // the PDO page opens that pair. Returns the matrix.
    static CGridViewEx* ClickFirstPdoCrossing(CChildFrame& child)
    {
        child.GetTabWindow()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        auto* matrix = dynamic_cast<CGridViewEx*>(child.GetConnectionsView());
        if (matrix == nullptr) return nullptr;
        matrix->EnsureLayoutNow();
        auto [row, column] = Crossing(*matrix, 5, 0x1800, 6, 0x1400);
        if (row == nullptr || column == nullptr) return nullptr;
        matrix->GetArea()->horizontalScrollBar()->setValue(std::max(0, column->GetRect().left - 700));
        matrix->GetArea()->verticalScrollBar()->setValue(std::max(0, row->GetRect().top - 300));
        const QPoint scroll = matrix->GetScrollPosition();
        const QPoint at((column->GetRect().left + column->GetRect().right) / 2 - scroll.x(),
                        (row->GetRect().top + row->GetRect().bottom) / 2 - scroll.y());
        QTest::mouseClick(matrix->GetArea()->viewport(), Qt::LeftButton, {}, at);
        return matrix;
    }

    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedMessageBox> m_boxes;
    std::unique_ptr<ScriptedFileDialogs> m_files;
    std::unique_ptr<ScriptedDiagramDialogs> m_dialogs;
    std::unique_ptr<CCanOpen4App> m_app;
};

void MainRoadTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane"))
        .setValue(StoredRepositoryFolderKey(), QStringLiteral(DORVANE_SOURCE_DIR "/CanOpen/EDS"));
    m_dir = std::make_unique<QTemporaryDir>();
    m_boxes = std::make_unique<ScriptedMessageBox>();
    m_files = std::make_unique<ScriptedFileDialogs>();
    m_app = std::make_unique<CCanOpen4App>();
    QVERIFY(m_app->InitInstance({"Dorvane"}));
    // After start-up, which registers the real dialogs: the node dialog
    // answers as a user picking node id and file would.
    m_dialogs = std::make_unique<ScriptedDiagramDialogs>();
    Frame()->resize(1400, 900);
    Frame()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Frame()));
}

void MainRoadTest::cleanup()
{
    m_app.reset();
    ProcessDeferredDeletes();
    m_dialogs.reset();
    m_files.reset();
    m_boxes.reset();
    m_dir.reset();
    m_settings.reset();
}

void MainRoadTest::newProjectToExport()
{
    // A new project shows its default group.
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(1));
    CCanOpen4Doc* doc = m_app->GetDocuments().at(0);
    CCanOpen3Model* model = doc->GetModel();
    QCOMPARE(model->GetChildCount(), std::size_t(1));
    auto* group = dynamic_cast<CCanGroup*>(model->GetChild(0));
    QVERIFY(group != nullptr);
    QCOMPARE(group->GetName(), std::string("TARN PLC"));

    // The PLC master by a double click in the Device browser.
    OutputControlBar* output = Frame()->GetOutputBar();
    output->GetTabWindow()->setCurrentIndex(0);
    auto* browser = output->GetTabWindow()->widget(0)->findChild<CDeviceTypeDlgO*>();
    QVERIFY(browser != nullptr);
    QTRY_VERIFY(browser->DeviceList()->topLevelItemCount() > 0);
    QTreeWidgetItem* plcRow = nullptr;
    for (int i = 0; i < browser->DeviceList()->topLevelItemCount(); ++i)
        if (browser->DeviceList()->topLevelItem(i)->text(0) == QLatin1String("TARN_PLC_M1.eds"))
            plcRow = browser->DeviceList()->topLevelItem(i);
    QVERIFY(plcRow != nullptr);
    m_dialogs->nodes.push_back({1, "TARN_PLC_M1.eds"});
    browser->DeviceList()->setCurrentItem(plcRow);
    emit browser->DeviceList()->itemDoubleClicked(plcRow, 0);
    QVERIFY(model->FindDevice(1) != nullptr);
    QCOMPARE(m_dialogs->lastFile, samplenet::EdsFile("TARN_PLC_M1.eds"));
    QCOMPARE(model->GetMasterDevice(), model->FindDevice(1));
    QVERIFY(doc->IsModified());

    // Two slaves by New Node and a click into the Layout tab.
    auto* view = dynamic_cast<CCanOpen3View*>(doc->GetFrame()->GetLayoutView());
    QVERIFY(view != nullptr);
    QWidget* surface = view->GetViewport()->viewport();
    int x = 500;
    for (int node : {5, 6}) {
        m_dialogs->nodes.push_back({node, "TARN_DIO16.eds"});
        QVERIFY(Frame()->ExecuteCommand(ID_NEW_NODE));
        ClickSurface(surface, {x, 420});
        x += 200;
        QVERIFY(model->FindDevice(node) != nullptr);
        QCOMPARE(model->FindDevice(node)->GetGroupId(), group->GetId());
    }
    QCOMPARE(model->GetDeviceCount(), 3);

    // The first transmit PDO of node 5 to the first receive PDO of node 6:
    // a click on their crossing opens the pair on the PDO page, whose
    // Connected box connects them and marks the project modified.
    doc->SetModifiedFlag(false);
    CChildFrame* child = doc->GetFrame();
    QVERIFY(child->IsConnectionsTabEnabled());
    QVERIFY(ClickFirstPdoCrossing(*child) != nullptr);
    PdoTabView* editor = output->GetPdoView();
    QTest::mouseClick(editor->GetRoot()->ConnectedBox(), Qt::LeftButton);
    CCanPdo* txPdo = model->FindDevice(5)->FindPdo(0x1800, 1);
    CCanPdo* rxPdo = model->FindDevice(6)->FindPdo(0x1400, 0);
    QVERIFY2(txPdo->IsConnected() && rxPdo->IsConnected(), m_boxes->LastText().c_str());
    QCOMPARE(txPdo->GetCobId(), rxPdo->GetCobId());
    QVERIFY(doc->IsModified());

    // Save As, close without a question, open again: the same project.
    const QString path = m_dir->filePath("line.dvx");
    m_files->Answer(path);
    QVERIFY(Frame()->ExecuteCommand(ID_FILE_SAVE_AS));
    QVERIFY(!doc->IsModified());
    const QByteArray saved = ReadBytes(path);
    QVERIFY(!saved.isEmpty());
    QVERIFY(Frame()->ExecuteCommand(ID_FILE_CLOSE));
    ProcessDeferredDeletes();
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(0));
    QCOMPARE(m_boxes->shown.size(), std::size_t(0));
    // The PDO page no longer shows the closed project's connection.
    QCOMPARE(editor->GetRoot()->GetState().cobId, std::string("0x0"));
    QCOMPARE(editor->GetRoot()->GetState().connected, 0);
    for (PdoTabTplEx* pane : editor->GetMappingPanes()) QCOMPARE(pane->GetRecord().nodeId, 0);

    doc = m_app->OpenDocumentFile(path.toStdString());
    QVERIFY(doc != nullptr);
    model = doc->GetModel();
    QVERIFY(!doc->IsModified());
    QCOMPARE(model->GetDeviceCount(), 3);
    QVERIFY(model->FindDevice(5)->FindPdo(0x1800, 1)->IsConnected());
    QVERIFY(model->FindDevice(6)->FindPdo(0x1400, 0)->IsConnected());
    QCOMPARE(model->FindDevice(5)->FindPdo(0x1800, 1)->GetCobId(), model->FindDevice(6)->FindPdo(0x1400, 0)->GetCobId());
    const QString copy = m_dir->filePath("copy.dvx");
    m_files->Answer(copy);
    QVERIFY(Frame()->ExecuteCommand(ID_FILE_SAVE_AS));
    QCOMPARE(ReadBytes(copy), saved);

    // Export writes the listing, the configuration stream and the master's
    // PLC block next to the project, without asking.
    const std::size_t asked = m_files->asked.size();
    QVERIFY(Frame()->QueryCommand(ID_EXPORT).enabled);
    QVERIFY(Frame()->ExecuteCommand(ID_EXPORT));
    QCOMPARE(m_files->asked.size(), asked);
    for (const char* name : {"copy.asc", "copy.bin", "copy_1__ms.wld"})
        QVERIFY2(QFileInfo(m_dir->filePath(name)).size() > 0, name);

    GetLogView().Flush();
    doc->GetFrame()->GetTabWindow()->setCurrentIndex(0);
    QCoreApplication::processEvents();
    const QString folder = QStringLiteral(DORVANE_BINARY_DIR "/screenshots");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(Frame()->grab().save(folder + "/main-road.png"));
}

// A device whose PDO is connected and shown on the PDO page gets another
// EDS through Device info: the partner is left unconnected, the project is
// modified, and the matrix, the PDO page and the PDO list work on the new
// PDOs (under the sanitizers, any use of the old ones is caught).
void MainRoadTest::reimportOfAConnectedDeviceLeavesNoStaleView()
{
    {
        CCanOpen4Doc* built = m_app->GetDocuments().at(0);
        CCanOpen3Model& network = *built->GetModel();
        CCanGroup* group = dynamic_cast<CCanGroup*>(network.GetChild(0));
        QVERIFY(samplenet::AddDevice(network, "TARN_PLC_M1.eds", 1, group) != nullptr);
        QVERIFY(samplenet::AddDevice(network, "TARN_DIO16.eds", 5, group) != nullptr);
        QVERIFY(samplenet::AddDevice(network, "TARN_DIO16.eds", 6, group) != nullptr);
        samplenet::ConnectFirstPdos(*network.FindDevice(5), *network.FindDevice(6), 0x185);
        QVERIFY(built->DoSave(m_dir->filePath("cell.dvx").toStdString()));
        QVERIFY(m_app->CloseDocument(built));
        ProcessDeferredDeletes();
    }
    CCanOpen4Doc* doc = m_app->OpenDocumentFile(m_dir->filePath("cell.dvx").toStdString());
    QVERIFY(doc != nullptr);
    CCanOpen3Model* model = doc->GetModel();
    QVERIFY(model->FindDevice(6)->FindPdo(0x1400, 0)->IsConnected());

    // The pair on the PDO page, from the matrix.
    CChildFrame* child = doc->GetFrame();
    CGridViewEx* matrix = ClickFirstPdoCrossing(*child);
    QVERIFY(matrix != nullptr);
    PdoTabView* editor = Frame()->GetOutputBar()->GetPdoView();
    QCOMPARE(editor->GetMappingPanes().at(0)->GetRecord().nodeId, 5);
    QVERIFY(editor->GetRoot()->ConnectedBox()->isChecked());

    // Device info on node 5, as the node dialog commits another file.
    child->GetTabWindow()->setCurrentIndex(0);
    QCoreApplication::processEvents();
    auto* view = dynamic_cast<CCanOpen3View*>(child->GetLayoutView());
    QVERIFY(view != nullptr);
    const DiagramPoint centre =
        view->GetController()->GetTransform().DiagramToWindow(model->FindDevice(5)->GetBounds().Center());
    ClickSurface(view->GetViewport()->viewport(), {centre.x, centre.y});
    GetDiagramDialogs().nodeProperties = [](CCanDevice& device, CCanOpen3Model&, bool, const __eds_info__*) {
        NodePropsValues values;
        values.idText = "5";
        values.edsPath = samplenet::EdsFile("TARN_AIO4.eds");
        if (CommitNodeProperties(device, values).result != NodeCommitResult::Ok) return false;
        AnnounceDeviceReplaced(device);
        return true;
    };
    doc->SetModifiedFlag(false);
    QVERIFY(Frame()->QueryCommand(ID_DEVICE_INFO).enabled);
    QVERIFY(Frame()->ExecuteCommand(ID_DEVICE_INFO));
    QCOMPARE(model->FindDevice(5)->GetEdsPath(), samplenet::EdsFile("TARN_AIO4.eds"));
    QVERIFY(!model->FindDevice(6)->FindPdo(0x1400, 0)->IsConnected());
    QVERIFY(doc->IsModified());

    // Every view works on the new dictionary.
    child->GetTabWindow()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    matrix->EnsureLayoutNow();
    QVERIFY(Crossing(*matrix, 5, 0x1800, 6, 0x1400).first != nullptr);
    for (PdoTabTplEx* pane : editor->GetMappingPanes()) {
        CCanPdo* shown = pane->GetSelectedPdo();
        if (shown == nullptr) continue;
        CCanDevice* owner = model->FindDevice(pane->GetRecord().nodeId);
        QVERIFY(owner != nullptr);
        bool current = false;
        for (const auto& [key, pdo] : owner->GetPdoMap()) current = current || pdo.get() == shown;
        QVERIFY2(current, "the PDO page shows a PDO the device no longer has");
    }
    QVERIFY(!editor->GetRoot()->ConnectedBox()->isChecked());
    Frame()->grab();
}

QTEST_MAIN(MainRoadTest)
#include "MainRoadTest.moc"
