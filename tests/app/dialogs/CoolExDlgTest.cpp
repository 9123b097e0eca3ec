// "&Extended Styles..." in the running program: the dialog starts from the
// bars' looks, OK gives the chosen look to every toolbar and pane, Cancel
// changes nothing, and the looks come back with the window layout.
#include <QAbstractButton>
#include <QDockWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "CommandIds.h"
#include "CoolExDlg.h"
#include "LogView.h"
#include "MainFrame.h"
#include "OutputControlBar.h"
#include "ProjectWorkspaceWnd.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"

using namespace coollook;

// Each test starts the whole application with its own temporary settings and a scripted message
// box, and drops them again in cleanup.
class CoolExDlgTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithTheDefaultLooks();
    void traditionalToolbarsLoseTheCoolLook();
    void clearedPaneBordersTakeTheGrippersAlong();
    void fixedToolbarSizeKeepsEveryButtonInView();
    void cancelChangesNoBar();
    void looksComeBackWithTheLayout();

private:
    // Reads the frame from m_app on every call, so it follows the new application that
    // looksComeBackWithTheLayout creates.
    CMainFrame* Frame() const { return m_app->GetMainFrame(); }
    // Runs the command; act works on the dialog, which then ends with OK
    // (accepted) or Cancel.
    void Run(const std::function<void(CCoolExDlg&)>& act, bool ok);
    // True when any tool button on any toolbar has autoRaise set; the tests use this as the sign
    // of the cool look on toolbars.
    bool AnyFlatButton() const;

    // cleanup tears these down in reverse order: the application first, then pending deletes, then
    // the message box and the settings.
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<ScriptedMessageBox> m_boxes;
    std::unique_ptr<CCanOpen4App> m_app;
};

void CoolExDlgTest::init()
{
    // The temporary settings and the logging settings are in place before InitInstance, so the
    // application starts from them rather than from stored user settings.
    m_settings = std::make_unique<TempSettings>();
    m_boxes = std::make_unique<ScriptedMessageBox>();
    SetLogSettings(0, "", "");
    m_app = std::make_unique<CCanOpen4App>();
    QVERIFY(m_app->InitInstance({"Dorvane"}));
}

void CoolExDlgTest::cleanup()
{
    m_app.reset();
    // Runs the deleteLater calls queued while the application shut down, so its widgets are gone
    // before the message box hook and the settings are removed.
    ProcessDeferredDeletes();
    m_boxes.reset();
    m_settings.reset();
}

void CoolExDlgTest::Run(const std::function<void(CCoolExDlg&)>& act, bool ok)
{
    // The hook checks that the modal is a CCoolExDlg, runs act on it and, for OK, accepts it
    // itself; seen makes the test fail if the command never opened the dialog at all.
    ScriptedModals modals;
    bool seen = false;
    modals.inspect = [&](QDialog& dlg) {
        auto* styles = qobject_cast<CCoolExDlg*>(&dlg);
        QVERIFY(styles != nullptr);
        seen = true;
        act(*styles);
        if (ok) styles->accept();
    };
    // For Cancel the hook does not reject; the scripted Rejected answer is what ends the run.
    modals.Answer(ok ? QDialog::Accepted : QDialog::Rejected);
    QVERIFY(Frame()->ExecuteCommand(cmd::ID_EXTENDED_STYLES));
    QVERIFY(seen);
    // value(0) yields an empty string when no title was recorded, so a missing dialog fails this
    // compare instead of reading past the list.
    QCOMPARE(modals.titles.value(0), QString("Extended Cool Look Styles"));
}

bool CoolExDlgTest::AnyFlatButton() const
{
    for (const auto& [id, bar] : Frame()->GetToolBars())
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            if (button->autoRaise()) return true;
    return false;
}

void CoolExDlgTest::opensWithTheDefaultLooks()
{
    Run(
        [](CCoolExDlg& dlg) {
            QVERIFY(dlg.Control(IDC_TB_COOL_LOOK)->isChecked());
            QVERIFY(dlg.Control(IDC_CB_COOL_LOOK)->isChecked());
            // QVERIFY2 prints the id of the box that is not checked.
            for (int id : {1029, 1030, 1034, 1035, 1036, 1039}) QVERIFY2(dlg.Control(id)->isChecked(), qPrintable(QString::number(id)));
            QVERIFY(!dlg.Control(IDC_TB_GRIPPER_CLOSE)->isChecked());
            QVERIFY(dlg.Control(IDC_TB_GRIPPER_CLOSE)->isEnabled());
            QVERIFY(!dlg.Control(IDC_FIXED_SIZE)->isChecked());
            // Traditional disables the toolbar boxes; Cool Look brings them back.
            dlg.Control(IDC_TB_TRADITIONAL)->click();
            QVERIFY(!dlg.Control(IDC_TB_COOL_BORDERS)->isEnabled());
            QVERIFY(dlg.Control(IDC_CB_COOL_BORDERS)->isEnabled());
            dlg.Control(IDC_TB_COOL_LOOK)->click();
            QVERIFY(dlg.Control(IDC_TB_GRIPPER)->isEnabled());
            // The screenshot is taken before the dialog closes; whether saving succeeds is not
            // checked.
            dlg.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/screenshot-extended-styles.png"));
        },
        false);
}

void CoolExDlgTest::traditionalToolbarsLoseTheCoolLook()
{
    // Precondition: the default toolbars have flat buttons.
    QVERIFY(AnyFlatButton());
    Run([](CCoolExDlg& dlg) { dlg.Control(IDC_TB_TRADITIONAL)->click(); }, true);
    QVERIFY(!AnyFlatButton());
    QVERIFY(!Frame()->GetToolBarOptions().coolLook);
    for (const auto& [id, bar] : Frame()->GetToolBars()) {
        // Every toolbar loses all kLookBits in its extended style and can no longer be moved.
        QCOMPARE(Frame()->GetBarStyle(bar)->exStyle & kLookBits, 0u);
        QVERIFY(!bar->isMovable());
    }
    // The panes kept their look.
    QCOMPARE(Frame()->GetBarStyle(Frame()->GetWorkspaceBar())->exStyle, 0xF31u);
}

// "Fixed Toolbar Size": a toolbar no longer shrinks with a narrow window
// (its buttons would fold behind the extension button); back to dynamic
// size it gives way again. The fixed size follows the toolbar to a side dock.
void CoolExDlgTest::fixedToolbarSizeKeepsEveryButtonInView()
{
    // The frame is put into a normal window state first, so the 300 by 600 resize below is applied
    // to it.
    Frame()->showNormal();
    // Returns the largest amount by which a toolbar's preferred width exceeds its actual width; a
    // hint of 420 and a width of 280 give 140, and 0 means every toolbar gets its full width.
    auto narrowest = [this] {
        Frame()->resize(300, 600);
        // Lets the layout apply the resize before the widths are read.
        QCoreApplication::processEvents();
        int shortfall = 0;
        for (const auto& [id, bar] : Frame()->GetToolBars())
            shortfall = std::max(shortfall, bar->sizeHint().width() - bar->width());
        return shortfall;
    };
    // Precondition: at 300 pixels at least one toolbar is squeezed.
    QVERIFY(narrowest() > 0);

    Run([](CCoolExDlg& dlg) { dlg.Control(IDC_FIXED_SIZE)->click(); }, true);
    QCOMPARE(narrowest(), 0);
    // A fixed toolbar pins its minimum size to its size hint, which is why the narrow window can
    // no longer shrink it.
    for (const auto& [id, bar] : Frame()->GetToolBars()) QCOMPARE(bar->minimumSize(), bar->sizeHint());
    QToolBar* zoom = Frame()->GetToolBar(0xE809);
    // Moved to the left dock, the zoom toolbar turns vertical, and its minimum size follows the
    // new, taller hint.
    Frame()->addToolBar(Qt::LeftToolBarArea, zoom);
    QCoreApplication::processEvents();
    QCOMPARE(zoom->orientation(), Qt::Vertical);
    QVERIFY(zoom->minimumHeight() > zoom->minimumWidth());
    QCOMPARE(zoom->minimumSize(), zoom->sizeHint());

    Run([](CCoolExDlg& dlg) { dlg.Control(IDC_FIXED_SIZE)->click(); }, true);
    // The second click turns the fixed size off again; the zoom toolbar goes back to the top so
    // narrowest measures it horizontal once more.
    Frame()->addToolBar(Qt::TopToolBarArea, zoom);
    QVERIFY(narrowest() > 0);
}

void CoolExDlgTest::clearedPaneBordersTakeTheGrippersAlong()
{
    Run([](CCoolExDlg& dlg) {
        dlg.Control(IDC_CB_COOL_BORDERS)->click();
        QVERIFY(!dlg.Control(IDC_CB_GRIPPER)->isEnabled());
        // Clearing the pane borders disables the gripper box but leaves it checked; the same run
        // also turns on the fixed toolbar size.
        QVERIFY(dlg.Control(IDC_CB_GRIPPER)->isChecked());
        dlg.Control(IDC_FIXED_SIZE)->click();
    }, true);
    for (QDockWidget* dock : {static_cast<QDockWidget*>(Frame()->GetWorkspaceBar()),
                              static_cast<QDockWidget*>(Frame()->GetOutputBar())}) {
        QCOMPARE(Frame()->GetBarStyle(dock)->exStyle, 0x031u);
        // In Qt a non-null title bar widget replaces the dock's own title bar.
        QVERIFY(dock->titleBarWidget() != nullptr);  // no gripper, no title bar
        QVERIFY(!dock->features().testFlag(QDockWidget::DockWidgetClosable));
    }
    // Only the fixed size reaches the toolbars, so they keep their flat cool-look buttons.
    for (const auto& [id, bar] : Frame()->GetToolBars()) QCOMPARE(Frame()->GetBarStyle(bar)->style, CBRS_SIZE_FIXED);
    QVERIFY(AnyFlatButton());
}

void CoolExDlgTest::cancelChangesNoBar()
{
    Run([](CCoolExDlg& dlg) {
        // Both traditional options are clicked and then cancelled; the toolbars stay flat, and the
        // output pane keeps its value and Qt's own title bar.
        dlg.Control(IDC_TB_TRADITIONAL)->click();
        dlg.Control(IDC_CB_TRADITIONAL)->click();
    }, false);
    QVERIFY(AnyFlatButton());
    QCOMPARE(Frame()->GetBarStyle(Frame()->GetOutputBar())->exStyle, 0xF31u);
    QVERIFY(Frame()->GetOutputBar()->titleBarWidget() == nullptr);
}

void CoolExDlgTest::looksComeBackWithTheLayout()
{
    // Only the pane look changes here, so after the restart the toolbars are still expected to be
    // flat.
    Run([](CCoolExDlg& dlg) { dlg.Control(IDC_CB_TRADITIONAL)->click(); }, true);
    QVERIFY(Frame()->GetOutputBar()->titleBarWidget() != nullptr);
    // The layout is saved into the temporary settings, which stay alive across the restart, so the
    // new application reads the looks back from them.
    Frame()->SaveLayout();
    m_app.reset();
    // Done in the same order as cleanup before a second application is built.
    ProcessDeferredDeletes();
    m_app = std::make_unique<CCanOpen4App>();
    QVERIFY(m_app->InitInstance({"Dorvane"}));
    QCOMPARE(Frame()->GetBarStyle(Frame()->GetOutputBar())->exStyle, 0x031u);
    QVERIFY(Frame()->GetOutputBar()->titleBarWidget() != nullptr);
    QVERIFY(AnyFlatButton());
}

QTEST_MAIN(CoolExDlgTest)
#include "CoolExDlgTest.moc"
