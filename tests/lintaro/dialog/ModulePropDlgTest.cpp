// The module parameter dialog, offscreen: its rows and cells, the limit
// message that keeps it open, OK and Cancel, and the model's dialog call.
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "LintaroTestModel.h"
#include "ModulePropDlg.h"
#include "PropGridWnd.h"
#include "QtPorts.h"
#include "ScriptedMessageBox.h"

namespace {

// Looks up a push button by its object name among the dialog's children. It returns null when no
// child has that name, and PressWhenShown relies on that to fall back to closing the dialog.
QPushButton* Button(QDialog& dialog, const char* name) { return dialog.findChild<QPushButton*>(QString::fromLatin1(name)); }

// Column 1 of a row holds either a combo box as a cell widget or a plain item. The cast gives null
// for a plain item, which rowsAndCells checks for row 2.
QComboBox* Combo(CPropGridWnd* grid, int row) { return qobject_cast<QComboBox*>(grid->cellWidget(row, 1)); }

QStringList Items(QComboBox* combo)
{
    QStringList items;
    // The null check sits in the loop condition, so a missing combo yields an empty list and the
    // comparison fails instead of crashing.
    for (int i = 0; combo && i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// Presses a button of the next modal dialog once it shows.
void PressWhenShown(const char* button)
{
    // The timer has no parent and lives on the heap because the modal call that follows blocks the
    // caller. It fires every 20 ms from the dialog's own event loop and keeps polling while no
    // modal widget is active. Once it finds the dialog it stops and deletes itself, so it presses
    // only once. If no button has the given name, such as "", the dialog is closed as if from its
    // title bar.
    auto* timer = new QTimer;
    // The lambda keeps the raw button pointer. Callers pass string literals, which outlive the
    // timer.
    QObject::connect(timer, &QTimer::timeout, [timer, button] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        if (QPushButton* b = Button(*dialog, button)) b->click();
        else dialog->close();
    });
    // This must run before the call that opens the dialog modally, because that call does not
    // return until the dialog is gone.
    timer->start(20);
}

}  // namespace

class ModulePropDlgTest : public QObject {
    Q_OBJECT

private slots:
    void rowsAndCells()
    {
        TestModel model(FixturePath("io_block.gsd").c_str());
        // The last comparison shows where these five values land: after the module's leading 0x07
        // 0x00, giving 07 00 41 42 FF 07 00.
        const char values[] = {'\x41', '\x42', '\xFF', '\x07', '\x00'};
        model.SetActualValues("AI 2", values, 5);
        CModulePropDlg dialog(&model, model.Module("AI 2"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The screenshot is only saved for inspection; no check reads it.
        dialog.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/lintaro_module_dialog.png"));

        QCOMPARE(dialog.windowTitle(), QStringLiteral("AI 2"));
        CPropGridWnd* grid = dialog.GetGrid();
        // There are five referenced parameters plus one trailing empty row.
        QCOMPARE(dialog.GetRowCount(), 6);
        QCOMPARE(grid->rowCount(), 6);
        QCOMPARE(grid->columnCount(), 2);
        QVERIFY(grid->verticalHeader()->isHidden());
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Parameter"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
        // Each column takes half the viewport width less 2. For example, a 400-pixel viewport
        // gives 198 for each column.
        const int width = grid->viewport()->width() / 2 - 2;
        QCOMPARE(grid->columnWidth(0), width);
        QCOMPARE(grid->columnWidth(1), width);

        // References 2 to 6 in rows 1 to 5; the last row stays empty.
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Range"));
        QCOMPARE(Items(Combo(grid, 0)), (QStringList{"Range 0..10 V; unipolar", "Range 4..20 mA",
                                                     "EndPrmText is only a word here", "Range -10..10 V"}));
        QCOMPARE(Combo(grid, 0)->currentText(), QStringLiteral("Range 4..20 mA"));
        QCOMPARE(Combo(grid, 1)->currentText(), QStringLiteral("EndPrmText is only a word here"));
        QCOMPARE(grid->item(2, 0)->text(), QStringLiteral("Offset"));
        QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("-1"));  // Signed8 0xFF
        QCOMPARE(grid->item(3, 0)->text(), QStringLiteral("Gain"));
        QCOMPARE(grid->item(3, 1)->text(), QStringLiteral("7"));
        // Offset and Gain show numbers in plain items, so row 2 has no combo widget.
        QVERIFY(Combo(grid, 2) == nullptr);
        // A reference without a definition shows an empty row that cannot be edited.
        QCOMPARE(grid->item(4, 0)->text(), QString());
        QVERIFY(!(grid->item(4, 1)->flags() & Qt::ItemIsEditable));
        // The last row has neither items nor a widget, so code that walks the grid must allow for
        // null cells there.
        QVERIFY(grid->item(5, 0) == nullptr && grid->item(5, 1) == nullptr && grid->cellWidget(5, 1) == nullptr);

        // OK with the values as shown writes the same bytes.
        ScriptedMessageBox boxes;
        // ScriptedMessageBox records message boxes instead of showing them. It is created before
        // the click so any message raised by OK is captured.
        Button(dialog, "IDOK")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(boxes.shown.empty());
        // Pressing OK without edits writes back exactly the bytes that SetActualValues stored.
        QCOMPARE(model.Module("AI 2")->GetBytes(), (Bytes{0x07, 0x00, 0x41, 0x42, 0xFF, 0x07, 0x00}));
    }

    void valueOutsideItsLimitsKeepsTheDialogOpen()
    {
        TestModel model(FixturePath("io_block.gsd").c_str());
        CModule* module = model.Module("AI 2");
        const Bytes before = module->GetBytes();
        CModulePropDlg dialog(&model, module);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        CPropGridWnd* grid = dialog.GetGrid();
        // Index 3 is "Range -10..10 V" in the list checked by rowsAndCells.
        Combo(grid, 0)->setCurrentIndex(3);
        // 101 is outside Gain's limits, so the message names Gain.
        grid->item(3, 1)->setText(QStringLiteral("101"));

        ScriptedMessageBox boxes;
        QTest::mouseClick(Button(dialog, "IDOK"), Qt::LeftButton);
        // One OK-style box appears, the dialog stays open and the bytes are unchanged. This shows
        // the limits are checked before anything is written to the module.
        QCOMPARE(boxes.shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(boxes.shown[0].text),
                 QStringLiteral("Value for pafameter \"Gain\" excided parameter limits"));
        QCOMPARE(boxes.shown[0].style, MB_OK);
        QVERIFY(dialog.isVisible());
        QCOMPARE(module->GetBytes(), before);

        // Corrected in the same dialog, OK takes it (number syntax of the file).
        grid->item(3, 1)->setText(QStringLiteral("0x20"));
        QTest::mouseClick(Button(dialog, "IDOK"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(module->GetBytes(), (Bytes{0x07, 0x00, 0x43, 0x42, 0x00, 0x20, 0x00}));
    }

    void valueTheBytesCannotHoldIsRefusedWithoutARange()
    {
        // "Free" lists its allowed values, "Raw" gives no range at all.
        TempGsd file(
            "ExtUserPrmData=2 \"Free\"\nUnsigned8 4 1,2,4,8\nEndExtUserPrmData\n"
            "ExtUserPrmData=3 \"Raw\"\nUnsigned8 0\nEndExtUserPrmData\n"
            "Module=\"M\" 1\nExt_Module_Prm_Data_Len=3\nExt_User_Prm_Data_Const(0)=0,4,0\n"
            "Ext_User_Prm_Data_Ref(0)=2\nExt_User_Prm_Data_Ref(1)=2\nExt_User_Prm_Data_Ref(2)=3\nEndModule\n");
        TestModel model(file.Path());
        CModule* module = model.Module("M");
        QVERIFY(module != nullptr);
        const Bytes before = module->GetBytes();
        CModulePropDlg dialog(&model, module);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        CPropGridWnd* grid = dialog.GetGrid();
        ScriptedMessageBox boxes;
        const struct {
            int row;
            const char* text;
            const char* name;
        } refused[] = {{0, "3", "Free"}, {1, "300", "Raw"}};
        // Each pass first puts both rows back to acceptable values, so only the one cell under
        // test is out of limits. 3 is not in Free's list 1,2,4,8. 300 does not fit Raw's single
        // byte, even though Raw gives no range.
        for (const auto& c : refused) {
            grid->item(0, 1)->setText(QStringLiteral("8"));
            grid->item(1, 1)->setText(QStringLiteral("44"));
            grid->item(c.row, 1)->setText(QString::fromLatin1(c.text));
            // Cleared on each pass so the count covers only this press of OK.
            boxes.shown.clear();
            QTest::mouseClick(Button(dialog, "IDOK"), Qt::LeftButton);
            QCOMPARE(boxes.shown.size(), size_t(1));
            QCOMPARE(QString::fromStdString(boxes.shown[0].text),
                     QStringLiteral("Value for pafameter \"%1\" excided parameter limits").arg(QLatin1String(c.name)));
            QVERIFY(dialog.isVisible());
            QCOMPARE(module->GetBytes(), before);
        }
        grid->item(0, 1)->setText(QStringLiteral("8"));
        // 255 is the largest value one unsigned byte holds, so it passes.
        grid->item(1, 1)->setText(QStringLiteral("255"));
        QTest::mouseClick(Button(dialog, "IDOK"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(module->GetBytes(), (Bytes{0, 8, 255}));
    }

    void cancelLeavesTheBytes()
    {
        TestModel model(FixturePath("io_block.gsd").c_str());
        CModule* module = model.Module("DI 8 Diag");
        const Bytes before = module->GetBytes();
        CModulePropDlg dialog(&model, module);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        CPropGridWnd* grid = dialog.GetGrid();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("DI 8 Diag"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("10"));  // Mode, bits 4-7 of 0xA5
        QCOMPARE(Items(Combo(grid, 1)), (QStringList{"off", "on"}));
        QCOMPARE(Combo(grid, 1)->currentText(), QStringLiteral("off"));
        QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("100"));
        // Both edits are discarded by Cancel.
        grid->item(0, 1)->setText(QStringLiteral("3"));
        Combo(grid, 1)->setCurrentIndex(1);
        QTest::mouseClick(Button(dialog, "IDCANCEL"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(module->GetBytes(), before);
    }

    void openConfigDlgReportsOkOnly()
    {
        // The ports stay installed for the whole block. The inner scope destroys the message-box
        // recorder and the model before RemoveQtPorts runs.
        InstallQtPorts();
        {
        ScriptedMessageBox boxes;
        TestModel model(FixturePath("io_block.gsd").c_str());

        // A helper is armed before each OpenConfigDlg, because that call blocks while the dialog
        // runs and each timer serves only one dialog.
        PressWhenShown("IDCANCEL");
        QCOMPARE(model.OpenConfigDlg("DI 8 Diag"), 0);
        PressWhenShown("");  // closed from its title bar
        QCOMPARE(model.OpenConfigDlg("DI 8 Diag"), 0);
        PressWhenShown("IDOK");
        // Only OK returns 1. Cancel and closing from the title bar both return 0.
        QCOMPARE(model.OpenConfigDlg("DI 8 Diag"), 1);
        QVERIFY(boxes.shown.empty());

        // No helper is armed here. A module without parameters opens no dialog, returns 0 and
        // shows a message instead.
        QCOMPARE(model.OpenConfigDlg("DI 8"), 0);
        QCOMPARE(QString::fromStdString(boxes.LastText()), QStringLiteral("No parameters defined for module DI 8"));
        }
        RemoveQtPorts();
    }
};

QTEST_MAIN(ModulePropDlgTest)
#include "ModulePropDlgTest.moc"
