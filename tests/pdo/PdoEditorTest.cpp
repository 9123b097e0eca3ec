// The PDO editor on the output pane's "PDO" page: pairs shown from the
// matrix, mapping edited in place, the set connected and disconnected with
// the "Connected" box, devices leaving the project.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include "../model/network/ConnectTestSupport.h"
#include "CanOpen4Doc.h"
#include "PdoTabRoot.h"
#include "PdoTabTplEx.h"
#include "PdoTabView.h"
#include "PdoViewTestSupport.h"
#include "ScriptedMessageBox.h"

using namespace conntest;

namespace {

// Sends the network's messages to the editor, as the main window's fan-out
// does.
class ToEditor : public IAppEvents {
public:
    // Installs itself as the application event sink and keeps the previous one, which the
    // destructor restores. cleanup therefore resets it before the view it forwards to.
    explicit ToEditor(PdoTabView& view) : view(view), previous(GetAppEvents()) { SetAppEvents(this); }
    ~ToEditor() override { SetAppEvents(previous); }
    // Every message goes to the view's OnAppMessage, and its result is returned unchanged.
    std::intptr_t SendMessage(AppMessage msg, std::uintptr_t w, std::intptr_t l) override
    {
        return view.OnAppMessage(msg, w, l);
    }
    // View hints are dropped; only messages matter to the editor.
    void UpdateViews(ViewHint, const void*, CObject*) override {}
    PdoTabView& view;
    IAppEvents* previous;
};

// Builds the key for a PDO: its device's node id, plus a PDO key from its comm index and a
// direction flag (1 for transmit, 0 for receive).
PdoSelectionKey Key(CCanPdo* pdo)
{
    return {pdo->GetDevice()->GetNodeId(), MakePdoKey(pdo->GetCommIndex(), pdo->IsTransmitPdo() ? 1 : 0)};
}

}  // namespace

class PdoEditorTest : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a fresh document. Node 2 has three read-only objects, one of them 16-bit, and
    // node 3 has two writable 8-bit ones. tx maps one entry on node 2 and rx one on node 3, and
    // node 3 also has a second receive PDO with no mapping.
    void init()
    {
        doc = std::make_unique<CCanOpen4Doc>();
        CCanOpen3Model& model = *doc->GetModel();
        producer = AddDevice(2);
        consumer = AddDevice(3);
        AddObject(*producer, 0x6000, 1, "Input 1", DT_UNSIGNED8, ACCESS_RO);
        AddObject(*producer, 0x6000, 2, "Input 2", DT_UNSIGNED8, ACCESS_RO);
        AddObject(*producer, 0x6001, 0, "Input word", DT_UNSIGNED16, ACCESS_RO);
        AddObject(*consumer, 0x6200, 1, "Output 1", DT_UNSIGNED8, ACCESS_RW);
        AddObject(*consumer, 0x6200, 2, "Output 2", DT_UNSIGNED8, ACCESS_RW);
        tx = AddPdo(*producer, PdoSpec(0, 1, "0x80000182", {0x60000108}));
        rx = AddPdo(*consumer, PdoSpec(0, 0, "0x80000203", {0x62000108}));
        AddPdo(*consumer, PdoSpec(1, 0, "0x80000303"));
        view = std::make_unique<PdoTabView>();
        // The model source returns null once doc has been reset.
        view->SetModelSource([this] { return doc ? doc->GetModel() : nullptr; });
        view->resize(900, 260);
        view->show();
        // Installed only after the view exists, since ToEditor binds to it.
        events = std::make_unique<ToEditor>(*view);
        // Devices already in the model are announced by hand, so every device list offers nodes 2
        // and 3 from the start.
        for (CCanDevice* d : model.GetDevices())
            view->OnAppMessage(WM_DEVICE_ADDED, 0, reinterpret_cast<std::intptr_t>(d));
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    void cleanup()
    {
        // Teardown order: the event sink goes first, so no message reaches a destroyed view, then
        // the view, and the document last.
        events.reset();
        view.reset();
        doc.reset();
    }

    void pairFromTheMatrixShowsTwoPanesAndATrailingOne()
    {
        // Selecting a pair gives a transmit pane, a receive pane and a trailing pane with no PDO
        // chosen.
        view->EditPair(Key(tx), Key(rx));
        const auto panes = view->GetMappingPanes();
        QCOMPARE(panes.size(), size_t(3));
        QCOMPARE(panes[0]->GetCaption(), QString("Tx PDO:"));
        QCOMPARE(panes[1]->GetCaption(), QString("Rx PDO 1:"));
        QCOMPARE(panes[0]->PdoCombo()->currentText(), QString("0x1800"));
        QCOMPARE(panes[0]->List()->item(0, 0)->text(), QString("0x6000"));
        QCOMPARE(panes[0]->List()->item(0, 1)->text(), QString("0x01"));
        QCOMPARE(panes[0]->List()->item(0, 2)->text(), QString("8 bit"));
        // The row after the last mapped entry holds the "..." placeholder.
        QCOMPARE(panes[0]->List()->item(1, 0)->text(), QString("..."));
        QVERIFY(panes[2]->GetSelectedPdo() == nullptr);
        QVERIFY(view->GetRoot()->ConnectedBox()->isVisible());
        QVERIFY(!view->GetRoot()->ConnectedBox()->isChecked());
        QCOMPARE(view->GetRoot()->CobIdEdit()->text(), QString("0x182"));
        view->grab().save(pdoviews::ScreenshotPath("pdo-editor.png"));
    }

    // The first click connects both PDOs under one COB-ID and marks the document modified. It also
    // locks the COB-ID edit and the lists and drops the trailing pane. After the pair is selected
    // again, a second click disconnects and brings back three enabled panes.
    void connectedBoxConnectsAndDisconnects()
    {
        view->EditPair(Key(tx), Key(rx));
        // Message boxes the view raises are captured in boxes.shown.
        ScriptedMessageBox boxes;
        QTest::mouseClick(view->GetRoot()->ConnectedBox(), Qt::LeftButton);
        QVERIFY(tx->IsConnected());
        QVERIFY(rx->IsConnected());
        QCOMPARE(tx->GetCobId(), rx->GetCobId());
        QVERIFY(doc->IsModified());
        QVERIFY(view->GetRoot()->ConnectedBox()->isChecked());
        QVERIFY(!view->GetRoot()->CobIdEdit()->isEnabled());
        // Connected: the lists are read-only and no empty pane is offered.
        const auto panes = view->GetMappingPanes();
        QCOMPARE(panes.size(), size_t(2));
        QVERIFY(!panes[0]->List()->isEnabled());
        view->grab().save(pdoviews::ScreenshotPath("pdo-editor-connected.png"));

        // Shown again from the matrix, then disconnected: the empty pane
        // offered again (a reused one) is not shown as a connected one.
        view->EditPair(Key(tx), Key(rx));
        // A second click on the Connected box disconnects the pair.
        QTest::mouseClick(view->GetRoot()->ConnectedBox(), Qt::LeftButton);
        QVERIFY(!tx->IsConnected());
        QVERIFY(!view->GetRoot()->ConnectedBox()->isChecked());
        QVERIFY(view->GetRoot()->CobIdEdit()->isEnabled());
        QCOMPARE(view->GetMappingPanes().size(), size_t(3));
        // Every pane is enabled again, the reused trailing one included.
        for (PdoTabTplEx* pane : view->GetMappingPanes()) QVERIFY(pane->List()->isEnabled());
    }

    // With the 16-bit object added, tx's size no longer matches rx's 8 bits. Connecting is refused
    // with exactly one message, and tx keeps the single entry it had before the pane was edited.
    void refusedConnectionRestoresTheMapping()
    {
        view->EditPair(Key(tx), Key(rx));
        PdoTabTplEx* txPane = view->GetMappingPanes()[0];
        // Add a 16-bit object to the transmit PDO: the sizes no longer fit.
        txPane->EditCell(1, 0);
        // The match must be above 0, because item 0 is the empty choice, which CommitInPlace(0)
        // uses elsewhere to clear a row.
        const int item = txPane->InPlaceEditor()->findText("0x6001");
        QVERIFY(item > 0);
        txPane->CommitInPlace(item);
        QCOMPARE(txPane->List()->item(1, 2)->text(), QString("16 bit"));
        ScriptedMessageBox boxes;
        QTest::mouseClick(view->GetRoot()->ConnectedBox(), Qt::LeftButton);
        QVERIFY(!tx->IsConnected());
        QCOMPARE(boxes.shown.size(), size_t(1));
        QCOMPARE(boxes.shown[0].text, std::string("Can not connect PDO with different sizes"));
        QVERIFY(!view->GetRoot()->ConnectedBox()->isChecked());
        QVERIFY(view->GetRoot()->CobIdEdit()->isEnabled());
        QCOMPARE(MappingValues(*tx), (std::vector<DWORD>{0x60000108}));
    }

    // Each column of a mapping list is wide enough for what it shows, and
    // the columns together fit the list.
    void mappingListShowsEveryTextWhole()
    {
        view->EditPair(Key(tx), Key(rx));
        PdoTabTplEx* txPane = view->GetMappingPanes()[0];
        txPane->EditCell(1, 0);
        // Committing 0x6001 puts "16 bit" into the size column before the widths are measured.
        txPane->CommitInPlace(txPane->InPlaceEditor()->findText("0x6001"));
        QTableWidget* list = txPane->List();
        QCOMPARE(list->item(1, 2)->text(), QString("16 bit"));
        // The upcast is needed because sizeHintForColumn is public in QAbstractItemView but
        // protected in QTableView.
        const QAbstractItemView* cells = list;  // the table's own measure of its content
        int total = 0;
        for (int c = 0; c < 3; ++c) {
            const int needed = cells->sizeHintForColumn(c);
            QVERIFY2(needed <= list->columnWidth(c),
                     qPrintable(QStringLiteral("column %1: %2 > %3").arg(c).arg(needed).arg(list->columnWidth(c))));
            total += list->columnWidth(c);
        }
        // The summed column widths fit the viewport, so the list needs no horizontal scrolling.
        QVERIFY(total <= list->viewport()->width());
        // The list also ends inside its pane.
        QVERIFY(list->geometry().right() < txPane->width());
    }

    // Both PDOs map two 8-bit entries, so their sizes match. The pane's edits would move tx's
    // read-only entry 2, so connecting must fail with a message naming it, leave both mappings
    // untouched and reload the pane from tx.
    void mappingThatWouldMoveAReadOnlyEntryIsRefusedAloud()
    {
        // Entry 2 of the transmit PDO is fixed by the device; both PDOs map
        // 16 bits, so the old mappings would connect.
        AddObject(*producer, 0x6000, 3, "Input 3", DT_UNSIGNED8, ACCESS_RO);
        // These two calls give each PDO a second 8-bit entry, so both map 16 bits.
        tx->SetMappingValue(2, 0x60000208);
        // Makes node 2's object 0x1A00 subindex 2 read-only; it is the entry the expected message
        // calls mapping entry 2.
        producer->FindNode(0x1A00, 2)->SetAccessType(ACCESS_RO);
        rx->SetMappingValue(2, 0x62000208);
        view->EditPair(Key(tx), Key(rx));
        PdoTabTplEx* txPane = view->GetMappingPanes()[0];
        QCOMPARE(txPane->List()->item(1, 1)->text(), QString("0x02"));
        // The user empties row 0 and puts 0x6000/3 into row 2.
        txPane->EditCell(0, 0);
        // Item 0 is the empty choice, so row 0 becomes the "..." placeholder checked below.
        txPane->CommitInPlace(0);
        txPane->EditCell(2, 0);
        txPane->CommitInPlace(txPane->InPlaceEditor()->findText("0x6000"));
        // The index and the subindex are chosen in separate cells of the same row.
        txPane->EditCell(2, 1);
        txPane->CommitInPlace(txPane->InPlaceEditor()->findText("0x03"));
        QCOMPARE(txPane->List()->item(2, 1)->text(), QString("0x03"));
        QCOMPARE(txPane->List()->item(0, 0)->text(), QString("..."));

        ScriptedMessageBox boxes;
        // The click tries to connect with the edited mapping.
        QTest::mouseClick(view->GetRoot()->ConnectedBox(), Qt::LeftButton);
        QCOMPARE(boxes.shown.size(), size_t(1));
        QCOMPARE(boxes.shown[0].text, std::string("Mapping entry 2 of PDO 0x1800 of node 2 is read-only and cannot "
                                                  "move.\nThe PDO keeps its mapping and nothing is connected."));
        QVERIFY(!tx->IsConnected());
        QVERIFY(!rx->IsConnected());
        QVERIFY(!view->GetRoot()->ConnectedBox()->isChecked());
        // Both mappings are left as they were.
        QCOMPARE(MappingValues(*tx), (std::vector<DWORD>{0x60000108, 0x60000208}));
        QCOMPARE(MappingValues(*rx), (std::vector<DWORD>{0x62000108, 0x62000208}));
        // The pane shows what the PDO maps.
        QCOMPARE(txPane->List()->item(0, 0)->text(), QString("0x6000"));
        QCOMPARE(txPane->List()->item(0, 1)->text(), QString("0x01"));
        QCOMPARE(txPane->List()->item(1, 1)->text(), QString("0x02"));
        QCOMPARE(txPane->List()->item(2, 0)->text(), QString("..."));
        QVERIFY(txPane->List()->isEnabled());
    }

    // Choosing 0x6000 again gives row 1 subindex 0x02, since 0x01 is already mapped. Clearing row
    // 0 and applying then writes only the remaining entry, so the mapping is compacted.
    void sameObjectTwiceMovesToTheNextSubIndex()
    {
        view->EditPair(Key(tx), Key(rx));
        PdoTabTplEx* txPane = view->GetMappingPanes()[0];
        txPane->EditCell(1, 0);
        const int item = txPane->InPlaceEditor()->findText("0x6000");
        QVERIFY(item > 0);
        txPane->CommitInPlace(item);
        QCOMPARE(txPane->List()->item(1, 0)->text(), QString("0x6000"));
        QCOMPARE(txPane->List()->item(1, 1)->text(), QString("0x02"));
        // Clearing the first row and applying compacts the mapping.
        txPane->EditCell(0, 0);
        txPane->CommitInPlace(0);
        // ApplyMapping writes the pane's rows to tx and returns true here.
        QVERIFY(txPane->ApplyMapping());
        QCOMPARE(MappingValues(*tx), (std::vector<DWORD>{0x60000208}));
    }

    // Choosing the empty device in the receive pane removes that pane, and the trailing pane moves
    // into its place as "Rx PDO 1:". Doing the same in the transmit pane keeps the pane but leaves
    // its node at 0.
    void emptyDeviceRemovesAReceivePaneButKeepsTheTransmitPane()
    {
        view->EditPair(Key(tx), Key(rx));
        auto panes = view->GetMappingPanes();
        QCOMPARE(panes.size(), size_t(3));
        panes[1]->DeviceCombo()->setCurrentIndex(0);
        // setCurrentIndex does not emit QComboBox::activated, which only user interaction sends,
        // so the test emits it by hand.
        emit panes[1]->DeviceCombo()->activated(0);
        panes = view->GetMappingPanes();
        QCOMPARE(panes.size(), size_t(2));
        QCOMPARE(panes[1]->GetCaption(), QString("Rx PDO 1:"));
        panes[0]->DeviceCombo()->setCurrentIndex(0);
        emit panes[0]->DeviceCombo()->activated(0);
        QCOMPARE(view->GetMappingPanes().size(), size_t(2));
        QCOMPARE(view->GetMappingPanes()[0]->GetRecord().nodeId, 0);
    }

    // After a removal, a hidden pane is kept for reuse. Choosing node 3 in the trailing pane keeps
    // that pane at index 1 and appends a new empty trailing pane, with numbers renumbered from 0.
    void deviceChosenInTheTrailingPaneStays()
    {
        view->EditPair(Key(tx), Key(rx));
        // An earlier removal leaves a hidden pane to reuse.
        auto panes = view->GetMappingPanes();
        emit panes[1]->DeviceCombo()->activated(0);
        QVERIFY(view->GetHiddenPaneCount() >= 1);
        panes = view->GetMappingPanes();
        PdoTabTplEx* trailing = panes.back();
        QVERIFY(trailing->GetSelectedPdo() == nullptr);
        // Device items carry the node id as item data, so findData(3) finds node 3.
        const int item = trailing->DeviceCombo()->findData(3);
        QVERIFY(item > 0);
        trailing->DeviceCombo()->setCurrentIndex(item);
        emit trailing->DeviceCombo()->activated(item);
        panes = view->GetMappingPanes();
        QCOMPARE(panes[1], trailing);
        QCOMPARE(trailing->GetRecord().nodeId, 3);
        QCOMPARE(panes.size(), size_t(3));
        QCOMPARE(panes.back()->GetRecord().nodeId, 0);
        // After reuse, each pane's number matches its position.
        for (size_t i = 0; i < panes.size(); ++i) QCOMPARE(panes[i]->GetNumber(), int(i));
    }

    // A dismissed in-place list leaves the cell as it was, and a choice confirmed with Return
    // reaches the cell. A close handled late must not hide the editor already opened on the next
    // cell.
    void inPlaceListClosedWithoutAChoiceLeavesTheCell()
    {
        view->EditPair(Key(tx), Key(rx));
        PdoTabTplEx* txPane = view->GetMappingPanes()[0];
        QComboBox* editor = txPane->InPlaceEditor();
        txPane->EditCell(0, 0);
        QVERIFY(editor->isVisible());
        // Dismissed (Escape or a click elsewhere): the editor goes, the cell
        // keeps its object.
        editor->hidePopup();
        // Waited for with QTRY, since the close is handled after hidePopup returns.
        QTRY_VERIFY(!editor->isVisible());
        QCOMPARE(txPane->List()->item(0, 0)->text(), QString("0x6000"));
        QCOMPARE(txPane->GetRows()[0].kind, MappingRow::Object);

        // A choice made in the list still reaches the cell.
        txPane->EditCell(1, 0);
        QVERIFY(editor->isVisible());
        editor->view()->setCurrentIndex(editor->model()->index(editor->findText("0x6001"), 0));
        QTest::keyClick(editor->view(), Qt::Key_Return);
        QTRY_VERIFY(!editor->isVisible());
        QCOMPARE(txPane->List()->item(1, 0)->text(), QString("0x6001"));
        QCOMPARE(txPane->List()->item(1, 2)->text(), QString("16 bit"));

        // A list closed on one cell does not take away the editor opened on
        // the next one before the close was handled.
        txPane->EditCell(2, 0);
        editor->hidePopup();
        txPane->EditCell(3, 0);
        // Lets the close of row 2's list be handled. The editor opened on row 3 must still be
        // visible afterwards.
        QCoreApplication::processEvents();
        QVERIFY(editor->isVisible());
        editor->hidePopup();
        QTRY_VERIFY(!editor->isVisible());
        // tx still holds its original single entry, so in-place edits alone do not write to the
        // PDO.
        QCOMPARE(MappingValues(*tx), (std::vector<DWORD>{0x60000108}));
    }

    void rowAndScrollSizesFollowTheView()
    {
        view->EditPair(Key(tx), Key(rx));
        QWidget* row = view->widget();
        // The view is grown well past the row's content, to 400 more than four times the root's
        // recorded width.
        const int contentWidth = 4 * view->GetRoot()->GetRecordedWidth();
        // Grown: the row fills the view, no unpainted band.
        view->resize(contentWidth + 400, 500);
        // The viewport excludes the frame on both sides. For example, a frameWidth of 1 leaves a
        // viewport 2 narrower and 2 shorter than the view.
        QTRY_COMPARE(view->viewport()->size(), QSize(contentWidth + 400, 500) - QSize(2, 2) * view->frameWidth());
        QCOMPARE(row->size(), view->viewport()->size());
        QVERIFY(!view->horizontalScrollBar()->isVisible());
        // Shrunk below the row's width but above its height: one bar.
        view->resize(contentWidth / 2, 260);
        QTRY_VERIFY(view->horizontalScrollBar()->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(!view->verticalScrollBar()->isVisible());
        QCOMPARE(row->height(), view->viewport()->height());
        QVERIFY(row->width() >= view->GetMappingPanes().back()->geometry().right());
        // The scroll range is exactly the part of the row wider than the viewport.
        QCOMPARE(view->horizontalScrollBar()->maximum(), row->width() - view->viewport()->width());

        // A pane added or removed while the view keeps its size changes the
        // row and the scroll range with it.
        const int before = row->width();
        PdoTabTplEx* trailing = view->GetMappingPanes().back();
        // Choosing node 2 in the trailing pane adds a fourth pane, which widens the row and the
        // scroll range.
        Choose(trailing, 2);
        QCOMPARE(view->GetMappingPanes().size(), size_t(4));
        QTRY_VERIFY(row->width() >= view->GetMappingPanes().back()->geometry().right());
        QVERIFY(row->width() > before);
        QTRY_COMPARE(view->horizontalScrollBar()->maximum(), row->width() - view->viewport()->width());
        // Emptying that pane's device removes it, so the row returns to its earlier width.
        trailing->DeviceCombo()->setCurrentIndex(0);
        emit trailing->DeviceCombo()->activated(0);
        QCOMPARE(view->GetMappingPanes().size(), size_t(3));
        QTRY_COMPARE(row->width(), before);
        QTRY_COMPARE(view->horizontalScrollBar()->maximum(), row->width() - view->viewport()->width());
    }

    // Node 2 has no receive PDO, so choosing it in the trailing pane leaves only the empty item in
    // its PDO list. It still adds exactly one pane, and changing that pane's device again adds
    // none.
    void deviceWithoutPdosInTheTrailingPaneAddsOnePane()
    {
        view->EditPair(Key(tx), Key(rx));
        PdoTabTplEx* trailing = view->GetMappingPanes()[2];
        // Node 2 has no receive PDO: its list holds only the empty item.
        Choose(trailing, 2);
        QCOMPARE(trailing->PdoCombo()->count(), 1);
        QCOMPARE(view->GetMappingPanes().size(), size_t(4));
        // Changing that pane's device again offers no further pane.
        Choose(trailing, 3);
        QCOMPARE(view->GetMappingPanes().size(), size_t(4));
        Choose(trailing, 2);
        QCOMPARE(view->GetMappingPanes().size(), size_t(4));
        QCOMPARE(view->GetMappingPanes()[2], trailing);
        QVERIFY(view->GetMappingPanes()[3]->GetRecord().nodeId == 0);
    }

    // Devices announced as nodes 11, 10 and 27 are offered after the empty item in node-id order.
    // The transmit pane's current device stays node 2.
    void devicesAreOfferedByNodeId()
    {
        for (int node : {11, 10, 27})
            view->OnAppMessage(WM_DEVICE_ADDED, 0, reinterpret_cast<std::intptr_t>(AddDevice(node)));
        view->EditPair(Key(tx), Key(rx));
        QComboBox* devices = view->GetMappingPanes()[0]->DeviceCombo();
        QList<int> order;
        for (int i = 0; i < devices->count(); ++i) order << devices->itemData(i).toInt();
        QCOMPARE(order, QList<int>({0, 2, 3, 10, 11, 27}));
        QCOMPARE(devices->itemText(3), QString("10 "));
        QCOMPARE(devices->currentData().toInt(), 2);
    }

    // Removing node 3 sets the receive pane's node to 0 and drops node 3 from every device list. A
    // device-added message with a null pointer or a pointer to an int returns -1.
    void leavingDeviceIsForgotten()
    {
        view->EditPair(Key(tx), Key(rx));
        view->OnAppMessage(WM_DEVICE_REMOVED, 0, reinterpret_cast<std::intptr_t>(consumer));
        auto panes = view->GetMappingPanes();
        QCOMPARE(panes[1]->GetRecord().nodeId, 0);
        for (PdoTabTplEx* pane : panes) QCOMPARE(pane->DeviceCombo()->findData(3), -1);
        QCOMPARE(view->OnAppMessage(WM_DEVICE_ADDED, 0, 0), std::intptr_t(-1));
        int local = 0;
        QCOMPARE(view->OnAppMessage(WM_DEVICE_ADDED, 0, reinterpret_cast<std::intptr_t>(&local)), std::intptr_t(-1));
    }

    // Return and Escape in the COB-ID edit keep the root and panes visible and do not connect
    // anything.
    void enterAndEscapeKeepThePanes()
    {
        view->EditPair(Key(tx), Key(rx));
        QLineEdit* cob = view->GetRoot()->CobIdEdit();
        cob->setFocus();
        QTest::keyClick(cob, Qt::Key_Return);
        QTest::keyClick(cob, Qt::Key_Escape);
        QVERIFY(view->GetRoot()->isVisible());
        QVERIFY(view->GetMappingPanes()[0]->isVisible());
        QVERIFY(!tx->IsConnected());
    }

private:
    // Selects the item whose data is nodeId, which must be above 0 (never the empty item), then
    // emits activated as a user choice would. A failing QVERIFY here returns from this helper
    // only, while the failure is still recorded.
    static void Choose(PdoTabTplEx* pane, int nodeId)
    {
        const int item = pane->DeviceCombo()->findData(nodeId);
        QVERIFY(item > 0);
        pane->DeviceCombo()->setCurrentIndex(item);
        emit pane->DeviceCombo()->activated(item);
    }

    // The model takes ownership of the device; the returned pointer stays valid while doc lives.
    CCanDevice* AddDevice(int nodeId)
    {
        auto device = std::make_unique<CCanDevice>(TRUE);
        device->SetNodeId(nodeId);
        CCanDevice* raw = device.get();
        doc->GetModel()->AppendChild(std::move(device));
        return raw;
    }

    std::unique_ptr<CCanOpen4Doc> doc;
    std::unique_ptr<PdoTabView> view;
    std::unique_ptr<ToEditor> events;
    // These pointers do not own anything; the devices and PDOs belong to doc and go with it in
    // cleanup.
    CCanDevice* producer = nullptr;
    CCanDevice* consumer = nullptr;
    CCanPdo* tx = nullptr;
    CCanPdo* rx = nullptr;
};

QTEST_MAIN(PdoEditorTest)
#include "PdoEditorTest.moc"
