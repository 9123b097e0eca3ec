// The device dialogs reached from the diagram's commands in the running
// program: each opens on a placed sample device, its edits reach the model,
// and the project asks to be saved afterwards, also after Escape once
// something was written.
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "CanDevice.h"
#include "CanOpen3Controller.h"
#include "CanOpen3View.h"
#include "CanOpen3Viewport.h"
#include "CanOpen4App.h"
#include "CanOpen4Doc.h"
#include "ChildFrame.h"
#include "CommandIds.h"
#include "DeviceAccessDlg.h"
#include "DeviceDialogs.h"
#include "DiagramTestSupport.h"
#include "MainFrame.h"
#include "ObjDictNode.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"

using namespace cmd;

class DeviceDialogsRoadTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commandsOpenTheDialogsAndMarkTheProject();

private:
    CMainFrame* Frame() const { return m_app->GetMainFrame(); }
    CCanOpen4Doc* Doc() const { return m_app->GetDocuments().at(0); }
    // Reached through the first document's frame; Click and Place need this to be the diagram
    // view, since they use its controller and viewport.
    CCanOpen3View* View() const { return dynamic_cast<CCanOpen3View*>(Doc()->GetFrame()->GetLayoutView()); }
    void Click(DiagramPoint p)
    {
        // The controller's current transform maps the diagram point to viewport pixels, so the
        // click lands where the object is drawn at the present zoom and scroll.
        const DiagramPoint w = View()->GetController()->GetTransform().DiagramToWindow(p);
        QWidget* surface = View()->GetViewport()->viewport();
        // A press followed by a release makes one click; the release reports Qt::NoButton as held
        // because the left button has just been let go.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPoint(w.x, w.y), surface->mapToGlobal(QPoint(w.x, w.y)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            // sendEvent delivers synchronously, so the click has been handled by the time Click
            // returns.
            QCoreApplication::sendEvent(surface, &event);
        }
    }
    // Returns null if the new-node command fails or no device with that node id exists after the
    // click.
    CCanDevice* Place(int nodeId, const char* file, DiagramPoint at)
    {
        // The scripted dialogs answer the new-node prompt from this queue, so the entry has to be
        // pushed before the command runs.
        m_dialogs->nodes.push_back({nodeId, file});
        if (!Frame()->ExecuteCommand(ID_NEW_NODE)) return nullptr;
        Click(at);
        return Doc()->GetModel()->FindDevice(nodeId);
    }

    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<ScriptedMessageBox> m_boxes;
    std::unique_ptr<ScriptedDiagramDialogs> m_dialogs;
    std::unique_ptr<CCanOpen4App> m_app;
};

void DeviceDialogsRoadTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    m_boxes = std::make_unique<ScriptedMessageBox>();
    m_app = std::make_unique<CCanOpen4App>();
    QVERIFY(m_app->InitInstance({"Dorvane"}));
    // Node placement is scripted; the device dialogs are the real ones.
    m_dialogs = std::make_unique<ScriptedDiagramDialogs>();
    InstallDeviceDialogs();
    Frame()->resize(1280, 800);
    Frame()->show();
    QCoreApplication::processEvents();
}

void DeviceDialogsRoadTest::cleanup()
{
    m_app.reset();
    ProcessDeferredDeletes();
    m_dialogs.reset();
    m_boxes.reset();
    m_settings.reset();
}

void DeviceDialogsRoadTest::commandsOpenTheDialogsAndMarkTheProject()
{
    CCanDevice* master = Place(1, "TARN_PLC_M1.eds", {500, 300});
    CCanDevice* slave = Place(5, "TARN_DIO16.eds", {800, 300});
    QVERIFY(master && slave);
    // Selecting the master makes it the target of the device commands; UpdateCommandStates
    // refreshes the enabled flags that QueryCommand reads below.
    Click(master->GetBounds().Center());
    Frame()->UpdateCommandStates();
    // Each modal run records its title in titles and runs inspect on the dialog; Answer is set
    // before each command to the result that section's lambda ends with.
    ScriptedModals modals;

    // PLC parameters: the block is confirmed under the node id.
    Doc()->SetModifiedFlag(false);
    QVERIFY(Frame()->QueryCommand(ID_PLC_PARAMETERS).enabled);
    modals.Answer(QDialog::Accepted);
    modals.inspect = [](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("ctl1119"))->setText(QStringLiteral("3"));
        d.accept();
    };
    QVERIFY(Frame()->ExecuteCommand(ID_PLC_PARAMETERS));
    QCOMPARE(modals.titles.last(), QStringLiteral("PLC Parameters"));
    QCOMPARE(master->GetPlcParams().Default_SlotNumber, 3);
    // Node id 1 is the id the master was placed with.
    QCOMPARE(master->GetPlcParams().configuredNodeId, 1);
    QVERIFY(Doc()->IsModified());

    // Object dictionary: a committed value stays, and marks the project, after Escape.
    Doc()->SetModifiedFlag(false);
    modals.Answer(QDialog::Rejected);
    modals.inspect = [](QDialog& d) {
        auto& page = static_cast<CDeviceAccessDlg&>(d);
        page.Tree()->setCurrentItem(page.FindItem(MakeObjDictKey(0x1006, 0)));
        d.findChild<QPushButton*>(QStringLiteral("ctl1094"))->click();
        auto* edit = d.findChild<QLineEdit*>(QStringLiteral("ctl1096"));
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("2000"));
        // Moving the selection to another entry before reject is what commits the typed value, so
        // it survives the Escape and still marks the project.
        page.Tree()->setCurrentItem(page.FindItem(MakeObjDictKey(0x1000, 0)));
        d.reject();
    };
    QVERIFY(Frame()->ExecuteCommand(ID_OBJECT_DICTIONARY));
    QCOMPARE(modals.titles.last(), QStringLiteral("Object Dictionary"));
    QCOMPARE(master->FindNode(0x1006, 0)->GetValue(), std::string("2000"));
    QVERIFY(Doc()->IsModified());

    // CANopen manager: closed untouched, nothing to save.
    Doc()->SetModifiedFlag(false);
    modals.Answer(QDialog::Rejected);
    modals.inspect = [](QDialog& d) { d.reject(); };
    QVERIFY(Frame()->ExecuteCommand(ID_CANOPEN_MANAGER));
    // Only the prefix is checked; the rest of the title is not compared.
    QVERIFY(modals.titles.last().startsWith(QStringLiteral("CANopen Manager - ")));
    QVERIFY(!Doc()->IsModified());

    // Heartbeat: the producer time written by OK.
    modals.Answer(QDialog::Accepted);
    modals.inspect = [](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("ctl1063"))->setText(QStringLiteral("250"));
        d.accept();
    };
    QVERIFY(Frame()->ExecuteCommand(ID_HEARTBEAT_CONFIG));
    QCOMPARE(modals.titles.last(), QStringLiteral("Heart beat configuration"));
    QCOMPARE(master->FindNode(0x1017, 0)->GetValue(), std::string("250"));
    QVERIFY(Doc()->IsModified());
}

QTEST_MAIN(DeviceDialogsRoadTest)
#include "DeviceDialogsRoadTest.moc"
