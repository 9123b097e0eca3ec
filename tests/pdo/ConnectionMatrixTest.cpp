// The Connections tab as a user sees it: a twelve-device network read from
// the sample library, painted, hovered, clicked and double-clicked. Saves
// screenshots into the build folder.
#include <QScrollBar>
#include <QTest>
#include <vector>

#include "CanOpen4Doc.h"
#include "CommandIds.h"
#include "GridViewEx.h"
#include "PdoViewTestSupport.h"
#include "ScriptedMessageBox.h"

using pdoviews::Centre;
using pdoviews::ScreenshotPath;

namespace {

class RecordingEditor : public IPdoPairEditor {
public:
    int EditPair(const PdoSelectionKey& tx, const PdoSelectionKey& rx) override
    {
        pairs.push_back({tx, rx});
        return 1;
    }
    std::intptr_t ConnectShown(int connect, int match) override
    {
        connects.push_back({connect, match});
        return 1;
    }
    std::vector<std::pair<PdoSelectionKey, PdoSelectionKey>> pairs;
    std::vector<std::pair<int, int>> connects;
};

}  // namespace

class ConnectionMatrixTest : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a fresh document and view, built in this order. The twelve devices go into
    // the model before the view receives the document. The recording editor is attached before the
    // view is shown and initialised, so the first click already reaches it. The 1280x800 size
    // makes the table wider than the viewport. Waiting for exposure means later mouse events land
    // on a window that has been painted.
    void init()
    {
        // The editor member outlives each test's view, so its records from the previous test are
        // dropped here.
        editor.pairs.clear();
        editor.connects.clear();
        doc = std::make_unique<CCanOpen4Doc>();
        pdoviews::BuildTwelveDevices(*doc->GetModel());
        view = std::make_unique<CGridViewEx>();
        view->SetDocument(doc.get());
        view->SetEditor(&editor);
        view->resize(1280, 800);
        view->show();
        view->OnInitialUpdate();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    void cleanup()
    {
        // The view was given the document's raw pointer, so it is destroyed first, while that
        // pointer still points at a live document.
        view.reset();
        doc.reset();
    }

    void showsEveryDevicesPdos()
    {
        QCOMPARE(view->GetRowHeaderRoot()->GetChildCount(), 12);
        QVERIFY(!view->GetRowLeaves().empty());
        QVERIFY(!view->GetColumnLeaves().empty());
        // A table wider than the viewport means horizontal scrolling exists, which the later tests
        // undo with GetScrollPosition when they turn table coordinates into viewport points.
        QVERIFY(view->GetTableRect().Width() > view->GetArea()->viewport()->width());
        // The saved connections show their dots.
        int dots = 0;
        // Every row leaf is crossed with every column leaf, and a nonzero IsCrossingConnected
        // counts as one dot.
        for (QSTableCell* r : view->GetRowLeaves())
            for (QSTableCell* c : view->GetColumnLeaves()) dots += view->IsCrossingConnected(r, c) != 0;
        QVERIFY(dots >= 2);
        view->grab().save(ScreenshotPath("matrix.png"));
    }

    // Device captions read across their columns (and upwards along their
    // rows), also for a device with a single PDO: no device caption turns
    // the device level into a deep band. What does not fit ends in an
    // ellipsis in the view's font.
    void deviceCaptionsAddNoBlankBand()
    {
        // Layout is forced first so the header cells' widths and heights are final before they are
        // measured.
        view->EnsureLayoutNow();
        int single = 0;
        // Only non-leaf children of each header root are device cells. Row-header captions are
        // turned and column-header ones are not, so the thin side under 40 px is the width on the
        // row side and the height on the column side.
        for (QSTableCell* root : {view->GetColumnHeaderRoot(), view->GetRowHeaderRoot()}) {
            for (QSTableCell* device = root->FirstChild(); device != nullptr; device = device->Next()) {
                if (device->IsLeaf()) continue;
                single += device->GetChildCount() == 1 ? 1 : 0;
                QCOMPARE(device->IsTextTurned(), root == view->GetRowHeaderRoot() ? 1 : 0);
                QVERIFY(root == view->GetRowHeaderRoot() ? device->GetWidth() < 40 : device->GetHeight() < 40);
            }
        }
        QVERIFY(single > 0);  // the network has devices with a single PDO on a side
        const std::string caption = "10 TARN DIO16";
        // Eliding into 40 px must end in the ellipsis character, and the text's extent minus the
        // two margins must fit 40 px. With 1000 px there is room, so the caption comes back
        // unchanged.
        const std::string cut = view->GetSurface().ElideText(caption, 40);
        QVERIFY(QString::fromStdString(cut).endsWith(QChar(0x2026)));
        QVERIFY(view->GetSurface().GetTextExtent(cut).cx - 2 * view->GetSurface().GetMargin() <= 40);
        QCOMPARE(view->GetSurface().ElideText(caption, 1000), caption);
    }

    void hoverMarksTheCrossingAndShowsTheCaption()
    {
        // An arbitrary crossing, the fourth row leaf and third column leaf. Moving onto its centre
        // makes both the hot row and the hot column.
        QSTableCell* row = view->GetRowLeaves()[3];
        QSTableCell* column = view->GetColumnLeaves()[2];
        const QPoint at = Centre(*view, row, column);
        QTest::mouseMove(view->GetArea()->viewport(), at);
        QCOMPARE(view->GetHotRow(), row);
        QCOMPARE(view->GetHotColumn(), column);
        // Over a header the full caption shows after the pause.
        const QPoint header(column->GetRect().left + 5 - view->GetScrollPosition().x(), column->GetRect().top + 5);
        QTest::mouseMove(view->GetArea()->viewport(), header);
        QCOMPARE(view->GetHotRow(), nullptr);
        // The caption waits for an 800 ms pause; the wide limit only matters on a loaded
        // machine under the sanitizers, a passing run returns as soon as it shows.
        QTRY_VERIFY_WITH_TIMEOUT(!view->GetHoverText().isEmpty(), 10000);
        QCOMPARE(view->GetHoverText(), QString::fromUtf8(column->GetName().c_str()));
        view->grab().save(ScreenshotPath("matrix-hover.png"));
    }

    void clickOpensThePairDoubleClickMapsTheObjects()
    {
        // An unassigned transmit object and an unassigned receive object of
        // another device.
        QSTableCell* row = nullptr;
        QSTableCell* column = nullptr;
        // The first transmit leaf whose end has no PDO yet (pdoIndex 0) but does have an object
        // (objectKey nonzero). The column loop then takes the first such receive leaf on a
        // different node.
        for (QSTableCell* r : view->GetRowLeaves()) {
            const ConnectionEnd e = view->GetCellConnectionEnd(r);
            if (e.pdoIndex == 0 && e.objectKey != 0) {
                row = r;
                break;
            }
        }
        QVERIFY(row != nullptr);
        const int txNode = view->GetCellConnectionEnd(row).nodeId;
        for (QSTableCell* c : view->GetColumnLeaves()) {
            const ConnectionEnd e = view->GetCellConnectionEnd(c);
            if (e.nodeId != txNode && e.pdoIndex == 0 && e.objectKey != 0) {
                column = c;
                break;
            }
        }
        QVERIFY(column != nullptr);
        const int rxNode = view->GetCellConnectionEnd(column).nodeId;
        const DWORD txObject = view->GetCellConnectionEnd(row).objectKey;
        QScrollBar* h = view->GetArea()->horizontalScrollBar();
        QScrollBar* v = view->GetArea()->verticalScrollBar();
        // Scrolling brings the crossing into the viewport, leaving the column about 600 px from
        // the left and the row about 400 px from the top. For example, a column at left 2000 gives
        // a scroll value of 1400. std::max keeps the value at 0 for cells near the start.
        h->setValue(std::max(0, column->GetRect().left - 600));
        v->setValue(std::max(0, row->GetRect().top - 400));
        const QPoint at = Centre(*view, row, column);
        // A single click only opens the pair: one EditPair call with the transmit and receive
        // nodes, and the document stays unmodified.
        QTest::mouseClick(view->GetArea()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(editor.pairs.size(), size_t(1));
        QCOMPARE(editor.pairs[0].first.nodeId, txNode);
        QCOMPARE(editor.pairs[0].second.nodeId, rxNode);
        QVERIFY(!doc->IsModified());

        // The scripted message box answers any box the double click raises, and it lives until the
        // end of the test.
        ScriptedMessageBox boxes;
        // The double click reports the pair again, asks once to connect with arguments (0, 1) and
        // modifies the document. It also maps the transmit object into the PDO whose key the
        // second EditPair carried, giving it a nonzero mapping position.
        QTest::mouseDClick(view->GetArea()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(editor.pairs.size(), size_t(2));
        QCOMPARE(editor.connects.size(), size_t(1));
        QCOMPARE(editor.connects[0], std::make_pair(0, 1));
        QVERIFY(doc->IsModified());
        CCanDevice* tx = doc->GetModel()->FindDevice(txNode);
        CCanPdo* txPdo = tx->FindPdoByKey(editor.pairs[1].first.pdoKey);
        QVERIFY(txPdo != nullptr);
        QVERIFY(txPdo->FindMappingPosition(tx->FindNodeByKey(txObject)) != 0);
    }

    void filterCommandsChangeTheRows()
    {
        view->EnsureLayoutNow();
        const size_t all = view->GetRowLeaves().size();
        // Each command goes through OnCmdMsg, and its update handler reports the state.
        // ID_PDO_NONE shows fewer rows and is checked. ID_PDO_ALL followed by ID_COLLAPSE_ALL
        // leaves one leaf per device, so there are 12 rows.
        QVERIFY(view->OnCmdMsg(cmd::ID_PDO_NONE));
        view->EnsureLayoutNow();
        QVERIFY(view->GetRowLeaves().size() < all);
        CCmdUI ui;
        view->OnUpdateCmdMsg(cmd::ID_PDO_NONE, ui);
        QVERIFY(ui.checked);
        view->grab().save(ScreenshotPath("matrix-none.png"));
        QVERIFY(view->OnCmdMsg(cmd::ID_PDO_ALL));
        QVERIFY(view->OnCmdMsg(cmd::ID_COLLAPSE_ALL));
        view->EnsureLayoutNow();
        QCOMPARE(view->GetRowLeaves().size(), size_t(12));
        // Collapsed devices show a dot where their PDOs have partners.
        QVERIFY(view->IsCrossingConnected(view->FindDeviceCell(5, true), view->FindDeviceCell(6, false)) != 0);
        QVERIFY(view->IsCrossingConnected(view->FindDeviceCell(6, true), view->FindDeviceCell(5, false)) == 0);
        view->grab().save(ScreenshotPath("matrix-collapsed.png"));
    }

    void scrolledHeaderBoxCollapsesItsDevice()
    {
        // Scrolling halfway down checks the header's collapse box while the table is scrolled. The
        // click 4 px inside the box collapses the device in the view (expanded 0) and in the model
        // (its Rx pins collapsed), and it opens no pair.
        QScrollBar* v = view->GetArea()->verticalScrollBar();
        v->setValue(v->maximum() / 2);
        view->EnsureLayoutNow();
        QSTableCell* device = view->GetColumnHeaderRoot()->FirstChild();
        QVERIFY(device->HasBox());
        const TRect box = device->GetBoxRect();
        const QPoint at(box.left + 4 - view->GetScrollPosition().x(), box.top + 4);
        QTest::mouseClick(view->GetArea()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(device->expanded, BYTE(0));
        QCOMPARE(doc->GetModel()->FindDevice(static_cast<int>(device->ownerKey))->GetRxPins().IsCollapsed(), BYTE(1));
        QVERIFY(editor.pairs.empty());
    }

    void hintsOfManyConnectionsRelayOutOnce()
    {
        view->EnsureLayoutNow();
        CCanDevice* d = doc->GetModel()->FindDevice(2);
        // Two hundred connection-changed hints for device 2's PDO only mark the layout dirty. It
        // stays dirty through all of them and is clean after one pass of the event loop, with the
        // same 12 devices.
        for (int i = 0; i < 200; ++i) view->OnUpdate(nullptr, HINT_PDO_CONNECTION_CHANGED, d->FindPdo(0x1800, 1));
        QVERIFY(view->IsLayoutDirty());
        QCoreApplication::processEvents();
        QVERIFY(!view->IsLayoutDirty());
        QCOMPARE(view->GetRowHeaderRoot()->GetChildCount(), 12);
    }

private:
    std::unique_ptr<CCanOpen4Doc> doc;
    std::unique_ptr<CGridViewEx> view;
    RecordingEditor editor;
};

QTEST_MAIN(ConnectionMatrixTest)
#include "ConnectionMatrixTest.moc"
