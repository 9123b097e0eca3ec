// The three trees of the "Project Workspace" pane in the running program:
// devices and connections of the active project reaching the PDO list, the
// Connected PDO tree and the EDS View through the model's messages and the
// notifications; the disconnect question on a click; stale items after an EDS
// re-import; screenshots of each tree with a network from the sample library.
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include "CanOpen4Doc.h"
#include "DisplayText.h"
#include "ProjectFile.h"
#include "ClassView.h"
#include "FileView.h"
#include "LogView.h"
#include "MainFrame.h"
#include "PdoConnectRequest.h"
#include "ProjectWorkspaceWnd.h"
#include "QSNotifyMngr.h"
#include "ResourceView.h"
#include "SampleNetwork.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"

using namespace samplenet;

namespace {

// Records the notifications it is subscribed to.
class NotifyRecorder : public QSINotifyTarget {
public:
    int OnNotify(int id, CObject* object) override
    {
        seen.push_back({id, object});
        return 0;
    }
    std::vector<std::pair<int, CObject*>> seen;
};

QStringList TopTexts(const QTreeWidget* tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(0);
    return texts;
}

QStringList ChildTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; item != nullptr && i < item->childCount(); ++i) texts << item->child(i)->text(0);
    return texts;
}

QTreeWidgetItem* FindItem(QTreeWidgetItem* parent, const QString& text)
{
    for (int i = 0; parent != nullptr && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text) return parent->child(i);
    return nullptr;
}

QTreeWidgetItem* FindTop(QTreeWidget* tree, const QString& text)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == text) return tree->topLevelItem(i);
    return nullptr;
}

int CountItems(QTreeWidgetItem* item)
{
    int count = 1;
    for (int i = 0; i < item->childCount(); ++i) count += CountItems(item->child(i));
    return count;
}

void ClickAt(ProjectPaneBase* tree, const QPoint& at)
{
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace

class WorkspacePanesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pdoListListsDevicesByNodeId();
    void pdoListFollowsConnections();
    void badMessagesChangeNothing();
    void clickOnBoxDisconnectsAfterQuestion();
    void staleItemAfterReimportAsksNothing();
    void connectedPdoGroupsByCobId();
    void connectedPdoClickRemovesWholeConnection();
    void refusedConnectionKeepsLiveNode();
    void disconnectRefreshesTheDevicesOtherLines();
    void clickDisconnectRefreshesTheDevicesOtherLines();
    void deletedDeviceLeavesConnectedPdo();
    void edsViewShowsDeviceDictionary();
    void edsViewMouseSelectionAnnouncesDevice();
    void edsViewForgetsDeletedAndClosedDevices();
    void openedProjectFillsPanes();
    void destroyedPaneIsNotNotified();

private:
    CMainFrame* Frame() const { return m_app->GetMainFrame(); }
    ResourceView* Eds() const { return qobject_cast<ResourceView*>(Frame()->GetWorkspaceBar()->GetPane(0)); }
    FileView* List() const { return qobject_cast<FileView*>(Frame()->GetWorkspaceBar()->GetPane(1)); }
    ClassView* Connections() const { return qobject_cast<ClassView*>(Frame()->GetWorkspaceBar()->GetPane(2)); }
    CCanOpen3Model& Model() const { return *m_doc->GetModel(); }
    // Node 1 PLC, nodes 5 and 12 DIO16, node 20 AIO4, node 30 SD200.
    void BuildNetwork();
    // The network and node 6 (DIO16), with two connections as a saved
    // project holds them (5 to 12 on 0x182, 6 to 30 on 0x181), announced as
    // on activation.
    void BuildTwoSavedConnections();
    // Connects node 5's first transmit PDO with the first receive PDOs of
    // the given nodes through the model.
    DWORD Connect(std::initializer_list<int> consumers);
    // The network with node 5 transmitting to node 12 (outgoing) and
    // receiving from node 1 (incoming); node 5's first transmit mapping then
    // changes without a message.
    void BuildTwoConnectionsOfNode5(DWORD& outgoing, DWORD& incoming);
    // The line of the transmitting PDO under the connection of cobId.
    QTreeWidgetItem* TransmitLine(DWORD cobId) const;
    void Screenshot(ProjectPaneBase* pane, const QString& name);
    void ShowWorkspace(int tab);

    // Outlives the application, whose notification manager calls it.
    NotifyRecorder m_recorder;
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<ScriptedMessageBox> m_boxes;
    std::unique_ptr<CCanOpen4App> m_app;
    CCanOpen4Doc* m_doc = nullptr;
};

void WorkspacePanesTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    m_boxes = std::make_unique<ScriptedMessageBox>();
    SetLogSettings(0, "", "");
    m_app = std::make_unique<CCanOpen4App>();
    QVERIFY(m_app->InitInstance({"Dorvane"}));
    m_doc = m_app->OnFileNew();
    QVERIFY(m_doc != nullptr);
    QCOMPARE(CCanOpen4Doc::GetActiveDoc(), m_doc);
    QVERIFY(Eds() != nullptr && List() != nullptr && Connections() != nullptr);
    m_recorder.seen.clear();
}

void WorkspacePanesTest::cleanup()
{
    m_app.reset();
    ProcessDeferredDeletes();
    SetLogSettings(0, "", "");
    m_boxes.reset();
    m_settings.reset();
}

void WorkspacePanesTest::BuildNetwork()
{
    CCanGroup* line = AddGroup(Model(), "Line 1", {100, 100});
    QVERIFY(AddDevice(Model(), "TARN_PLC_M1.eds", 1, line) != nullptr);
    QVERIFY(AddDevice(Model(), "TARN_DIO16.eds", 5, line) != nullptr);
    QVERIFY(AddDevice(Model(), "TARN_DIO16.eds", 12, line) != nullptr);
    QVERIFY(AddDevice(Model(), "TARN_AIO4.eds", 20, line) != nullptr);
    QVERIFY(AddDevice(Model(), "TARN_SD200.eds", 30, nullptr) != nullptr);
    GetLogView().Flush();
}

DWORD WorkspacePanesTest::Connect(std::initializer_list<int> consumers)
{
    PdoConnectRequest request;
    request.transmissionType = 255;
    request.pdos.push_back(Model().FindDevice(5)->FindPdo(0x1800, 1));
    for (int node : consumers) request.pdos.push_back(Model().FindDevice(node)->FindPdo(0x1400, 0));
    for (CCanPdo* pdo : request.pdos) pdo->Backup();
    if (!Model().ConnectPdos(request, 0)) {
        qWarning("connection refused: %s", m_boxes->LastText().c_str());
        return 0;
    }
    return request.cobId;
}

void WorkspacePanesTest::ShowWorkspace(int tab)
{
    Frame()->resize(1400, 900);
    Frame()->show();
    Frame()->GetWorkspaceBar()->GetTabWindow()->setCurrentIndex(tab);
    QVERIFY(QTest::qWaitForWindowExposed(Frame()));
}

void WorkspacePanesTest::Screenshot(ProjectPaneBase* pane, const QString& name)
{
    QCoreApplication::processEvents();
    pane->grab().save(QStringLiteral(DORVANE_BINARY_DIR "/screenshot-%1.png").arg(name));
}

void WorkspacePanesTest::pdoListListsDevicesByNodeId()
{
    for (int node : {10, 2, 7}) QVERIFY(AddDevice(Model(), kSlaveFiles[node % 5], node, nullptr) != nullptr);
    QCOMPARE(TopTexts(List()), QStringList({"2-TARN SD200", "7-TARN SD200", "10-TARN DIO16"}));
    QTreeWidgetItem* seven = List()->topLevelItem(1);
    QVERIFY(!seven->isExpanded());
    QCOMPARE(seven->child(0)->text(0), QString("Unconnected PDO"));
    QCOMPARE(seven->child(0)->childCount(), static_cast<int>(Model().FindDevice(7)->GetPdoCount()));
    QTreeWidgetItem* first = seven->child(0)->child(0);
    QCOMPARE(first->text(0), QString("0x1400 0x80000207"));
    QCOMPARE(ProjectPaneBase::StateOf(first), 0);
    QVERIFY(first->child(0)->text(0).startsWith("TType="));

    // Removing a device takes its whole subtree; the other devices stay.
    CCanDevice* seventh = Model().FindDevice(7);
    auto removed = Model().RemoveChild(seventh);
    QVERIFY(removed != nullptr);
    QCOMPARE(TopTexts(List()), QStringList({"2-TARN SD200", "10-TARN DIO16"}));

    // A label can be edited in place, but keeps its text.
    QTreeWidgetItem* two = List()->topLevelItem(0);
    ShowWorkspace(1);
    List()->setCurrentItem(two);
    List()->editItem(two);
    auto* editor = List()->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    editor->setText("renamed");
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(two->text(0), QString("2-TARN SD200"));

    // The same device announced twice is listed once.
    List()->OnAppMessage(WM_DEVICE_ADDED, 0, reinterpret_cast<std::intptr_t>(Model().FindDevice(2)));
    QCOMPARE(List()->topLevelItemCount(), 2);
}

void WorkspacePanesTest::pdoListFollowsConnections()
{
    BuildNetwork();
    const DWORD cobId = Connect({12});
    QVERIFY(cobId != 0);
    const QString cob = QString::number(cobId, 16);
    QTreeWidgetItem* five = FindTop(List(), "5-TARN DIO16");
    QTreeWidgetItem* twelve = FindTop(List(), "12-TARN DIO16");
    QVERIFY(five != nullptr && twelve != nullptr);
    // Connected PDOs stand directly under their device, checked, without
    // bit 31; the folder stays first.
    QCOMPARE(five->child(0)->text(0), QString("Unconnected PDO"));
    QTreeWidgetItem* tx = FindItem(five, "0x1800 0x" + cob);
    QVERIFY(tx != nullptr);
    QCOMPARE(ProjectPaneBase::StateOf(tx), kCheckedState);
    QVERIFY(FindItem(twelve, "0x1400 0x" + cob) != nullptr);
    QCOMPARE(FindItem(five->child(0), "0x1800 0x8000" + cob), nullptr);
    const int before = CountItems(five);

    // Disconnecting sends several messages per PDO; each PDO moves back
    // once, under the folder, in key order.
    Model().DisconnectPdo(Model().FindDevice(5)->FindPdo(0x1800, 1));
    QCOMPARE(CountItems(five), before);
    QCOMPARE(FindItem(five, "0x1800 0x" + cob), nullptr);
    QTreeWidgetItem* back = FindItem(five->child(0), "0x1800 0x80000" + cob);
    QVERIFY(back != nullptr);
    QCOMPARE(ProjectPaneBase::StateOf(back), 0);
    QVERIFY(FindItem(twelve->child(0), "0x1400 0x80000" + cob) != nullptr);
    std::vector<DWORD> keys;
    for (int i = 0; i < five->child(0)->childCount(); ++i) keys.push_back(ProjectPaneBase::KeyOf(five->child(0)->child(i)));
    QVERIFY(std::is_sorted(keys.begin(), keys.end()));
    QCOMPARE(five->childCount(), 1);
}

void WorkspacePanesTest::badMessagesChangeNothing()
{
    BuildNetwork();
    QVERIFY(Connect({12}) != 0);
    const QStringList before = TopTexts(List());
    const int connections = Connections()->topLevelItemCount();
    for (ProjectPaneBase* pane : {static_cast<ProjectPaneBase*>(List()), static_cast<ProjectPaneBase*>(Connections()),
                                  static_cast<ProjectPaneBase*>(Eds())}) {
        const std::intptr_t junk = 0x1234;
        const std::intptr_t add = pane->OnAppMessage(WM_DEVICE_ADDED, 0, junk);
        const std::intptr_t remove = pane->OnAppMessage(WM_DEVICE_REMOVED, 0, junk);
        if (pane == List()) {
            QCOMPARE(add, std::intptr_t(-1));
            QCOMPARE(remove, std::intptr_t(-1));
        }
        QCOMPARE(pane->OnAppMessage(WM_PDO_CONNECTION_CHANGED, 1, 77), std::intptr_t(0));
        QCOMPARE(pane->OnAppMessage(WM_PDO_CONNECTION_CHANGED, 0, 77), std::intptr_t(0));
        QCOMPARE(pane->OnAppMessage(WM_SHOW_DEVICE, 1, junk), std::intptr_t(0));
    }
    QCOMPARE(TopTexts(List()), before);
    QCOMPARE(Connections()->topLevelItemCount(), connections);
    // A device of a project that is not the active one is not listed.
    CCanOpen3Model elsewhere;
    CCanDevice* foreign = AddDevice(elsewhere, "TARN_DIO16.eds", 9, nullptr);
    QCOMPARE(List()->OnAppMessage(WM_DEVICE_ADDED, 0, reinterpret_cast<std::intptr_t>(foreign)), std::intptr_t(-1));
    QCOMPARE(TopTexts(List()), before);
}

void WorkspacePanesTest::clickOnBoxDisconnectsAfterQuestion()
{
    BuildNetwork();
    const DWORD cobId = Connect({12});
    QVERIFY(cobId != 0);
    m_doc->SetModifiedFlag(false);
    ShowWorkspace(1);
    QTreeWidgetItem* five = FindTop(List(), "5-TARN DIO16");
    five->setExpanded(true);
    const QString label = "0x1800 0x" + QString::number(cobId, 16);
    QTreeWidgetItem* tx = FindItem(five, label);
    QVERIFY(tx != nullptr);
    List()->scrollToItem(tx);
    QCoreApplication::processEvents();
    const QRect box = List()->StateImageRect(tx);
    QVERIFY(!box.isEmpty());
    Screenshot(List(), "pdo-list");

    // A click on the label asks nothing.
    m_boxes->shown.clear();
    ClickAt(List(), QPoint(box.right() + 40, box.center().y()));
    QVERIFY(m_boxes->shown.empty());

    // No: nothing changes.
    m_boxes->Answer(IDNO);
    ClickAt(List(), box.center());
    QCOMPARE(m_boxes->shown.size(), std::size_t(1));
    const std::string expected =
        "Are you sure you want to disconnect selected PDOs with COB ID '0x" + QString::number(cobId, 16).toStdString() + "'?";
    QCOMPARE(m_boxes->shown[0].text, expected);
    QCOMPARE(m_boxes->shown[0].style, MB_YESNO | MB_ICONQUESTION);
    QVERIFY(Model().FindDevice(5)->FindPdo(0x1800, 1)->IsConnected());
    QVERIFY(FindItem(five, label) != nullptr);
    QVERIFY(!m_doc->IsModified());

    // Yes: both partners are disconnected, the items move, the project is
    // modified.
    m_boxes->Answer(IDYES);
    ClickAt(List(), List()->StateImageRect(FindItem(five, label)).center());
    QCOMPARE(m_boxes->shown.size(), std::size_t(2));
    QVERIFY(!Model().FindDevice(5)->FindPdo(0x1800, 1)->IsConnected());
    QVERIFY(!Model().FindDevice(12)->FindPdo(0x1400, 0)->IsConnected());
    QCOMPARE(FindItem(five, label), nullptr);
    QVERIFY(m_doc->IsModified());

    // An unconnected PDO has no box to click.
    QCOMPARE(ProjectPaneBase::StateOf(five->child(0)->child(0)), 0);
    QVERIFY(List()->StateImageRect(five->child(0)->child(0)).isEmpty());
}

void WorkspacePanesTest::staleItemAfterReimportAsksNothing()
{
    BuildNetwork();
    const DWORD cobId = Connect({12});
    QVERIFY(cobId != 0);
    ShowWorkspace(1);
    QTreeWidgetItem* five = FindTop(List(), "5-TARN DIO16");
    five->setExpanded(true);
    QTreeWidgetItem* tx = FindItem(five, "0x1800 0x" + QString::number(cobId, 16));
    QVERIFY(tx != nullptr);
    List()->scrollToItem(tx);
    QCoreApplication::processEvents();
    const QPoint at = List()->StateImageRect(tx).center();
    // Another EDS into the device replaces every PDO the items point at;
    // the items stay until the panes are told.
    Model().FindDevice(5)->ReloadEds(EdsFile("TARN_DIO16.eds"));
    Model().FindDevice(12)->ReloadEds(EdsFile("TARN_AIO4.eds"));
    GetLogView().Flush();
    m_boxes->shown.clear();
    ClickAt(List(), at);
    QVERIFY(m_boxes->shown.empty());
    // The same holds for the connection pane.
    ShowWorkspace(2);
    QTreeWidgetItem* node = Connections()->topLevelItem(0);
    QVERIFY(node != nullptr);
    ClickAt(Connections(), Connections()->StateImageRect(node).center());
    QVERIFY(m_boxes->shown.empty());
    // Announced again, the device is shown from its new PDOs.
    m_doc->RefreshPanes(false);
    QVERIFY(FindTop(List(), "5-TARN DIO16") != nullptr);
}

void WorkspacePanesTest::BuildTwoSavedConnections()
{
    BuildNetwork();
    QVERIFY(AddDevice(Model(), "TARN_DIO16.eds", 6, nullptr) != nullptr);
    ConnectFirstPdos(*Model().FindDevice(5), *Model().FindDevice(12), 0x182);
    ConnectFirstPdos(*Model().FindDevice(6), *Model().FindDevice(30), 0x181);
    m_doc->RefreshPanes(false);
}

void WorkspacePanesTest::connectedPdoGroupsByCobId()
{
    BuildTwoSavedConnections();
    QCOMPARE(TopTexts(Connections()), QStringList({"0x181", "0x182"}));
    QTreeWidgetItem* node = Connections()->topLevelItem(1);
    QCOMPARE(ProjectPaneBase::StateOf(node), kCheckedState);
    // Receive line first (text order), each with mapping lines before the
    // communication line.
    QCOMPARE(ChildTexts(node), QStringList({"0x1400 0x182 (12 TARN DIO16)", "0x1800 0x182 (5 TARN DIO16)"}));
    QTreeWidgetItem* tx = node->child(1);
    QVERIFY(tx->child(tx->childCount() - 1)->text(0).startsWith("TType="));
    QVERIFY(tx->child(0)->text(0).startsWith("01 - 0x"));

    // A producer with two consumers makes one node with three lines.
    QVERIFY(AddDevice(Model(), "TARN_DIO16.eds", 13, nullptr) != nullptr);
    Model().DisconnectPdo(Model().FindDevice(5)->FindPdo(0x1800, 1));
    QCOMPARE(TopTexts(Connections()), QStringList({"0x181"}));
    const DWORD cobId = Connect({12, 13});
    QVERIFY(cobId != 0);
    QTreeWidgetItem* shared = Connections()->FindCobIdItem(cobId);
    QVERIFY(shared != nullptr);
    QCOMPARE(shared->childCount(), 3);
    ShowWorkspace(2);
    shared->setExpanded(true);
    shared->child(0)->setExpanded(true);
    Screenshot(Connections(), "connected-pdo");
}

void WorkspacePanesTest::connectedPdoClickRemovesWholeConnection()
{
    BuildNetwork();
    QVERIFY(AddDevice(Model(), "TARN_DIO16.eds", 13, nullptr) != nullptr);
    const DWORD cobId = Connect({12, 13});
    QVERIFY(cobId != 0);
    m_doc->SetModifiedFlag(false);
    ShowWorkspace(2);
    QTreeWidgetItem* node = Connections()->FindCobIdItem(cobId);
    QVERIFY(node != nullptr);
    const QPoint at = Connections()->StateImageRect(node).center();

    m_boxes->Answer(IDNO);
    ClickAt(Connections(), at);
    QCOMPARE(m_boxes->shown.size(), std::size_t(1));
    QCOMPARE(m_boxes->shown[0].text,
             "Are you sure you want to disconnect selected PDOs with COB ID '0x" + QString::number(cobId, 16).toStdString() + "'?");
    QVERIFY(Connections()->FindCobIdItem(cobId) != nullptr);
    QVERIFY(Model().FindDevice(13)->FindPdo(0x1400, 0)->IsConnected());

    m_boxes->Answer(IDYES);
    ClickAt(Connections(), at);
    QCOMPARE(Connections()->FindCobIdItem(cobId), nullptr);
    QCOMPARE(Connections()->topLevelItemCount(), 0);
    QVERIFY(!ClassView::IsBusy());
    for (int node : {5, 12, 13}) {
        const CCanDevice* device = Model().FindDevice(node);
        QVERIFY(!(node == 5 ? device->FindPdo(0x1800, 1) : device->FindPdo(0x1400, 0))->IsConnected());
    }
    QVERIFY(m_doc->IsModified());
    // The PDO list followed the same messages.
    QVERIFY(FindItem(FindTop(List(), "5-TARN DIO16"), "0x1800 0x" + QString::number(cobId, 16)) == nullptr);
}

void WorkspacePanesTest::refusedConnectionKeepsLiveNode()
{
    BuildNetwork();
    const DWORD cobId = Connect({12});
    QVERIFY(cobId != 0);
    QVERIFY(Connections()->FindCobIdItem(cobId) != nullptr);
    // A PDO that never was connected but carries the same identifier, as a
    // refused connection rolls it back and announces it.
    CCanPdo* other = Model().FindDevice(30)->FindPdo(0x1400, 0);
    Model().FindDevice(30)->FindNode(0x1400, 1)->SetValue(DWordToString(cobId | 0x80000000u, 16));
    QVERIFY(!other->IsConnected());
    AppSendMessage(WM_PDO_CONNECTION_CHANGED, 0, reinterpret_cast<std::intptr_t>(other));
    QVERIFY(Connections()->FindCobIdItem(cobId) != nullptr);
    // A member of the connection does take it away.
    AppSendMessage(WM_PDO_CONNECTION_CHANGED, 0,
                   reinterpret_cast<std::intptr_t>(Model().FindDevice(12)->FindPdo(0x1400, 0)));
    QCOMPARE(Connections()->FindCobIdItem(cobId), nullptr);
}

void WorkspacePanesTest::BuildTwoConnectionsOfNode5(DWORD& outgoing, DWORD& incoming)
{
    BuildNetwork();
    outgoing = Connect({12});
    QVERIFY(outgoing != 0);
    // A second connection of node 5: node 1 transmits to it.
    PdoConnectRequest request;
    request.transmissionType = 255;
    request.pdos = {Model().FindDevice(1)->FindPdo(0x1800, 1), Model().FindDevice(5)->FindPdo(0x1400, 0)};
    for (CCanPdo* pdo : request.pdos) pdo->Backup();
    QVERIFY(Model().ConnectPdos(request, 0));
    incoming = request.cobId;
    // A mapping of node 5's transmit PDO changes without a message, as the
    // process image rewrites it.
    Model().FindDevice(5)->FindNode(0x1A00, 1)->SetValue("0x60000208");
}

QTreeWidgetItem* WorkspacePanesTest::TransmitLine(DWORD cobId) const
{
    QTreeWidgetItem* node = Connections()->FindCobIdItem(cobId);
    for (int i = 0; node != nullptr && i < node->childCount(); ++i)
        if (node->child(i)->text(0).startsWith("0x1800")) return node->child(i);
    return nullptr;
}

void WorkspacePanesTest::disconnectRefreshesTheDevicesOtherLines()
{
    DWORD outgoing = 0, incoming = 0;
    BuildTwoConnectionsOfNode5(outgoing, incoming);
    Model().DisconnectPdo(Model().FindDevice(1)->FindPdo(0x1800, 1));
    const QString line = "01 - 0x6000,02 08 bit";
    QTreeWidgetItem* listed = FindItem(FindTop(List(), "5-TARN DIO16"), "0x1800 0x" + QString::number(outgoing, 16));
    QVERIFY(listed != nullptr);
    QVERIFY(FindItem(listed, line) != nullptr);
    QVERIFY(TransmitLine(outgoing) != nullptr);
    QVERIFY(FindItem(TransmitLine(outgoing), line) != nullptr);
}

void WorkspacePanesTest::clickDisconnectRefreshesTheDevicesOtherLines()
{
    DWORD outgoing = 0, incoming = 0;
    BuildTwoConnectionsOfNode5(outgoing, incoming);
    ShowWorkspace(2);
    QTreeWidgetItem* clicked = Connections()->FindCobIdItem(incoming);
    QVERIFY(clicked != nullptr);
    m_boxes->Answer(IDYES);
    ClickAt(Connections(), Connections()->StateImageRect(clicked).center());
    QCOMPARE(Connections()->FindCobIdItem(incoming), nullptr);
    QVERIFY(TransmitLine(outgoing) != nullptr);
    QVERIFY(FindItem(TransmitLine(outgoing), "01 - 0x6000,02 08 bit") != nullptr);
}

void WorkspacePanesTest::deletedDeviceLeavesConnectedPdo()
{
    BuildTwoSavedConnections();
    QCOMPARE(Connections()->topLevelItemCount(), 2);
    m_app->GetNotifyMngr().Fire(NOTIFY_DEVICE_DELETED, Model().FindDevice(12));
    // Node 12's connection goes with node 5's line in it; the other stays.
    QCOMPARE(TopTexts(Connections()), QStringList({"0x181"}));
}

void WorkspacePanesTest::edsViewShowsDeviceDictionary()
{
    BuildNetwork();
    CCanDevice* five = Model().FindDevice(5);
    QCOMPARE(Frame()->SendMessage(WM_SHOW_DEVICE, 0, reinterpret_cast<std::intptr_t>(five)), std::intptr_t(0));
    QCOMPARE(Eds()->GetCurrentDevice(), five);
    QCOMPARE(TopTexts(Eds()), QStringList({"1 - TARN PLC M1", "5 - TARN DIO16", "12 - TARN DIO16", "20 - TARN AIO4",
                                         "30 - TARN SD200"}));
    QTreeWidgetItem* item = Eds()->topLevelItem(1);
    QVERIFY(item->isExpanded());
    QVERIFY(item->childCount() > 10);
    QVERIFY(Eds()->topLevelItem(0)->childCount() == 0);
    QTreeWidgetItem* identity = nullptr;
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0).startsWith("0x1018 - ")) identity = item->child(i);
    QVERIFY(identity != nullptr);
    QCOMPARE(identity->child(0)->text(0), QString("Object type: (Record)"));
    QVERIFY(FindItem(identity, "0x0000 - NrOfObjects") != nullptr);

    // The same device again: nothing is rebuilt; forced: rebuilt.
    QTreeWidgetItem* same = Eds()->topLevelItem(1);
    Frame()->GetWorkspaceBar()->ShowDevice(five);
    QCOMPARE(Eds()->topLevelItem(1), same);
    Frame()->SendMessage(WM_SHOW_DEVICE, 1, reinterpret_cast<std::intptr_t>(five));
    QVERIFY(Eds()->topLevelItem(1) != same);
    QVERIFY(Eds()->topLevelItem(1)->isExpanded());

    // A null device leaves the tree as it is.
    Frame()->GetWorkspaceBar()->ShowDevice(nullptr);
    QCOMPARE(Eds()->topLevelItemCount(), 5);

    // After a reset, showing the remembered device shows it again.
    Frame()->GetWorkspaceBar()->ShowDevice(five);
    Frame()->SendMessage(WM_RESET_PANES);
    QCOMPARE(Eds()->topLevelItemCount(), 0);
    Frame()->GetWorkspaceBar()->ShowDevice(five);
    QCOMPARE(Eds()->topLevelItemCount(), 5);

    ShowWorkspace(0);
    QTreeWidgetItem* shown = Eds()->topLevelItem(1);
    for (int i = 0; i < shown->childCount(); ++i)
        if (shown->child(i)->text(0).startsWith("0x1018 - ")) {
            shown->child(i)->setExpanded(true);
            shown->child(i)->child(8)->setExpanded(true);
        }
    Screenshot(Eds(), "eds-view");
}

void WorkspacePanesTest::edsViewMouseSelectionAnnouncesDevice()
{
    BuildNetwork();
    m_app->GetNotifyMngr().Subscribe(NOTIFY_DEVICE_SELECTED, &m_recorder);
    Frame()->GetWorkspaceBar()->ShowDevice(Model().FindDevice(5));
    ShowWorkspace(0);
    QCoreApplication::processEvents();

    // Keyboard moves announce nothing.
    Eds()->setFocus();
    Eds()->setCurrentItem(Eds()->topLevelItem(0));
    QTest::keyClick(Eds()->viewport(), Qt::Key_Down);
    QCoreApplication::processEvents();
    QVERIFY(m_recorder.seen.empty());

    // A click on an object item announces nothing either.
    QTreeWidgetItem* object = Eds()->topLevelItem(1)->child(0);
    QTest::mouseClick(Eds()->viewport(), Qt::LeftButton, Qt::NoModifier, Eds()->visualItemRect(object).center());
    QCoreApplication::processEvents();
    QVERIFY(m_recorder.seen.empty());

    // A click on a device announces it once, and the tree shows it.
    QTreeWidgetItem* twelve = Eds()->topLevelItem(2);
    QTest::mouseClick(Eds()->viewport(), Qt::LeftButton, Qt::NoModifier, Eds()->visualItemRect(twelve).center());
    QCoreApplication::processEvents();
    QCOMPARE(m_recorder.seen.size(), std::size_t(1));
    QCOMPARE(m_recorder.seen[0].first, NOTIFY_DEVICE_SELECTED);
    QCOMPARE(static_cast<CObject*>(Model().FindDevice(12)), m_recorder.seen[0].second);
    QCOMPARE(Eds()->GetCurrentDevice(), Model().FindDevice(12));
    QVERIFY(Eds()->topLevelItem(2)->isExpanded());
    QCOMPARE(Eds()->topLevelItem(1)->childCount(), 0);
}

void WorkspacePanesTest::edsViewForgetsDeletedAndClosedDevices()
{
    BuildNetwork();
    CCanDevice* twelve = Model().FindDevice(12);
    Frame()->GetWorkspaceBar()->ShowDevice(twelve);
    m_app->GetNotifyMngr().Fire(NOTIFY_DEVICE_DELETED, twelve);
    QCOMPARE(Eds()->GetCurrentDevice(), nullptr);
    QCOMPARE(TopTexts(Eds()), QStringList({"1 - TARN PLC M1", "5 - TARN DIO16", "20 - TARN AIO4", "30 - TARN SD200"}));
    // Shown again from the project, which still holds the device.
    Frame()->GetWorkspaceBar()->ShowDevice(Model().FindDevice(30));
    QCOMPARE(Eds()->topLevelItemCount(), 5);
    QVERIFY(Eds()->topLevelItem(4)->isExpanded());

    // Closing the project forgets its device, so a device at the same
    // address later is shown.
    m_doc->SetModifiedFlag(false);
    QVERIFY(m_app->CloseDocument(m_doc));
    ProcessDeferredDeletes();
    m_doc = m_app->OnFileNew();
    CCanDevice* fresh = AddDevice(Model(), "TARN_SD200.eds", 30, nullptr);
    Frame()->GetWorkspaceBar()->ShowDevice(fresh);
    QCOMPARE(Eds()->GetCurrentDevice(), fresh);
    QCOMPARE(TopTexts(Eds()), QStringList({"30 - TARN SD200"}));
}

void WorkspacePanesTest::openedProjectFillsPanes()
{
    // A project saved with a connection, opened again: the PDO list shows
    // every device, the connection pane its connection.
    const QString path = m_settings->Path() + "/line.dvx";
    {
        CCanOpen3Model model;
        BuildFullNetwork(model);
        ProjectFile::Save(model, ToFilePath(path));
    }
    GetLogView().Flush();
    CCanOpen4Doc* opened = m_app->OpenDocumentFile(ToFilePath(path));
    QVERIFY(opened != nullptr);
    QCOMPARE(CCanOpen4Doc::GetActiveDoc(), opened);
    QCOMPARE(List()->topLevelItemCount(), 127);
    QCOMPARE(List()->topLevelItem(0)->text(0), QString("1-TARN PLC M1"));
    QCOMPARE(TopTexts(Connections()), QStringList({"0x182", "0x18b"}));
    Frame()->GetWorkspaceBar()->ShowDevice(opened->GetModel()->FindDevice(3));
    QCOMPARE(Eds()->topLevelItemCount(), 127);
    ShowWorkspace(1);
    List()->topLevelItem(1)->setExpanded(true);
    Screenshot(List(), "pdo-list-full-network");
    Frame()->grab().save(QStringLiteral(DORVANE_BINARY_DIR "/screenshot-workspace-main.png"));
}

void WorkspacePanesTest::destroyedPaneIsNotNotified()
{
    BuildNetwork();
    auto* pane = new ResourceView;
    pane->Create();
    pane->OnInitialUpdate();
    m_app->GetNotifyMngr().Fire(NOTIFY_DEVICE_SELECTED, Model().FindDevice(5));
    QCOMPARE(pane->GetCurrentDevice(), Model().FindDevice(5));
    delete pane;
    // The notifications reach the workspace's panes only.
    m_app->GetNotifyMngr().Fire(NOTIFY_DEVICE_SELECTED, Model().FindDevice(12));
    m_app->GetNotifyMngr().Fire(NOTIFY_DEVICE_DELETED, Model().FindDevice(12));
    QCOMPARE(Eds()->GetCurrentDevice(), nullptr);
}

QTEST_MAIN(WorkspacePanesTest)
#include "WorkspacePanesTest.moc"
