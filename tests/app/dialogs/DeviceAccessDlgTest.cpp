// The object dictionary page on a sample device: typed values reach the
// dictionary when the selection moves or on OK, never unasked; Delete only
// takes the tree item; attributes rename the item; the group choice and the
// opener's "changed" answer.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "CanDevice.h"
#include "CanGroup.h"
#include "CanOpen3Model.h"
#include "DeviceAccessDlg.h"
#include "DeviceDialogs.h"
#include "DiagramDialogs.h"
#include "ModalDialogs.h"
#include "NodeAttributesDlg.h"
#include "ObjDictNode.h"
#include "SampleNetwork.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"

// init puts the device into the second group, "Line B", so every dialog here starts with group
// index 1.
class DeviceAccessDlgTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typedValueIsStoredWhenTheSelectionMoves();
    void typedTextThatIsNoNumberIsRefused();
    void stringEntryShowsItsTextInEveryFormat();
    void changeWithoutTypingKeepsATextValue();
    void okKeepsATypedValueEscapeDropsIt();
    void formatChangeReplacesTypedText();
    void deleteTakesOnlyTheTreeItem();
    void attributesRenameShowsInTheTree();
    void openerReportsGroupChoiceAndChanges();
    void installPutsTheOpenerIntoTheDiagramTable();
    void screenshot();

private:
    std::unique_ptr<CCanOpen3Model> m_model;
    CCanDevice* m_device = nullptr;
    std::vector<CCanGroup*> m_groups;
};

namespace {

template <class T>
T* Child(const QWidget& dlg, int id)
{
    return dlg.findChild<T*>(QStringLiteral("ctl%1").arg(id));
}

// A message box that, like a real one, runs the event loop while it is
// shown.
class ModalMessageBox : public ScriptedMessageBox {
public:
    // Handles pending events before answering, so focus and selection events queued by the click
    // are processed while the box is up, as with a real modal box.
    int Show(const std::string& text, int style) override
    {
        QCoreApplication::processEvents();
        return ScriptedMessageBox::Show(text, style);
    }
};

// QVERIFY inside this void helper returns only from the helper, so a missing item is reported but
// the test body keeps running.
void Select(CDeviceAccessDlg& dlg, WORD index, WORD sub)
{
    QTreeWidgetItem* item = dlg.FindItem(MakeObjDictKey(index, sub));
    QVERIFY(item);
    dlg.Tree()->setCurrentItem(item);
}

// Button 1094 enables the value edit 1096; select all makes the typed text replace the shown
// value.
void TypeValue(CDeviceAccessDlg& dlg, const QString& text)
{
    Child<QPushButton>(dlg, 1094)->click();
    auto* edit = Child<QLineEdit>(dlg, 1096);
    QVERIFY(edit->isEnabled());
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

}  // namespace

void DeviceAccessDlgTest::init()
{
    m_model = std::make_unique<CCanOpen3Model>();
    // The groups sit at different positions; the device at node 5 goes into "Line B".
    CCanGroup* a = samplenet::AddGroup(*m_model, "Line A", {0, 0});
    CCanGroup* b = samplenet::AddGroup(*m_model, "Line B", {400, 0});
    m_groups = {a, b};
    m_device = samplenet::AddDevice(*m_model, "TARN_DIO16.eds", 5, b);
    QVERIFY(m_device);
}

void DeviceAccessDlgTest::cleanup()
{
    m_device = nullptr;
    m_groups.clear();
    m_model.reset();
}

void DeviceAccessDlgTest::typedValueIsStoredWhenTheSelectionMoves()
{
    CDeviceAccessDlg dlg(m_device, m_groups);
    Select(dlg, 0x1006, 0);
    TypeValue(dlg, QStringLiteral("0x1F4"));
    Select(dlg, 0x1007, 0);
    // Moving the selection is what writes the typed value, marks the dialog changed and locks the
    // edit again.
    QCOMPARE(m_device->FindNode(0x1006, 0)->GetValue(), std::string("0x1F4"));
    QVERIFY(dlg.Changed());
    QVERIFY(!Child<QLineEdit>(dlg, 1096)->isEnabled());
}

void DeviceAccessDlgTest::typedTextThatIsNoNumberIsRefused()
{
    // As the user does it: "&Change", type, click another item.
    CDeviceAccessDlg dlg(m_device, m_groups);
    dlg.show();
    // The dialog must be shown and active so that mouse clicks and focus behave as for a user.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    Select(dlg, 0x1006, 0);
    QTreeWidgetItem* edited = dlg.Tree()->currentItem();
    TypeValue(dlg, QStringLiteral("xyz"));
    QTreeWidgetItem* other = dlg.FindItem(MakeObjDictKey(0x1007, 0));
    QVERIFY(other);
    // The item is scrolled into view first, so the centre of its rectangle lies inside the
    // viewport.
    dlg.Tree()->scrollToItem(other);
    const QPoint at = dlg.Tree()->visualItemRect(other).center();
    auto* edit = Child<QLineEdit>(dlg, 1096);
    {
        ModalMessageBox box;
        QTest::mouseClick(dlg.Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        QCOMPARE(box.shown.size(), size_t(1));
        QCOMPARE(box.shown[0].text, std::string("Please enter an integer."));
        QCOMPARE(box.shown[0].style, MB_OK | MB_ICONEXCLAMATION);
    }
    // The refused text is not written, and the dialog does not count it as a change.
    QCOMPARE(m_device->FindNode(0x1006, 0)->GetValue(), std::string("0"));
    QVERIFY(!dlg.Changed());
    // The edited item stays current and selected, the edit keeps the text
    // and the focus.
    QCOMPARE(dlg.Tree()->currentItem(), edited);
    QCOMPARE(dlg.Tree()->selectedItems(), QList<QTreeWidgetItem*>{edited});
    QVERIFY(edit->isEnabled());
    QCOMPARE(edit->text(), QStringLiteral("xyz"));
    QTRY_VERIFY(edit->hasFocus());
    dlg.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/dialog_object_dictionary_refused.png"));

    // A number beyond the type's size is refused the same way.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("0x100000000"));
    {
        // This time the selection is moved in code, and the refusal is the same as for a mouse
        // click.
        ModalMessageBox box;
        Select(dlg, 0x1007, 0);
        QCoreApplication::processEvents();
        QCOMPARE(box.shown.size(), size_t(1));
    }
    QCOMPARE(dlg.Tree()->currentItem(), edited);

    // Corrected: written when the selection moves on.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("500"));
    // Created after the corrected text is typed, to show that the valid value brings no message.
    ScriptedMessageBox none;
    QTest::mouseClick(dlg.Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(none.shown.empty());
    QCOMPARE(m_device->FindNode(0x1006, 0)->GetValue(), std::string("500"));
    QCOMPARE(dlg.Tree()->currentItem(), other);
    QVERIFY(dlg.Changed());
}

void DeviceAccessDlgTest::stringEntryShowsItsTextInEveryFormat()
{
    CDeviceAccessDlg dlg(m_device, m_groups);
    auto* format = Child<QComboBox>(dlg, 1095);
    // Formats 0 to 2 are tried in turn; a string entry shows its text unchanged in each, and
    // selecting 0x1006 in between makes the next select load the edit afresh.
    for (int f = 0; f < 3; ++f) {
        format->setCurrentIndex(f);
        // setCurrentIndex does not emit activated, so the signal is sent by hand to run the
        // handler a user's choice would.
        emit format->activated(f);
        Select(dlg, 0x1008, 0);
        QCOMPARE(Child<QLineEdit>(dlg, 1096)->text(), QStringLiteral("TARN DIO16"));
        Select(dlg, 0x1006, 0);
    }
    Select(dlg, 0x1008, 0);
    format->setCurrentIndex(0);
    emit format->activated(0);
    QCOMPARE(Child<QLineEdit>(dlg, 1096)->text(), QStringLiteral("TARN DIO16"));
}

void DeviceAccessDlgTest::changeWithoutTypingKeepsATextValue()
{
    CDeviceAccessDlg dlg(m_device, m_groups);
    Select(dlg, 0x1008, 0);
    Child<QPushButton>(dlg, 1094)->click();
    Select(dlg, 0x1007, 0);
    // Change without typing writes nothing and does not count as a change.
    QCOMPARE(m_device->FindNode(0x1008, 0)->GetValue(), std::string("TARN DIO16"));
    QVERIFY(!dlg.Changed());
}

void DeviceAccessDlgTest::okKeepsATypedValueEscapeDropsIt()
{
    {
        // The first dialog lives in its own scope, so it is gone before the next one opens; reject
        // drops the typed 1000.
        CDeviceAccessDlg dlg(m_device, m_groups);
        Select(dlg, 0x1006, 0);
        TypeValue(dlg, QStringLiteral("1000"));
        dlg.reject();
        QCOMPARE(m_device->FindNode(0x1006, 0)->GetValue(), std::string("0"));
    }
    CDeviceAccessDlg dlg(m_device, m_groups);
    Select(dlg, 0x1006, 0);
    TypeValue(dlg, QStringLiteral("1000"));
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(m_device->FindNode(0x1006, 0)->GetValue(), std::string("1000"));

    // The value edit takes at most 254 characters.
    CDeviceAccessDlg again(m_device, m_groups);
    Select(again, 0x1008, 0);
    // 255 characters are typed but the edit holds 254, and OK stores exactly those 254.
    TypeValue(again, QString(255, QLatin1Char('7')));
    QCOMPARE(Child<QLineEdit>(again, 1096)->text().size(), 254);
    again.accept();
    QCOMPARE(m_device->FindNode(0x1008, 0)->GetValue(), std::string(254, '7'));

    // A text the entry's type cannot hold keeps the dialog open.
    CDeviceAccessDlg refused(m_device, m_groups);
    Select(refused, 0x1006, 0);
    TypeValue(refused, QStringLiteral("xyz"));
    ScriptedMessageBox box;
    refused.accept();
    // The refused text keeps the dialog open, so its result stays Rejected and the 1000 written by
    // the earlier OK remains.
    QCOMPARE(refused.result(), int(QDialog::Rejected));
    QCOMPARE(box.shown.size(), size_t(1));
    QCOMPARE(box.shown[0].text, std::string("Please enter an integer."));
    QCOMPARE(m_device->FindNode(0x1006, 0)->GetValue(), std::string("1000"));
}

void DeviceAccessDlgTest::formatChangeReplacesTypedText()
{
    // Starting from 255 makes the format switch visible: format 2 shows it as 0377, since 3×64 +
    // 7×8 + 7 = 255.
    m_device->FindNode(0x1006, 0)->SetValue("255");
    CDeviceAccessDlg dlg(m_device, m_groups);
    Select(dlg, 0x1006, 0);
    TypeValue(dlg, QStringLiteral("12"));
    auto* format = Child<QComboBox>(dlg, 1095);
    format->setCurrentIndex(2);
    emit format->activated(2);
    QCOMPARE(Child<QLineEdit>(dlg, 1096)->text(), QStringLiteral("0377"));
    Select(dlg, 0x1007, 0);
    // The switch replaced the typed "12" with the stored value, so moving on has nothing new to
    // write.
    QCOMPARE(m_device->FindNode(0x1006, 0)->GetValue(), std::string("255"));
}

void DeviceAccessDlgTest::deleteTakesOnlyTheTreeItem()
{
    CDeviceAccessDlg dlg(m_device, m_groups);
    Select(dlg, 0x1006, 0);
    {
        // No keeps the item; Yes then removes only the tree item, while the dictionary node stays.
        ScriptedMessageBox box({IDNO});
        Child<QPushButton>(dlg, 1100)->click();
        QVERIFY(dlg.FindItem(MakeObjDictKey(0x1006, 0)));
    }
    ScriptedMessageBox box({IDYES});
    Child<QPushButton>(dlg, 1100)->click();
    QCOMPARE(box.shown.size(), size_t(1));
    QCOMPARE(box.shown[0].text, std::string("Do you really want to delete the object?"));
    QCOMPARE(box.shown[0].style, MB_YESNO | MB_ICONEXCLAMATION);
    QVERIFY(!dlg.FindItem(MakeObjDictKey(0x1006, 0)));
    QVERIFY(m_device->FindNode(0x1006, 0));
    // Clicking radio button 1102 refills the tree, and the deleted item comes back from the
    // dictionary.
    Child<QRadioButton>(dlg, 1102)->click();
    QVERIFY(dlg.FindItem(MakeObjDictKey(0x1006, 0)));
}

void DeviceAccessDlgTest::attributesRenameShowsInTheTree()
{
    ScriptedModals modals;
    modals.Answer(QDialog::Accepted);
    modals.inspect = [](QDialog& d) {
        auto* attrs = qobject_cast<NodeAttributesDlg*>(&d);
        QVERIFY(attrs);
        // The attributes dialog shows the index in 1086 and takes the new name in 1087; the name
        // reaches the dictionary, the tree text and the changed flag.
        QCOMPARE(Child<QLineEdit>(d, 1086)->text(), QStringLiteral("0x1006"));
        Child<QLineEdit>(d, 1087)->setText(QStringLiteral("Cycle"));
        attrs->accept();
    };
    CDeviceAccessDlg dlg(m_device, m_groups);
    Select(dlg, 0x1006, 0);
    Child<QPushButton>(dlg, 1099)->click();
    QCOMPARE(modals.shown, QStringList{QStringLiteral("NodeAttributesDlg")});
    QCOMPARE(m_device->FindNode(0x1006, 0)->GetParameterName(), std::string("Cycle"));
    QVERIFY(dlg.FindItem(MakeObjDictKey(0x1006, 0))->text(0).contains(QStringLiteral("Cycle")));
    QVERIFY(dlg.Changed());
}

void DeviceAccessDlgTest::openerReportsGroupChoiceAndChanges()
{
    // One ScriptedModals serves all four runs; each run sets its own answer and hook.
    ScriptedModals modals;
    // OK after choosing the first group: reported as a change with the index.
    modals.Answer(QDialog::Accepted);
    modals.inspect = [](QDialog& d) {
        auto* combo = Child<QComboBox>(d, 1183);
        // The combo preselects index 1, the device's group "Line B".
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(combo->itemText(0), QStringLiteral("Line A"));
        combo->setCurrentIndex(0);
        d.accept();
    };
    int index = 1;
    QVERIFY(RunDeviceAccessDialog(*m_device, m_groups, index));
    QCOMPARE(index, 0);

    // Escape after committing a value: the model changed, the group did not.
    modals.Answer(QDialog::Rejected);
    modals.inspect = [](QDialog& d) {
        // The modal is a CDeviceAccessDlg, so the cast holds; moving the selection commits "5",
        // and the group pick is dropped because the answer is Rejected.
        auto& dlg = static_cast<CDeviceAccessDlg&>(d);
        Select(dlg, 0x1006, 0);
        TypeValue(dlg, QStringLiteral("5"));
        Select(dlg, 0x1007, 0);
        Child<QComboBox>(d, 1183)->setCurrentIndex(0);
    };
    index = 1;
    // The opener still reports a change, since the value reached the model.
    QVERIFY(RunDeviceAccessDialog(*m_device, m_groups, index));
    QCOMPARE(index, 1);

    // OK without changes: nothing to mark.
    modals.Answer(QDialog::Accepted);
    modals.inspect = [](QDialog& d) { d.accept(); };
    // An accepted dialog with no edits reports no change.
    QVERIFY(!RunDeviceAccessDialog(*m_device, m_groups, index));

    // A device in no group has no preselected group; choosing the first moves it.
    m_device->SetGroupId(0);
    modals.Answer(QDialog::Accepted);
    modals.inspect = [](QDialog& d) {
        auto* combo = Child<QComboBox>(d, 1183);
        QCOMPARE(combo->currentIndex(), -1);
        combo->setCurrentIndex(0);
        d.accept();
    };
    index = -1;
    QVERIFY(RunDeviceAccessDialog(*m_device, m_groups, index));
    QCOMPARE(index, 0);
}

void DeviceAccessDlgTest::installPutsTheOpenerIntoTheDiagramTable()
{
    // The table is saved and restored so other code sees the original entries; the opener is
    // cleared first to show that Install sets it.
    DiagramDialogs saved = GetDiagramDialogs();
    GetDiagramDialogs().deviceAccess = nullptr;
    InstallDeviceDialogs();
    QVERIFY(GetDiagramDialogs().deviceAccess);
    ScriptedModals modals;
    int index = 1;
    // With no scripted answer or hook the opener reports no change; ScriptedModals records the
    // dialog's class name and title.
    QVERIFY(!GetDiagramDialogs().deviceAccess(*m_device, m_groups, index));
    QCOMPARE(modals.shown, QStringList{QStringLiteral("CDeviceAccessDlg")});
    QCOMPARE(modals.titles, QStringList{QStringLiteral("Object Dictionary")});
    GetDiagramDialogs() = saved;
}

void DeviceAccessDlgTest::screenshot()
{
    CDeviceAccessDlg dlg(m_device, m_groups);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Entry 0x1018 subindex 1 is selected and scrolled into view before the grab, so it appears in
    // the picture.
    Select(dlg, 0x1018, 1);
    dlg.Tree()->scrollToItem(dlg.Tree()->currentItem());
    QVERIFY(dlg.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/dialog_object_dictionary.png")));
}

QTEST_MAIN(DeviceAccessDlgTest)
#include "DeviceAccessDlgTest.moc"
