/*
 * Drives the diagram view of a freshly started application with synthetic mouse events and frame
 * commands, then checks the model, the controller's selection, the document's modified flag and
 * command states. Temporary settings and a scripted message box are created before the
 * application, and cleanup tears them down in reverse. Dialogs that commands open are replaced by
 * scripted ones fed from queued node ids and device files. The print, preview and page set-up
 * dialogs are swapped for lambdas that write a PDF into a temporary folder, then restored. Diagram
 * positions become window points through the controller's transform, so clicks land on components.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPrinter>
#include <QTest>

#include "CanDevice.h"
#include "CanGroup.h"
#include "CanOpen3Controller.h"
#include "CanOpen3View.h"
#include "CanOpen3Viewport.h"
#include "CanOpen4App.h"
#include "CanOpen4Doc.h"
#include "ChildFrame.h"
#include "CommandIds.h"
#include "DiagramTestSupport.h"
#include "LogView.h"
#include "MainFrame.h"
#include "OutputControlBar.h"
#include "PrintSetup.h"
#include "ProjectWorkspaceWnd.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"

using namespace cmd;

class DiagramViewTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before and cleanup after every test slot, so each test starts with a new
    // application and its new project.
    void init();
    void cleanup();
    void newProjectShowsItsDefaultGroup();
    void mousePlacesSelectsDragsAndRubberBands();
    void deleteCommandRemovesTheSelectedDevices();
    void viewGoneLeavesNoControllerBehind();
    void printsTheWholeDiagram();
    void previewAndPrintSetup();
    void backToLayoutShowsThePanesFirstPages();
    void screenshotOfTwelveDevicesInTwoGroups();

private:
    // These accessors are looked up on each call rather than cached, so a helper always reaches
    // the view the document's frame holds at that moment.
    CMainFrame* Frame() const { return m_app->GetMainFrame(); }
    CCanOpen4Doc* Doc() const { return m_app->GetDocuments().at(0); }
    // The dynamic_cast gives null when the layout view is not a CCanOpen3View, which
    // newProjectShowsItsDefaultGroup checks first.
    CCanOpen3View* View() const { return dynamic_cast<CCanOpen3View*>(Doc()->GetFrame()->GetLayoutView()); }
    QWidget* Surface() const { return View()->GetViewport()->viewport(); }
    // Maps through the controller's current zoom and scroll: at zoom 2 with scrollX 10, diagram x
    // 60 becomes lround(120) - 10 = 110.
    QPoint WindowPoint(DiagramPoint p) const
    {
        const DiagramPoint w = View()->GetController()->GetTransform().DiagramToWindow(p);
        return {w.x, w.y};
    }
    // The button argument is the one that changed; held is the button state after the event, so a
    // press holds LeftButton and a release holds none.
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, Surface()->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(Surface(), &event);
    }
    // The move to the midpoint puts the controller into a drag before the final position arrives;
    // integer division halves each coordinate, so (600,400) to (700,460) passes through (650,430).
    void Drag(QPoint from, QPoint to)
    {
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // A zero-length drag: both moves repeat the press point.
    void Click(QPoint at) { Drag(at, at); }

    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<ScriptedMessageBox> m_boxes;
    std::unique_ptr<ScriptedDiagramDialogs> m_dialogs;
    std::unique_ptr<CCanOpen4App> m_app;
};

void DiagramViewTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    m_boxes = std::make_unique<ScriptedMessageBox>();
    m_app = std::make_unique<CCanOpen4App>();
    // The test stops here if start-up does not complete.
    QVERIFY(m_app->InitInstance({"Dorvane"}));
    // After start-up, which registers the real dialogs.
    m_dialogs = std::make_unique<ScriptedDiagramDialogs>();
    // A fixed frame size keeps the window points the tests click, such as (600,400) and (900,600),
    // inside the diagram surface.
    Frame()->resize(1280, 800);
    Frame()->show();
    // Pending events are processed so the shown frame lays out its panes before command states are
    // refreshed for QueryCommand.
    QCoreApplication::processEvents();
    Frame()->UpdateCommandStates();
}

void DiagramViewTest::cleanup()
{
    // The application goes first and deferred deletes are flushed, so widgets it scheduled for
    // deletion are gone before the scripted dialogs and message box they could still call.
    m_app.reset();
    ProcessDeferredDeletes();
    m_dialogs.reset();
    m_boxes.reset();
    m_settings.reset();
}

void DiagramViewTest::newProjectShowsItsDefaultGroup()
{
    CCanOpen3View* view = View();
    QVERIFY(view != nullptr);
    QCOMPARE(Doc()->GetController(), view->GetController());
    QCOMPARE(Doc()->GetModel()->GetDocument(), Doc());
    QVERIFY(Surface()->testAttribute(Qt::WA_OpaquePaintEvent));
    CCanOpen3Model* model = Doc()->GetModel();
    QCOMPARE(model->GetChildCount(), std::size_t(1));
    auto* group = dynamic_cast<CCanGroup*>(model->GetChild(0));
    QVERIFY(group != nullptr);
    QCOMPARE(group->GetName(), std::string("TARN PLC"));
    // The default group's centre sits at diagram point (60,70).
    QCOMPARE(group->GetBounds().Center(), (DiagramPoint{60, 70}));
    QVERIFY(!Doc()->IsModified());
    // Export works on any project; New Node needs its dialog.
    QVERIFY(Frame()->QueryCommand(ID_EXPORT).enabled);
    QVERIFY(Frame()->QueryCommand(ID_NEW_NODE).enabled);
    // Clearing the registered node-properties dialog disables New Node, showing that its state
    // depends on that dialog.
    GetDiagramDialogs().nodeProperties = nullptr;
    QVERIFY(!Frame()->QueryCommand(ID_NEW_NODE).enabled);
}

void DiagramViewTest::mousePlacesSelectsDragsAndRubberBands()
{
    CCanOpen3Model* model = Doc()->GetModel();
    CCanOpen3Controller* ctl = View()->GetController();
    auto* group = dynamic_cast<CCanGroup*>(model->GetChild(0));

    // Queues the answer the scripted node dialog gives: node id 5 and its device file.
    m_dialogs->nodes.push_back({5, "TARN_DIO16.eds"});
    QVERIFY(Frame()->ExecuteCommand(ID_NEW_NODE));
    QVERIFY(Frame()->QueryCommand(ID_NEW_NODE).checked);
    // While New Node is checked, a click places the device; placement also links it to the group
    // and ends the mode, as the following checks show.
    Click({600, 400});
    CCanDevice* device = model->FindDevice(5);
    QVERIFY(device != nullptr);
    QCOMPARE(device->GetGroupId(), group->GetId());
    QVERIFY(device->GetLinkComponent() != nullptr);
    QVERIFY(Doc()->IsModified());
    QVERIFY(!Frame()->QueryCommand(ID_NEW_NODE).checked);

    // A click on empty space selects nothing; a click on the device makes it
    // current.
    Click({900, 600});
    QVERIFY(ctl->GetSelection().empty());
    QCOMPARE(ctl->GetCurrentComponent(), nullptr);
    const QPoint centre = WindowPoint(device->GetBounds().Center());
    Click(centre);
    QCOMPARE(ctl->GetCurrentComponent(), device);
    QVERIFY(Frame()->QueryCommand(ID_DELETE).enabled);

    // Dragging moves it, and its link follows.
    const DiagramRect before = device->GetBounds();
    // The expected shift equals the window offset of (100,60), which holds only at a zoom of 1.
    Drag(centre, centre + QPoint(100, 60));
    QCOMPARE(device->GetBounds().left, before.left + 100);
    QCOMPARE(device->GetBounds().top, before.top + 60);
    // The link's last vertex follows the device's first port to its new location.
    QCOMPARE(device->GetLinkComponent()->GetVertices().back(), device->GetPort(0)->GetLocation());

    // A rubber band around both nodes selects them and their link, in model
    // order.
    Drag({1, 1}, {1000, 700});
    QCOMPARE(ctl->GetSelection().size(), std::size_t(3));
    QCOMPARE(ctl->GetSelection()[2], static_cast<DiagramComponent*>(device->GetLinkComponent()));
    QCOMPARE(ctl->GetSelection()[0], static_cast<DiagramComponent*>(group));
    QCOMPARE(ctl->GetSelection()[1], static_cast<DiagramComponent*>(device));
}

void DiagramViewTest::deleteCommandRemovesTheSelectedDevices()
{
    CCanOpen3Model* model = Doc()->GetModel();
    CCanOpen3Controller* ctl = View()->GetController();
    auto* group = dynamic_cast<CCanGroup*>(model->GetChild(0));
    // Devices are added through the controller directly, each with one queued scripted dialog
    // entry; each call returns 1.
    for (int id : {5, 6, 7}) {
        __eds_info__ info;
        info.edsPath = samplenet::EdsFile("TARN_AIO4.eds");
        m_dialogs->nodes.push_back({id, "TARN_AIO4.eds"});
        QCOMPARE(ctl->AddNodeFromDeviceFile(info), 1);
    }
    QCOMPARE(model->GetDeviceCount(), 3);
    // Clearing the flag makes the later IsModified check reflect only the delete.
    Doc()->SetModifiedFlag(false);
    // Select the devices by Ctrl-click on each.
    Click(WindowPoint(model->FindDevice(5)->GetBounds().Center()));
    // A Ctrl press and release with no move in between adds each device to the selection made by
    // the plain click.
    for (int id : {6, 7}) {
        const QPoint at = WindowPoint(model->FindDevice(id)->GetBounds().Center());
        QMouseEvent press(QEvent::MouseButtonPress, at, Surface()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::ControlModifier);
        QCoreApplication::sendEvent(Surface(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Surface()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::ControlModifier);
        QCoreApplication::sendEvent(Surface(), &release);
    }
    QCOMPARE(ctl->GetSelection().size(), std::size_t(3));
    // Answers are consumed in the order the confirmations appear: two deletions accepted, the
    // third refused, which leaves one device.
    m_boxes->Answer(IDYES);
    m_boxes->Answer(IDYES);
    m_boxes->Answer(IDNO);
    QVERIFY(Frame()->ExecuteCommand(ID_DELETE));
    QCOMPARE(model->GetDeviceCount(), 1);
    QCOMPARE(model->GetChild(0), static_cast<DiagramComponent*>(group));
    QVERIFY(Doc()->IsModified());
    QCOMPARE(ctl->GetCurrentComponent(), nullptr);
    // The kept device still has its link; the others' links are gone.
    int links = 0;
    // Counts top-level children that are links.
    for (const auto& c : model->Children()) links += dynamic_cast<DiagramLink*>(c.get()) != nullptr;
    QCOMPARE(links, 1);
}

void DiagramViewTest::viewGoneLeavesNoControllerBehind()
{
    // A document with no frame, so the view and its controller are the only ones attached to it.
    CCanOpen4Doc doc;
    auto* view = new CCanOpen3View(&doc);
    CCanOpen3Controller* first = view->GetController();
    QCOMPARE(doc.GetController(), first);
    // A second model set on the viewport: the document sees the new controller.
    view->ResetModel();
    QVERIFY(view->GetController() != nullptr);
    QCOMPARE(doc.GetController(), view->GetController());
    // Deleting the view must clear the document's controller pointer before UpdateAll reaches the
    // model.
    delete view;
    QCOMPARE(doc.GetController(), nullptr);
    doc.GetModel()->UpdateAll();  // the listener went with the viewport
}

void DiagramViewTest::printsTheWholeDiagram()
{
    // A folder of this process: two builds may run this test at the same time.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath("dorvane-diagram-print.pdf");
    QFile::remove(pdf);
    int asked = 0;
    CCanOpen3View::PrintDialogPort saved = CCanOpen3View::PrintDialog();
    // Returning true stands for an accepted dialog; the lambda redirects output to a PDF so
    // printing leaves a file to check.
    CCanOpen3View::PrintDialog() = [&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    QVERIFY(Frame()->ExecuteCommand(ID_FILE_PRINT));
    // Restored before the checks, since a failing QCOMPARE returns from the test.
    CCanOpen3View::PrintDialog() = saved;
    QCOMPARE(asked, 1);
    QVERIFY(QFileInfo(pdf).size() > 0);
    QFile::remove(pdf);
}

void DiagramViewTest::previewAndPrintSetup()
{
    // Print Setup chooses landscape; Cancel on a later set-up keeps it.
    PageSetupPort savedSetup = PageSetupDialog();
    PageSetupDialog() = [](QPrinter& printer, QWidget*) {
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    QVERIFY(Frame()->ExecuteCommand(ID_FILE_PRINT_SETUP));
    // This lambda changes the printer it is given and then cancels, so a landscape result shows
    // that Cancel discards changes made inside the dialog.
    PageSetupDialog() = [](QPrinter& printer, QWidget*) {
        printer.setPageOrientation(QPageLayout::Portrait);
        return false;
    };
    QVERIFY(Frame()->ExecuteCommand(ID_FILE_PRINT_SETUP));
    PageSetupDialog() = savedSetup;
    QCOMPARE(SessionPrinter().pageLayout().orientation(), QPageLayout::Landscape);

    // The preview draws the diagram on a printer that has the session's set-up.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath("dorvane-diagram-preview.pdf");
    QFile::remove(pdf);
    int previews = 0;
    QPageLayout::Orientation seen = QPageLayout::Portrait;
    CCanOpen3View::PrintPreviewPort savedPreview = CCanOpen3View::PrintPreview();
    // Records the orientation the preview printer arrived with, then renders through the paint
    // callback into the PDF.
    CCanOpen3View::PrintPreview() = [&](QPrinter& printer, QWidget*, const std::function<void(QPrinter*)>& paint) {
        ++previews;
        seen = printer.pageLayout().orientation();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        paint(&printer);
    };
    QVERIFY(Frame()->ExecuteCommand(ID_FILE_PRINT_PREVIEW));
    CCanOpen3View::PrintPreview() = savedPreview;
    // Puts the session printer back to portrait so the landscape choice does not carry into other
    // tests.
    SessionPrinter().setPageOrientation(QPageLayout::Portrait);
    QCOMPARE(previews, 1);
    QCOMPARE(seen, QPageLayout::Landscape);
    QVERIFY(QFileInfo(pdf).size() > 0);
    QFile::remove(pdf);
}

void DiagramViewTest::backToLayoutShowsThePanesFirstPages()
{
    __eds_info__ info;
    info.edsPath = samplenet::EdsFile("TARN_DIO16.eds");
    m_dialogs->nodes.push_back({5, "TARN_DIO16.eds"});
    QCOMPARE(View()->GetController()->AddNodeFromDeviceFile(info), 1);
    QTabWidget* tabs = Doc()->GetFrame()->GetTabWindow();
    // Tab 1 is enabled once the project holds a device.
    QVERIFY(tabs->isTabEnabled(1));
    tabs->setCurrentIndex(1);
    QTabWidget* output = Frame()->GetOutputBar()->GetTabWindow();
    QTabWidget* workspace = Frame()->GetWorkspaceBar()->GetTabWindow();
    // Both panes are moved to their last pages first; switching back to the layout tab must return
    // each to page 0.
    output->setCurrentIndex(output->count() - 1);
    workspace->setCurrentIndex(workspace->count() - 1);
    tabs->setCurrentIndex(0);
    QCOMPARE(output->currentIndex(), 0);
    QCOMPARE(workspace->currentIndex(), 0);
}

void DiagramViewTest::screenshotOfTwelveDevicesInTwoGroups()
{
    CCanOpen3Model* model = Doc()->GetModel();
    CCanOpen3Controller* ctl = View()->GetController();
    auto* first = dynamic_cast<CCanGroup*>(model->GetChild(0));
    m_dialogs->groupNames = {"Line 2"};
    // The scripted dialog supplies the group's name, and the click at (60,330) places the group
    // and makes it current.
    QVERIFY(Frame()->ExecuteCommand(ID_NEW_GROUP));
    Click({60, 330});
    auto* second = dynamic_cast<CCanGroup*>(ctl->GetCurrentComponent());
    QVERIFY(second != nullptr && second != first);

    const char* files[] = {"TARN_PLC_M1.eds", "TARN_DIO16.eds", "TARN_AIO4.eds",
                           "TARN_SD200.eds",  "TARN_MBC8.eds",  "TARN_HMI_NV.eds"};
    int nodeId = 1;
    // Six device files per group give node ids 1 to 12, six in each group.
    for (CCanGroup* group : {first, second})
        for (const char* file : files) {
            // The selected group takes the device from the browser.
            ctl->Select(group);
            ctl->SetCurrentComponent(group);
            __eds_info__ info;
            info.edsPath = samplenet::EdsFile(file);
            m_dialogs->nodes.push_back({nodeId, file});
            QCOMPARE(ctl->AddNodeFromDeviceFile(info), 1);
            QCOMPARE(model->FindDevice(nodeId)->GetGroupId(), group->GetId());
            ++nodeId;
        }
    QCOMPARE(model->GetDeviceCount(), 12);
    // Device 3 is selected and current so the screenshot shows a selection.
    ctl->Select(model->FindDevice(3));
    ctl->SetCurrentComponent(model->FindDevice(3));
    View()->resize(1240, 620);
    // Events are processed so the resize is laid out and painted before grab.
    QCoreApplication::processEvents();
    const QImage shot = View()->grab().toImage();
    QVERIFY(!shot.isNull());
    // The screenshot goes under the build directory given by DORVANE_BINARY_DIR.
    const QString folder = QStringLiteral(DORVANE_BINARY_DIR "/screenshots");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(shot.save(folder + "/diagram-12-devices.png"));
}

// Creates the application object Qt needs and runs every private slot as a test.
QTEST_MAIN(DiagramViewTest)
#include "DiagramViewTest.moc"
