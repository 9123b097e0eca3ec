// The whole program with a project of twelve sample devices: the
// Connections tab shows the matrix, a click opens the pair in the PDO page
// of the output pane, a double click maps two objects, the editor connects
// them, and the project is marked modified. Screenshots of the main window
// go into the build folder.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include "../model/network/ConnectTestSupport.h"
#include "CanOpen4Doc.h"
#include "ChildFrame.h"
#include "CommandIds.h"
#include "GridViewEx.h"
#include "LogView.h"
#include "MainFrame.h"
#include "ObjDictNode.h"
#include "OutputControlBar.h"
#include "PdoTabRoot.h"
#include "PdoTabTplEx.h"
#include "PdoTabView.h"
#include "ProjectWorkspaceWnd.h"
#include "PdoViewTestSupport.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"

using conntest::MappingValues;


class ConnectionsTabTest : public QObject {
    Q_OBJECT
private slots:
    // Settings, a temporary folder and the scripted message boxes and file dialogs exist before
    // the application starts. A new project filled with the twelve devices is saved as line.dvx
    // and closed, so each test reopens the same saved state, saved connections included. Deferred
    // deletions are flushed so the closed document's windows are gone before the test body runs.
    void init()
    {
        settings = std::make_unique<TempSettings>();
        dir = std::make_unique<QTemporaryDir>();
        boxes = std::make_unique<ScriptedMessageBox>();
        dialogs = std::make_unique<ScriptedFileDialogs>();
        app = std::make_unique<CCanOpen4App>();
        QVERIFY(app->InitInstance({"Dorvane"}));
        CCanOpen4Doc* doc = app->OnFileNew();
        pdoviews::BuildTwelveDevices(*doc->GetModel());
        path = dir->filePath("line.dvx");
        QVERIFY(doc->DoSave(path.toStdString()));
        QVERIFY(app->CloseDocument(doc));
        ProcessDeferredDeletes();
    }
    void cleanup()
    {
        // Teardown runs in reverse: the application goes first and its deferred deletions are
        // processed while the scripted dialogs, boxes and settings still exist, then those helpers
        // go in reverse order of creation.
        app.reset();
        ProcessDeferredDeletes();
        dialogs.reset();
        boxes.reset();
        dir.reset();
        settings.reset();
    }

    void userConnectsTwoObjectsFromTheMatrix()
    {
        CCanOpen4Doc* doc = OpenShown();
        QVERIFY(doc != nullptr);
        CMainFrame* frame = app->GetMainFrame();
        CChildFrame* child = doc->GetFrame();
        QVERIFY(child->IsConnectionsTabEnabled());
        // Index 1 of the child frame's tabs is the Connections tab. Processing events lets the
        // activation run before the matrix, output pane and workspace are queried.
        child->GetTabWindow()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        auto* matrix = dynamic_cast<CGridViewEx*>(child->GetConnectionsView());
        QVERIFY(matrix != nullptr);
        matrix->EnsureLayoutNow();
        QCOMPARE(matrix->GetRowHeaderRoot()->GetChildCount(), 12);
        // Activating the tab shows the PDO page and the PDO list.
        QCOMPARE(frame->GetOutputBar()->GetTabWindow()->currentIndex(), 1);
        QCOMPARE(frame->GetWorkspaceBar()->GetTabWindow()->currentIndex(), 1);
        // The saved connection shows its dot.
        int dots = 0;
        for (QSTableCell* r : matrix->GetRowLeaves())
            for (QSTableCell* c : matrix->GetColumnLeaves()) dots += matrix->IsCrossingConnected(r, c) != 0;
        QVERIFY(dots >= 1);
        frame->grab().save(pdoviews::ScreenshotPath("app-connections.png"));

        // Two unassigned objects of equal size on different devices.
        CCanOpen3Model& model = *doc->GetModel();
        QSTableCell* row = nullptr;
        QSTableCell* column = nullptr;
        // The search pairs the first unassigned transmit object with an unassigned receive object
        // on another device of the same bit size, so the later connect can succeed. Null checks
        // cover keys that FindNodeByKey does not resolve.
        for (QSTableCell* r : matrix->GetRowLeaves()) {
            const ConnectionEnd tx = matrix->GetCellConnectionEnd(r);
            if (tx.pdoIndex != 0 || tx.objectKey == 0) continue;
            const CObjDictNode* txObject = model.FindDevice(tx.nodeId)->FindNodeByKey(tx.objectKey);
            for (QSTableCell* c : matrix->GetColumnLeaves()) {
                const ConnectionEnd rx = matrix->GetCellConnectionEnd(c);
                if (rx.nodeId == tx.nodeId || rx.pdoIndex != 0 || rx.objectKey == 0) continue;
                const CObjDictNode* rxObject = model.FindDevice(rx.nodeId)->FindNodeByKey(rx.objectKey);
                if (txObject && rxObject && txObject->GetBitSize() == rxObject->GetBitSize()) {
                    row = r;
                    column = c;
                    break;
                }
            }
            if (row) break;
        }
        QVERIFY(row != nullptr);
        const int txNode = matrix->GetCellConnectionEnd(row).nodeId;
        const int rxNode = matrix->GetCellConnectionEnd(column).nodeId;
        const DWORD txObject = matrix->GetCellConnectionEnd(row).objectKey;
        const DWORD rxObject = matrix->GetCellConnectionEnd(column).objectKey;
        // The offsets 700 and 300 place the chosen crossing inside the matrix of the 1400x900 main
        // window.
        matrix->GetArea()->horizontalScrollBar()->setValue(std::max(0, column->GetRect().left - 700));
        matrix->GetArea()->verticalScrollBar()->setValue(std::max(0, row->GetRect().top - 300));
        const QPoint at = pdoviews::Centre(*matrix, row, column);

        // A click loads the pair into the PDO page of the output pane: pane 0 holds the transmit
        // record and pane 1 the receive record.
        QTest::mouseClick(matrix->GetArea()->viewport(), Qt::LeftButton, {}, at);
        PdoTabView* editor = frame->GetOutputBar()->GetPdoView();
        auto panes = editor->GetMappingPanes();
        QVERIFY(panes.size() >= 2);
        QCOMPARE(panes[0]->GetRecord().nodeId, txNode);
        QCOMPARE(panes[1]->GetRecord().nodeId, rxNode);

        // The double click maps the objects and marks the project modified. The panes are read
        // again because their selected PDOs are only known after the mapping.
        QTest::mouseDClick(matrix->GetArea()->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(doc->IsModified());
        CCanDevice* txDevice = model.FindDevice(txNode);
        panes = editor->GetMappingPanes();
        CCanPdo* txPdo = panes[0]->GetSelectedPdo();
        CCanPdo* rxPdo = panes[1]->GetSelectedPdo();
        QVERIFY(txPdo != nullptr && rxPdo != nullptr);
        QVERIFY(txPdo->FindMappingPosition(txDevice->FindNodeByKey(txObject)) != 0);

        // The free PDOs mapped other objects before: the user empties those
        // rows, then connects the pair in the editor.
        const DWORD keep[2] = {txObject, rxObject};
        // keep[p] is the object pane p must retain. Every row of each pane that is neither empty
        // nor that object is opened in column 0 and committed, before the Connected box is
        // clicked.
        for (int p = 0; p < 2; ++p)
            for (int r = 0; r < PdoTabTplEx::kRows; ++r) {
                const MappingRow& mapped = panes[p]->GetRows()[r];
                if (mapped.kind == MappingRow::Empty || MakeObjDictKey(mapped.index, mapped.sub) == keep[p]) continue;
                panes[p]->EditCell(r, 0);
                panes[p]->CommitInPlace(0);
            }
        QTest::mouseClick(editor->GetRoot()->ConnectedBox(), Qt::LeftButton);
        std::string texts;
        // The rows' two text columns are gathered only to go, with the last message box text, into
        // the failure message if the connect did not happen.
        for (auto* pane : panes) for (const auto& r : pane->GetRows()) texts += r.text[0] + "/" + r.text[1] + " ";
        QVERIFY2(txPdo->IsConnected(), (boxes->LastText() + " " + texts).c_str());
        QVERIFY(rxPdo->IsConnected());
        QCOMPARE(txPdo->GetCobId(), rxPdo->GetCobId());
        QCoreApplication::processEvents();
        matrix->EnsureLayoutNow();
        // After the connection the matrix is laid out again and must show more connected crossings
        // than before.
        int after = 0;
        for (QSTableCell* r : matrix->GetRowLeaves())
            for (QSTableCell* c : matrix->GetColumnLeaves()) after += matrix->IsCrossingConnected(r, c) != 0;
        QVERIFY(after > dots);
        frame->grab().save(pdoviews::ScreenshotPath("app-connected.png"));

        // The filter commands reach the matrix through the main window.
        const size_t rows = matrix->GetRowLeaves().size();
        // The filter command is sent to the main window, not to the matrix, and still reduces the
        // matrix rows.
        QVERIFY(frame->ExecuteCommand(cmd::ID_PDO_NONE));
        matrix->EnsureLayoutNow();
        QVERIFY(matrix->GetRowLeaves().size() < rows);
    }

    void connectCommandConnectsThePairOnThePdoPage()
    {
        CCanOpen4Doc* doc = OpenShown();
        QVERIFY(doc != nullptr);
        CMainFrame* frame = app->GetMainFrame();
        PdoTabView* editor = frame->GetOutputBar()->GetPdoView();
        // The Edit menu item and the PDO toolbar button.
        const std::vector<QAction*> actions = frame->ActionsFor(cmd::ID_CONNECT);
        QVERIFY(actions.size() >= 2);
        auto enabled = [&] {
            for (QAction* action : actions)
                if (!action->isEnabled()) return false;
            return true;
        };
        auto disabled = [&] {
            for (QAction* action : actions)
                if (action->isEnabled()) return false;
            return true;
        };
        QVERIFY(disabled());  // nothing on the page yet

        CCanOpen3Model& model = *doc->GetModel();
        CCanPdo* txPdo = nullptr;
        CCanPdo* rxPdo = nullptr;
        CCanPdo* otherSize = nullptr;
        FindPairs(model, txPdo, rxPdo, otherSize);
        QVERIFY(txPdo != nullptr && rxPdo != nullptr && otherSize != nullptr);

        // A pair whose sizes differ: refused with the model's message, the
        // mappings rolled back, the command still offered.
        const std::vector<DWORD> txBefore = MappingValues(*txPdo);
        const std::vector<DWORD> otherBefore = MappingValues(*otherSize);
        editor->EditPair(Key(txPdo), Key(otherSize));
        QVERIFY(enabled());
        // Earlier boxes are cleared so that LastText can only come from this command.
        boxes->shown.clear();
        QVERIFY(frame->ExecuteCommand(cmd::ID_CONNECT));
        QCOMPARE(boxes->LastText(), std::string("Can not connect PDO with different sizes"));
        QVERIFY(!txPdo->IsConnected() && !otherSize->IsConnected());
        QCOMPARE(MappingValues(*txPdo), txBefore);
        QCOMPARE(MappingValues(*otherSize), otherBefore);
        QVERIFY(!editor->GetRoot()->ConnectedBox()->isChecked());
        QVERIFY(enabled());

        // A pair that fits: connected as the "Connected" box does it.
        editor->EditPair(Key(txPdo), Key(rxPdo));
        QVERIFY(enabled());
        boxes->shown.clear();
        QVERIFY(frame->ExecuteCommand(cmd::ID_CONNECT));
        QVERIFY2(txPdo->IsConnected(), boxes->LastText().c_str());
        QVERIFY(rxPdo->IsConnected());
        QCOMPARE(txPdo->GetCobId(), rxPdo->GetCobId());
        QVERIFY(doc->IsModified());
        QVERIFY(editor->GetRoot()->ConnectedBox()->isChecked());
        // Once connected, the COB-ID edit is disabled and the command is no longer offered.
        QVERIFY(!editor->GetRoot()->CobIdEdit()->isEnabled());
        QVERIFY(disabled());  // nothing left to connect

        // Disconnected with the box: the command is offered again.
        QTest::mouseClick(editor->GetRoot()->ConnectedBox(), Qt::LeftButton);
        QVERIFY(!txPdo->IsConnected());
        QVERIFY(enabled());
        // A page without a receive PDO has no pair.
        PdoTabTplEx* rxPane = editor->GetMappingPanes()[1];
        // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand to run
        // the page's reaction to choosing the first device entry.
        rxPane->DeviceCombo()->setCurrentIndex(0);
        emit rxPane->DeviceCombo()->activated(0);
        QVERIFY(disabled());
    }

private:
    // The saved project opened in a shown main window; null when it fails.
    CCanOpen4Doc* OpenShown()
    {
        // Opens the saved project, then sizes and shows the main window. It returns null if
        // opening fails or the window is never exposed.
        CCanOpen4Doc* doc = app->OpenDocumentFile(path.toStdString());
        CMainFrame* frame = app->GetMainFrame();
        frame->resize(1400, 900);
        frame->show();
        return doc != nullptr && QTest::qWaitForWindowExposed(frame) ? doc : nullptr;
    }

    static PdoSelectionKey Key(CCanPdo* pdo)
    {
        // The key pairs the device's node id with the PDO key from its communication index and
        // direction, 1 for transmit and 0 for receive.
        return {pdo->GetDevice()->GetNodeId(), MakePdoKey(pdo->GetCommIndex(), pdo->IsTransmitPdo() ? 1 : 0)};
    }

    // An unconnected transmit PDO with mapped objects, an unconnected
    // receive PDO of another device that fits it under "Match", and one that
    // maps another number of bits.
    static void FindPairs(CCanOpen3Model& model, CCanPdo*& tx, CCanPdo*& rx, CCanPdo*& otherSize)
    {
        // For each unconnected transmit PDO with mapped bits, rx and otherSize are reset so both
        // belong to the same candidate. rx is the first receive PDO of another device with equal
        // bits and an equal mapping sub number, and otherSize is the first with different bits.
        // For example, a 32-bit candidate in two entries is matched by 32 bits in two entries, 16
        // bits becomes otherSize, and 32 bits in one entry is neither. If no candidate has both,
        // tx stays unset.
        for (CCanDevice* producer : model.GetDevices()) {
            std::vector<CCanPdo*> txPdos;
            producer->GetPdos(txPdos, 1, TRUE);
            for (CCanPdo* candidate : txPdos) {
                if (candidate->IsConnected() || candidate->GetMappedBits() == 0) continue;
                rx = otherSize = nullptr;
                for (CCanDevice* consumer : model.GetDevices()) {
                    if (consumer == producer) continue;
                    std::vector<CCanPdo*> rxPdos;
                    consumer->GetPdos(rxPdos, 0, TRUE);
                    for (CCanPdo* r : rxPdos) {
                        if (r->IsConnected() || r->GetMappedBits() == 0) continue;
                        const bool fits = r->GetMappedBits() == candidate->GetMappedBits() &&
                                          r->GetMappingSubNumber() == candidate->GetMappingSubNumber();
                        if (fits && rx == nullptr) rx = r;
                        if (r->GetMappedBits() != candidate->GetMappedBits() && otherSize == nullptr) otherSize = r;
                    }
                }
                if (rx != nullptr && otherSize != nullptr) {
                    tx = candidate;
                    return;
                }
            }
        }
    }

    // Every member is rebuilt by init and released by cleanup; path names the saved project file
    // that each test reopens.
    std::unique_ptr<TempSettings> settings;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedMessageBox> boxes;
    std::unique_ptr<ScriptedFileDialogs> dialogs;
    std::unique_ptr<CCanOpen4App> app;
    QString path;
};

QTEST_MAIN(ConnectionsTabTest)
#include "ConnectionsTabTest.moc"
