// Projects with a network: devices from the sample library in groups, saved,
// closed and opened again; damaged files; the panes told of the project's
// devices and connected PDOs when its window becomes active; the Connections
// tab following the device count; hints reaching the project they concern; a
// screenshot of the main window with such a project open.
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QTabWidget>
#include <QTest>
#include <list>

#include "SampleNetwork.h"
#include "CanOpen4Doc.h"
#include "ChildFrame.h"
#include "CommandIds.h"
#include "LogView.h"
#include "MainFrame.h"
#include "OutputControlBar.h"
#include "ProjectWorkspaceWnd.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"
#include "View.h"

using namespace samplenet;

namespace {

class HintView : public CView {
public:
    struct Seen {
        ViewHint hint;
        const void* sender;
        CObject* object;
    };
    void OnUpdate(const void* sender, ViewHint hint, CObject* object) override { seen.push_back({hint, sender, object}); }
    std::vector<Seen> seen;
};

// Two groups, four devices (one without group) and one connection between
// the first transmit PDO of node 5 and the first receive PDO of node 12.
void BuildNetwork(CCanOpen3Model& model)
{
    CCanGroup* line = AddGroup(model, "Line 1", {100, 100});
    CCanGroup* press = AddGroup(model, "Press", {100, 500});
    QVERIFY(AddDevice(model, "TARN_PLC_M1.eds", 1, line) != nullptr);
    QVERIFY(AddDevice(model, "TARN_DIO16.eds", 5, line) != nullptr);
    QVERIFY(AddDevice(model, "TARN_AIO4.eds", 12, press) != nullptr);
    QVERIFY(AddDevice(model, "TARN_SD200.eds", 30, nullptr) != nullptr);
    ConnectFirstPdos(*model.FindDevice(5), *model.FindDevice(12), 0x185);
    model.baudRate = 3;
    model.description = "Press line";
    model.language = "English";
    // The import's log lines are handled now, under the log settings of the
    // caller, not under whatever a test sets next.
    GetLogView().Flush();
}

// Everything a reader of the network can see, one line per fact, in child
// order; with partners, each PDO's partners by node id and index.
QStringList Describe(const CCanOpen3Model& model, bool withPartners)
{
    QStringList facts;
    facts << QString("options %1 %2 %3 %4")
                 .arg(model.baudRate)
                 .arg(QString::fromStdString(model.description), QString::fromStdString(model.language))
                 .arg(model.saveOnlyDifference);
    for (const auto& child : model.Children()) {
        if (const auto* group = dynamic_cast<const CCanGroup*>(child.get())) {
            facts << QString("group %1 %2").arg(group->GetId()).arg(QString::fromStdString(group->GetName()));
        } else if (const auto* device = dynamic_cast<const CCanDevice*>(child.get())) {
            facts << QString("device %1 %2 %3 group %4 linked %5")
                         .arg(device->GetNodeId())
                         .arg(QString::fromStdString(device->GetProductName()))
                         .arg(QFileInfo(QString::fromStdString(device->GetEdsPath())).fileName())
                         .arg(device->GetGroupId())
                         .arg(device->GetLinkComponent() != nullptr);
            for (const auto& [key, pdo] : device->GetPdoMap()) {
                std::list<CCanPdo*> partners;
                pdo->GetPartners(partners);
                QString line = QString("  pdo %1 cob %2 connected %3")
                                   .arg(key, 0, 16)
                                   .arg(pdo->GetCobId(), 0, 16)
                                   .arg(pdo->IsConnected());
                if (withPartners) line += " partners";
                if (withPartners)
                    for (const CCanPdo* partner : partners)
                    line += QString(" %1:%2").arg(partner->GetDevice()->GetNodeId()).arg(partner->GetCommIndex(), 0, 16);
                facts << line;
            }
        } else {
            facts << QString("link %1").arg(child->GetId());
        }
    }
    return facts;
}

// A view that notes its initial update and the hints it receives, in order.
class OrderView : public CView {
public:
    void OnInitialUpdate() override { seen << "initial update"; }
    void OnUpdate(const void*, ViewHint, CObject*) override { seen << "hint"; }
    QStringList seen;
};

// Attaches a view to every project the application makes, as soon as the
// document exists, the way a project window's views are attached.
class AttachToNewDocuments : public QObject {
public:
    explicit AttachToNewDocuments(CView& view) : m_view(view) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded)
            if (auto* doc = qobject_cast<CCanOpen4Doc*>(static_cast<QChildEvent*>(event)->child()))
                m_view.SetDocument(doc);
        return false;
    }

private:
    CView& m_view;
};

std::size_t ConnectedPdoCount(const CCanOpen3Model& model)
{
    std::size_t count = 0;
    for (CCanDevice* device : model.GetDevices())
        for (const auto& [key, pdo] : device->GetPdoMap()) count += pdo->IsConnected() ? 1 : 0;
    return count;
}

std::string LogPathSetting()
{
    std::string path, extension;
    GetLogSettings(path, extension);
    return path;
}

}  // namespace

class ProjectNetworkTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void projectSurvivesSaveCloseAndOpen();
    void damagedProjectLeavesNothingOpen_data();
    void damagedProjectLeavesNothingOpen();
    void activationAnnouncesDevicesAndConnectedPdos();
    void viewsAreReadyBeforeActivation();
    void connectionsTabFollowsDeviceCount();
    void hintsReachTheProjectTheyConcern();
    void exportNamesItsFilesAfterTheProject();
    void screenshotWithDevicesOpen();

private:
    CMainFrame* Frame() const { return m_app->GetMainFrame(); }
    // Saves a project built by BuildNetwork into path, with the log
    // settings given, and closes it. The network is built with the log
    // switched off, so no device log lands next to the sample files.
    void WriteSampleProject(const QString& path, int logMode = 0, const std::string& logPath = {},
                            const std::string& extension = {});

    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedMessageBox> m_boxes;
    std::unique_ptr<ScriptedFileDialogs> m_dialogs;
    std::unique_ptr<CCanOpen4App> m_app;
    std::vector<Delivery> m_deliveries;
};

void ProjectNetworkTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_boxes = std::make_unique<ScriptedMessageBox>();
    m_dialogs = std::make_unique<ScriptedFileDialogs>();
    m_deliveries.clear();
    SetLogSettings(0, "", "");
    m_app = std::make_unique<CCanOpen4App>();
    QVERIFY(m_app->InitInstance({"Dorvane"}));
}

void ProjectNetworkTest::cleanup()
{
    m_app.reset();
    ProcessDeferredDeletes();
    SetLogSettings(0, "", "");
    m_dialogs.reset();
    m_boxes.reset();
    m_dir.reset();
    m_settings.reset();
}

void ProjectNetworkTest::WriteSampleProject(const QString& path, int logMode, const std::string& logPath,
                                            const std::string& extension)
{
    SetLogSettings(0, "", "");
    CCanOpen4Doc* doc = m_app->OnFileNew();
    BuildNetwork(*doc->GetModel());
    SetLogSettings(logMode, logPath, extension);
    QVERIFY(doc->DoSave(path.toStdString()));
    QVERIFY(m_app->CloseDocument(doc));
    ProcessDeferredDeletes();
}

void ProjectNetworkTest::projectSurvivesSaveCloseAndOpen()
{
    CCanOpen4Doc* doc = m_app->GetDocuments().at(0);
    BuildNetwork(*doc->GetModel());
    const QStringList built = Describe(*doc->GetModel(), false);
    const std::string logPath = m_dir->filePath("plant.log").toStdString();
    SetLogSettings(1, logPath, "log");
    QVERIFY(ConnectedPdoCount(*doc->GetModel()) > 0);
    doc->SetModifiedFlag();

    // Closing asks; Yes asks for a file and saves into it.
    const QString path = m_dir->filePath("press.dvx");
    m_boxes->Answer(IDYES);
    m_dialogs->Answer(path);
    QVERIFY(m_app->CloseDocument(doc));
    ProcessDeferredDeletes();
    QCOMPARE(m_boxes->shown.size(), std::size_t(1));
    QCOMPARE(m_boxes->shown[0].text, std::string("Save changes to DVN1?"));
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(0));

    // The header record comes first, then the network.
    const QByteArray saved = ReadBytes(path);
    const QByteArray header = ProjectBytes(1, 1, logPath, "log", {});
    QVERIFY(saved.startsWith(header));
    QVERIFY(saved.size() > header.size() + EmptyNetworkRecord().size());

    SetLogSettings(0, "", "");
    CCanOpen4Doc* reopened = m_app->OpenDocumentFile(path.toStdString());
    QVERIFY(reopened != nullptr);
    QVERIFY(!reopened->IsModified());
    QCOMPARE(reopened->GetTitle(), QString("press.dvx"));
    QCOMPARE(Describe(*reopened->GetModel(), false), built);
    // Loading finds the partners of the connection again.
    const QStringList facts = Describe(*reopened->GetModel(), true);
    QVERIFY(facts.contains("  pdo 11800 cob 185 connected 1 partners 5:1800 12:1400"));
    QVERIFY(facts.contains("  pdo 1400 cob 185 connected 1 partners 5:1800 12:1400"));
    QCOMPARE(reopened->GetModel()->GetDocument(), reopened);
    for (CCanDevice* device : reopened->GetModel()->GetDevices()) QCOMPARE(device->GetDocument(), reopened);
    QCOMPARE(LogPathSetting(), logPath);

    // Saved again under another name, the project is the same bytes.
    const QString copy = m_dir->filePath("copy.dvx");
    m_dialogs->Answer(copy);
    QVERIFY(Frame()->ExecuteCommand(cmd::ID_FILE_SAVE_AS));
    QCOMPARE(QString::fromStdString(reopened->GetPathName()), copy);
    QCOMPARE(ReadBytes(copy), saved);
    QCOMPARE(m_boxes->shown.size(), std::size_t(1));
}

void ProjectNetworkTest::damagedProjectLeavesNothingOpen_data()
{
    QTest::addColumn<int>("cut");  // bytes kept of the real file; -1: garbage after the header
    QTest::newRow("cut inside the network") << 200;
    QTest::newRow("last byte missing") << -2;
    QTest::newRow("garbage network record") << -1;
}

void ProjectNetworkTest::damagedProjectLeavesNothingOpen()
{
    QFETCH(int, cut);
    const QString good = m_dir->filePath("good.dvx");
    WriteSampleProject(good, 2, m_dir->filePath("project.log").toStdString(), "dlg");
    QByteArray bytes = ReadBytes(good);
    if (cut == -1)
        bytes = ProjectBytes(1, 2, "/elsewhere/project.log", "dlg", QByteArray(64, '\x7F'));
    else if (cut == -2)
        bytes.chop(1);
    else
        bytes.truncate(cut);

    const std::string before = m_dir->filePath("before.log").toStdString();
    SetLogSettings(1, before, "log");
    const QString path = m_dir->filePath("damaged.dvx");
    QVERIFY(WriteBytes(path, bytes));
    const std::size_t recent = m_app->GetRecentFileList().GetCount();
    CCanOpen4Doc* active = CCanOpen4Doc::GetActiveDoc();
    m_boxes->shown.clear();

    QVERIFY(m_app->OpenDocumentFile(path.toStdString()) == nullptr);
    ProcessDeferredDeletes();
    QCOMPARE(m_boxes->shown.size(), std::size_t(1));
    QVERIFY2(m_boxes->LastText().find(path.toStdString()) != std::string::npos, m_boxes->LastText().c_str());
    QVERIFY2(m_boxes->LastText().find("damaged") != std::string::npos, m_boxes->LastText().c_str());
    QCOMPARE(m_boxes->shown[0].style & MB_ICONMASK, MB_ICONEXCLAMATION);
    // No window, no document, no recent entry, and the log settings of the
    // file were not taken over.
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(1));
    QCOMPARE(Frame()->GetMdiArea()->subWindowList().size(), 1);
    QCOMPARE(CCanOpen4Doc::GetActiveDoc(), active);
    QCOMPARE(m_app->GetRecentFileList().GetCount(), recent);
    std::string logPath, extension;
    QCOMPARE(GetLogSettings(logPath, extension), 1);
    QCOMPARE(logPath, before);
}

void ProjectNetworkTest::activationAnnouncesDevicesAndConnectedPdos()
{
    const QString path = m_dir->filePath("announce.dvx");
    WriteSampleProject(path);
    CCanOpen4Doc* doc = m_app->OpenDocumentFile(path.toStdString());
    QVERIFY(doc != nullptr);
    CCanOpen4Doc* other = m_app->GetDocuments().at(0);
    QVERIFY(other != doc);
    HintView view;
    view.SetDocument(doc);
    ReplacePages(Frame()->GetWorkspaceBar()->GetTabWindow(), "workspace", m_deliveries);
    ReplacePages(Frame()->GetOutputBar()->GetTabWindow(), "output", m_deliveries);
    ProcessDeferredDeletes();

    // What the panes must hear, from the network itself: each device in
    // child order, then its connected PDOs, receive PDOs first.
    struct Expected {
        AppMessage msg;
        std::uintptr_t wParam;
        const void* object;
    };
    std::vector<Expected> expected{{WM_RESET_PANES, 0, nullptr}};
    std::vector<const void*> connected;
    for (CCanDevice* device : doc->GetModel()->GetDevices()) {
        expected.push_back({WM_DEVICE_ADDED, 0, device});
        std::vector<CCanPdo*> pdos;
        device->GetPdos(pdos, 0, TRUE);
        device->GetPdos(pdos, 1, FALSE);
        for (CCanPdo* pdo : pdos) {
            if (!pdo->IsConnected()) continue;
            expected.push_back({WM_PDO_CONNECTION_CHANGED, 1, pdo});
            connected.push_back(pdo);
        }
    }
    QCOMPARE(connected.size(), std::size_t(2));  // the one connection, both ends

    m_deliveries.clear();
    other->GetFrame()->ActivateFrame();
    // Deactivation empties the panes and announces nothing.
    QCOMPARE(m_deliveries.size(), std::size_t(14));
    for (const Delivery& d : m_deliveries) QCOMPARE(d.msg, static_cast<UINT>(WM_RESET_PANES));

    m_deliveries.clear();
    view.seen.clear();
    doc->GetFrame()->ActivateFrame();
    // Both panes' resets of the other window's deactivation, then this one.
    QCOMPARE(m_deliveries.size(), 7 * (expected.size() + 1));
    for (std::size_t i = 0; i < 7; ++i) QCOMPARE(m_deliveries[i].msg, static_cast<UINT>(WM_RESET_PANES));
    for (std::size_t e = 0; e < expected.size(); ++e) {
        for (std::size_t tab = 0; tab < 7; ++tab) {
            const Delivery& d = m_deliveries[7 * (e + 1) + tab];
            QCOMPARE(d.window, tab < 3 ? QString("workspace%1").arg(tab) : QString("output%1").arg(tab - 3));
            QCOMPARE(d.msg, static_cast<UINT>(expected[e].msg));
            QCOMPARE(d.wParam, expected[e].wParam);
            QCOMPARE(reinterpret_cast<const void*>(d.lParam), expected[e].object);
        }
    }
    // Each connected PDO also reaches the project's views, from no view.
    QCOMPARE(view.seen.size(), connected.size());
    for (std::size_t i = 0; i < connected.size(); ++i) {
        QCOMPARE(view.seen[i].hint, HINT_PDO_CONNECTION_CHANGED);
        QCOMPARE(static_cast<const void*>(view.seen[i].object), connected[i]);
        QVERIFY(view.seen[i].sender != &view);
    }
    view.SetDocument(nullptr);
}

void ProjectNetworkTest::viewsAreReadyBeforeActivation()
{
    const QString path = m_dir->filePath("ready.dvx");
    WriteSampleProject(path);
    OrderView view;
    AttachToNewDocuments attach(view);
    m_app->installEventFilter(&attach);
    CCanOpen4Doc* doc = m_app->OpenDocumentFile(path.toStdString());
    m_app->removeEventFilter(&attach);
    QVERIFY(doc != nullptr);
    QCOMPARE(view.GetDocument(), doc);
    // The window's activation announces the two ends of the connection to
    // the views, which have had their initial update by then.
    QCOMPARE(view.seen, QStringList({"initial update", "hint", "hint"}));
    view.SetDocument(nullptr);
}

void ProjectNetworkTest::connectionsTabFollowsDeviceCount()
{
    CCanOpen4Doc* first = m_app->GetDocuments().at(0);
    CCanOpen4Doc* second = m_app->OnFileNew();
    CCanOpen3Model& model = *first->GetModel();
    QVERIFY(!first->GetFrame()->IsConnectionsTabEnabled());

    // Devices join the first project while the second one is active.
    QVERIFY(AddDevice(model, "TARN_DIO16.eds", 3, nullptr) != nullptr);
    QVERIFY(first->GetFrame()->IsConnectionsTabEnabled());
    QVERIFY(!second->GetFrame()->IsConnectionsTabEnabled());
    QVERIFY(AddDevice(model, "TARN_AIO4.eds", 4, nullptr) != nullptr);

    first->GetFrame()->ActivateFrame();
    first->GetFrame()->GetTabWindow()->setCurrentIndex(1);
    std::unique_ptr<DiagramComponent> gone = model.RemoveChild(model.FindDevice(3));
    QVERIFY(gone != nullptr);
    QVERIFY(first->GetFrame()->IsConnectionsTabEnabled());
    gone = model.RemoveChild(model.FindDevice(4));
    QVERIFY(!first->GetFrame()->IsConnectionsTabEnabled());
    QCOMPARE(first->GetFrame()->GetTabWindow()->currentIndex(), 0);

    // An opened project with devices starts with the tab usable; one
    // without devices does not.
    const QString withDevices = m_dir->filePath("devices.dvx");
    WriteSampleProject(withDevices);
    const QString empty = m_dir->filePath("empty.dvx");
    QVERIFY(WriteBytes(empty, ProjectBytes(1, 0, "", "")));
    CCanOpen4Doc* opened = m_app->OpenDocumentFile(withDevices.toStdString());
    QVERIFY(opened != nullptr);
    QVERIFY(opened->GetFrame()->IsConnectionsTabEnabled());
    CCanOpen4Doc* none = m_app->OpenDocumentFile(empty.toStdString());
    QVERIFY(none != nullptr);
    QVERIFY(!none->GetFrame()->IsConnectionsTabEnabled());
}

void ProjectNetworkTest::hintsReachTheProjectTheyConcern()
{
    const QString path = m_dir->filePath("hints.dvx");
    WriteSampleProject(path);
    CCanOpen4Doc* project = m_app->OpenDocumentFile(path.toStdString());
    QVERIFY(project != nullptr);
    CCanOpen4Doc* active = m_app->OnFileNew();
    QCOMPARE(CCanOpen4Doc::GetActiveDoc(), active);
    HintView mine, theirs;
    mine.SetDocument(project);
    theirs.SetDocument(active);

    // A disconnection in the inactive project: its hints reach its views.
    CCanPdo* producer = project->GetModel()->FindDevice(5)->FindPdo(0x1800, 1);
    QVERIFY(producer != nullptr && producer->IsConnected());
    QVERIFY(project->GetModel()->DisconnectPdo(producer) != 0);
    QVERIFY(!producer->IsConnected());
    QVERIFY(!mine.seen.empty());
    QVERIFY(theirs.seen.empty());
    bool sawProducer = false;
    for (const HintView::Seen& seen : mine.seen) {
        QVERIFY(seen.sender == nullptr);
        sawProducer = sawProducer || seen.object == producer;
    }
    QVERIFY(sawProducer);

    // A device as object goes to its project too; anything else to the
    // active one.
    mine.seen.clear();
    AppUpdateViews(HINT_DEVICE_CHANGED, project->GetModel()->FindDevice(12));
    QCOMPARE(mine.seen.size(), std::size_t(1));
    QVERIFY(theirs.seen.empty());
    AppUpdateViews(HINT_REFRESH, nullptr);
    QCOMPARE(mine.seen.size(), std::size_t(1));
    QCOMPARE(theirs.seen.size(), std::size_t(1));
    mine.SetDocument(nullptr);
    theirs.SetDocument(nullptr);
}

void ProjectNetworkTest::exportNamesItsFilesAfterTheProject()
{
    CCanOpen4Doc* doc = m_app->GetDocuments().at(0);
    BuildNetwork(*doc->GetModel());
    const QStringList built = Describe(*doc->GetModel(), false);

    // Without a file of its own the project is first saved into one the
    // user chooses; the document keeps having none.
    const QString chosen = m_dir->filePath("cell");
    m_dialogs->Answer(chosen);
    QVERIFY(doc->GetModel()->ExportNetwork());
    QCOMPARE(m_dialogs->asked.size(), std::size_t(1));
    QCOMPARE(m_dialogs->asked[0].filter, QString("Project files (*.dvx);;All files (*.*)"));
    QCOMPARE(m_dialogs->asked[0].defaultSuffix, QString("dvx"));
    QVERIFY(doc->GetPathName().empty());
    for (const char* suffix : {".dvx", ".asc", ".bin"}) QVERIFY2(QFile::exists(chosen + suffix), suffix);
    CCanOpen4Doc* copy = m_app->OpenDocumentFile((chosen + ".dvx").toStdString());
    QVERIFY(copy != nullptr && copy != doc);
    QCOMPARE(Describe(*copy->GetModel(), false), built);

    // A project with a file exports next to it without asking.
    QVERIFY(copy->GetModel()->ExportNetwork());
    QCOMPARE(m_dialogs->asked.size(), std::size_t(1));

    // Cancelling the question exports nothing.
    QVERIFY(!doc->GetModel()->ExportNetwork());
    QCOMPARE(m_dialogs->asked.size(), std::size_t(2));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
             QStringList({"cell.asc", "cell.bin", "cell.dvx", "cell_1__ms.wld"}));
    QCOMPARE(m_boxes->shown.size(), std::size_t(0));
}

void ProjectNetworkTest::screenshotWithDevicesOpen()
{
    const QString path = m_dir->filePath("Press line.dvx");
    WriteSampleProject(path);
    CCanOpen4Doc* doc = m_app->OpenDocumentFile(path.toStdString());
    QVERIFY(doc != nullptr);
    GetLogView().AddEntry("Project opened: " + path.toStdString(), "", 0);
    GetLogView().Flush();
    Frame()->SendMessage(WM_SELECT_PANE_TAB, 2, 0);
    Frame()->resize(1280, 800);
    QCoreApplication::processEvents();
    QCOMPARE(Frame()->windowTitle(), QString("Dorvane - Press line.dvx"));
    QVERIFY(doc->GetFrame()->IsConnectionsTabEnabled());
    QCOMPARE(doc->GetModel()->GetDeviceCount(), 4);
    const QImage shot = Frame()->grab().toImage();
    QVERIFY(!shot.isNull());
    const QString folder = QStringLiteral(DORVANE_BINARY_DIR "/screenshots");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(shot.save(folder + "/shell-project-with-devices.png"));
}

QTEST_MAIN(ProjectNetworkTest)
#include "ProjectNetworkTest.moc"
