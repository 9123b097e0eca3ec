// The Qt side of the dialog-data exchange: texts keep their bytes, a refused
// field gets the focus, a text limit blocks typing without cutting a stored
// text, and checks and selections move both ways.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include "DataExchangeBinder.h"
#include "ScriptedMessageBox.h"

// Every test builds its own Dialog, so no test sees bindings or widget state from another.
class DataExchangeBinderTest : public QObject {
    Q_OBJECT
private slots:
    void untouchedTextKeepsItsBytes();
    void refusedFieldGetsTheFocusWithTextSelected();
    void limitBlocksTypingButKeepsALongStoredText();
    void checksAndSelectionsMoveBothWays();
    void goneWidgetReadsEmpty();
};

namespace {

// Five widgets in one layout, bound to ids 1 to 5; the exchange calls address them by these ids:
// Text 1 is name, Text 2 number, Check 3 the box, CBIndex 4 the combo and CBIndex 5 the list.
struct Dialog {
    QDialog dlg;
    QLineEdit* name;
    QLineEdit* number;
    QCheckBox* check;
    QComboBox* combo;
    QListWidget* list;
    // Declared after dlg, so the binder is destroyed before the dialog and its widgets.
    DataExchangeBinder binder;

    Dialog()
    {
        auto* layout = new QVBoxLayout(&dlg);
        layout->addWidget(name = new QLineEdit(&dlg));
        layout->addWidget(number = new QLineEdit(&dlg));
        layout->addWidget(check = new QCheckBox(QStringLiteral("Flag"), &dlg));
        layout->addWidget(combo = new QComboBox(&dlg));
        layout->addWidget(list = new QListWidget(&dlg));
        combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        list->addItems({QStringLiteral("x"), QStringLiteral("y")});
        binder.Bind(1, name);
        binder.Bind(2, number);
        binder.Bind(3, check);
        binder.Bind(4, combo);
        binder.Bind(5, list);
    }
};

}  // namespace

void DataExchangeBinderTest::untouchedTextKeepsItsBytes()
{
    Dialog d;
    // The stored bytes are not valid UTF-8; the field shows them read as Windows-1252, which the
    // expected QString spells in UTF-8 as C3 A4.
    std::string stored = "Pumpe \xE4";  // Windows-1252 a-umlaut
    QVERIFY(d.binder.Exchange(false, [&](CDataExchange& dx) { dx.Text(1, stored); }));
    QCOMPARE(d.name->text(), QString::fromUtf8("Pumpe \xC3\xA4"));
    std::string back;
    // Exchange with true reads widgets into variables and with false writes variables into
    // widgets; an untouched field hands back the original bytes, not their UTF-8 form.
    QVERIFY(d.binder.Exchange(true, [&](CDataExchange& dx) { dx.Text(1, back); }));
    QCOMPARE(back, stored);

    d.name->setText(QString::fromUtf8("Pumpe \xC3\xB6"));
    QVERIFY(d.binder.Exchange(true, [&](CDataExchange& dx) { dx.Text(1, back); }));
    // Once the user has changed the text, the saved value is UTF-8.
    QCOMPARE(back, std::string("Pumpe \xC3\xB6"));
}

void DataExchangeBinderTest::refusedFieldGetsTheFocusWithTextSelected()
{
    Dialog d;
    d.dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d.dlg));
    // The focus starts in the name field so the test can show the refusal moving it to the number
    // field.
    d.name->setFocus();
    d.number->setText(QStringLiteral("0x10"));
    ScriptedMessageBox box;
    int value = 5;
    std::string name;
    const bool ok = d.binder.Exchange(true, [&](CDataExchange& dx) {
        dx.Text(1, name);
        dx.Text(2, value);
        dx.MinMax(value, 0, 1023);
    });
    QVERIFY(!ok);
    // The refused text leaves the variable untouched and shows exactly one message.
    QCOMPARE(value, 5);
    QCOMPARE(box.shown.size(), size_t(1));
    QCOMPARE(box.shown[0].text, std::string("Please enter an integer."));
    QCOMPARE(QApplication::focusWidget(), d.number);
    // The whole refused text is selected, so the next typing replaces it.
    QCOMPARE(d.number->selectedText(), QStringLiteral("0x10"));
}

void DataExchangeBinderTest::limitBlocksTypingButKeepsALongStoredText()
{
    Dialog d;
    d.dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d.dlg));
    std::string stored = "12345678901";  // one more than the limit
    QVERIFY(d.binder.Exchange(false, [&](CDataExchange& dx) {
        dx.Text(1, stored);
        dx.MaxChars(stored, 10);
    }));
    QCOMPARE(d.name->text(), QStringLiteral("12345678901"));
    // The load leaves the line edit at Qt's default length of 32767, so the 11-character text is
    // not cut; the limit of 10 is enforced while typing instead.
    QCOMPARE(d.name->maxLength(), 32767);

    d.name->setFocus();
    // end(false) moves the cursor to the end without selecting anything.
    d.name->end(false);
    QTest::keyClicks(d.name, QStringLiteral("2"));
    QCOMPARE(d.name->text(), QStringLiteral("12345678901"));  // cannot grow
    QTest::keyClick(d.name, Qt::Key_Backspace);
    QTest::keyClick(d.name, Qt::Key_Backspace);
    QTest::keyClicks(d.name, QStringLiteral("ab"));
    // Two backspaces leave "123456789"; "a" brings it to 10 characters, and "b" is blocked by the
    // limit.
    QCOMPARE(d.name->text(), QStringLiteral("123456789a"));  // shortened, then up to the limit

    // Saving the long text is refused whole, not cut.
    d.name->setText(QStringLiteral("12345678901"));
    ScriptedMessageBox box;
    std::string back = "old";
    QVERIFY(!d.binder.Exchange(true, [&](CDataExchange& dx) {
        dx.Text(1, back);
        dx.MaxChars(back, 10);
    }));
    QCOMPARE(box.LastText(), std::string("Please enter no more than 10 characters."));
}

void DataExchangeBinderTest::checksAndSelectionsMoveBothWays()
{
    Dialog d;
    // 1 ticks the box, 2 picks "c" in the combo and 1 picks "y" in the list; CBIndex serves both
    // the combo and the list widget.
    int check = 1, sel = 2, row = 1;
    QVERIFY(d.binder.Exchange(false, [&](CDataExchange& dx) {
        dx.Check(3, check);
        dx.CBIndex(4, sel);
        dx.CBIndex(5, row);
    }));
    QVERIFY(d.check->isChecked());
    QCOMPARE(d.combo->currentIndex(), 2);
    QCOMPARE(d.list->currentRow(), 1);

    d.check->setChecked(false);
    d.combo->setCurrentIndex(0);
    d.list->setCurrentRow(0);
    QVERIFY(d.binder.Exchange(true, [&](CDataExchange& dx) {
        dx.Check(3, check);
        dx.CBIndex(4, sel);
        dx.CBIndex(5, row);
    }));
    QCOMPARE(check, 0);
    QCOMPARE(sel, 0);
    QCOMPARE(row, 0);

    sel = 7;  // out of range: no selection
    // The combo has three items, so index 7 loads as no selection, -1.
    QVERIFY(d.binder.Exchange(false, [&](CDataExchange& dx) { dx.CBIndex(4, sel); }));
    QCOMPARE(d.combo->currentIndex(), -1);
}

void DataExchangeBinderTest::goneWidgetReadsEmpty()
{
    // The binder outlives the edit it was given; after the delete it reports no widget and an
    // empty text, and the setters simply do nothing.
    DataExchangeBinder binder;
    auto* edit = new QLineEdit;
    binder.Bind(1, edit);
    binder.SetText(1, "abc");
    delete edit;
    QCOMPARE(binder.Widget(1), static_cast<QWidget*>(nullptr));
    QCOMPARE(binder.GetText(1), std::string());
    binder.SetText(1, "x");  // no crash
    binder.FocusField(1);
}

QTEST_MAIN(DataExchangeBinderTest)
#include "DataExchangeBinderTest.moc"
