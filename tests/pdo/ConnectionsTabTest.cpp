// The whole program with a project of twelve sample devices: the
// Connections tab shows the matrix, a click opens the pair in the PDO page
// of the output pane, a double click maps two objects, the editor connects
// them, and the project is marked modified. Screenshots of the main window
// go into the build folder.
#include <QCheckBox>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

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


class ConnectionsTabTest : public QObject {
    Q_OBJECT
private slots:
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
        app.reset();
        ProcessDeferredDeletes();
        dialogs.reset();
        boxes.reset();
        dir.reset();
        settings.reset();
    }

    void userConnectsTwoObjectsFromTheMatrix()
    {
        CCanOpen4Doc* doc = app->OpenDocumentFile(path.toStdString());
        QVERIFY(doc != nullptr);
        CMainFrame* frame = app->GetMainFrame();
        frame->resize(1400, 900);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        CChildFrame* child = doc->GetFrame();
        QVERIFY(child->IsConnectionsTabEnabled());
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
        matrix->GetArea()->horizontalScrollBar()->setValue(std::max(0, column->GetRect().left - 700));
        matrix->GetArea()->verticalScrollBar()->setValue(std::max(0, row->GetRect().top - 300));
        const QPoint at = pdoviews::Centre(*matrix, row, column);

        QTest::mouseClick(matrix->GetArea()->viewport(), Qt::LeftButton, {}, at);
        PdoTabView* editor = frame->GetOutputBar()->GetPdoView();
        auto panes = editor->GetMappingPanes();
        QVERIFY(panes.size() >= 2);
        QCOMPARE(panes[0]->GetRecord().nodeId, txNode);
        QCOMPARE(panes[1]->GetRecord().nodeId, rxNode);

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
        for (int p = 0; p < 2; ++p)
            for (int r = 0; r < PdoTabTplEx::kRows; ++r) {
                const MappingRow& mapped = panes[p]->GetRows()[r];
                if (mapped.kind == MappingRow::Empty || MakeObjDictKey(mapped.index, mapped.sub) == keep[p]) continue;
                panes[p]->EditCell(r, 0);
                panes[p]->CommitInPlace(0);
            }
        QTest::mouseClick(editor->GetRoot()->ConnectedBox(), Qt::LeftButton);
        std::string texts;
        for (auto* pane : panes) for (const auto& r : pane->GetRows()) texts += r.text[0] + "/" + r.text[1] + " ";
        QVERIFY2(txPdo->IsConnected(), (boxes->LastText() + " " + texts).c_str());
        QVERIFY(rxPdo->IsConnected());
        QCOMPARE(txPdo->GetCobId(), rxPdo->GetCobId());
        QCoreApplication::processEvents();
        matrix->EnsureLayoutNow();
        int after = 0;
        for (QSTableCell* r : matrix->GetRowLeaves())
            for (QSTableCell* c : matrix->GetColumnLeaves()) after += matrix->IsCrossingConnected(r, c) != 0;
        QVERIFY(after > dots);
        frame->grab().save(pdoviews::ScreenshotPath("app-connected.png"));

        // The filter commands reach the matrix through the main window.
        const size_t rows = matrix->GetRowLeaves().size();
        QVERIFY(frame->ExecuteCommand(cmd::ID_PDO_NONE));
        matrix->EnsureLayoutNow();
        QVERIFY(matrix->GetRowLeaves().size() < rows);
    }

private:
    std::unique_ptr<TempSettings> settings;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedMessageBox> boxes;
    std::unique_ptr<ScriptedFileDialogs> dialogs;
    std::unique_ptr<CCanOpen4App> app;
    QString path;
};

QTEST_MAIN(ConnectionsTabTest)
#include "ConnectionsTabTest.moc"
