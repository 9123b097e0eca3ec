// The group properties dialog: its texts, the empty-name refusal and the
// write-back, reached through its opener with a scripted modal runner.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "CanGroup.h"
#include "GroupDlg.h"
#include "ModalDialogs.h"
#include "ScriptedMessageBox.h"

// Each case either drives the opener through a modal-runner lambda that stands in for the dialog's
// loop or builds CGroupDlg directly.
class GroupDlgTest : public QObject {
    Q_OBJECT
private slots:
    // The runner is process-wide, so each case resets it.
    void cleanup() { SetModalRunner(nullptr); }
    void showsTheGroupAndWritesOnOk();
    void emptyNameIsRefusedAndNothingWritten();
    void nullGroupGivesEmptyFields();
    void untouchedTextsComeBackByteForByte();
};

void GroupDlgTest::showsTheGroupAndWritesOnOk()
{
    CCanGroup group(0, TRUE);
    // Starting unconfigured shows that OK is what sets the configured flag to 1.
    group.SetConfigured(0);
    QString title, shownName;
    SetModalRunner([&](QDialog& dlg) -> int {
        auto& g = static_cast<CGroupDlg&>(dlg);
        title = dlg.windowTitle();
        shownName = g.NameEdit()->text();
        g.NameEdit()->setText(QStringLiteral("Cell 1"));
        g.DescriptionEdit()->setPlainText(QStringLiteral("Press line"));
        dlg.resize(520, 320);
        dlg.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/screenshot_group_dialog.png"));
        g.accept();
        return dlg.result();
    });
    QVERIFY(RunGroupPropertiesDialog(group, false));
    QCOMPARE(title, QStringLiteral("Group Properties"));
    // The unnamed group is shown with this name.
    QCOMPARE(shownName, QStringLiteral("TARN PLC"));
    QCOMPARE(group.GetName(), std::string("Cell 1"));
    QCOMPARE(group.GetComment(), std::string("Press line"));
    QCOMPARE(int(group.IsConfigured()), 1);
}

void GroupDlgTest::emptyNameIsRefusedAndNothingWritten()
{
    CCanGroup group(0, FALSE);
    group.SetName("Old");
    group.SetComment("c");
    ScriptedMessageBox boxes;
    SetModalRunner([&](QDialog& dlg) -> int {
        auto& g = static_cast<CGroupDlg&>(dlg);
        g.NameEdit()->clear();
        g.DescriptionEdit()->setPlainText(QStringLiteral("changed"));
        g.accept();  // refused: the dialog stays open
        // If the refusal failed and the dialog accepted, the runner passes Accepted on, so the
        // check below fails.
        if (dlg.result() == QDialog::Accepted) return int(QDialog::Accepted);
        g.reject();
        return dlg.result();
    });
    QVERIFY(!RunGroupPropertiesDialog(group, false));
    QCOMPARE(boxes.shown.size(), size_t(1));
    QCOMPARE(boxes.shown[0].text,
             std::string("The name of the Group can not be empty. Please enter at least 1 symbol(s)."));
    QCOMPARE(boxes.shown[0].style, MB_ICONEXCLAMATION | MB_OK);
    QCOMPARE(group.GetName(), std::string("Old"));
    QCOMPARE(group.GetComment(), std::string("c"));
    // On refusal neither the texts nor the configured flag are written.
    QCOMPARE(int(group.IsConfigured()), 0);
}

void GroupDlgTest::nullGroupGivesEmptyFields()
{
    // With no group the fields start empty, and OK with a name closes normally.
    CGroupDlg dlg(nullptr);
    QVERIFY(dlg.NameEdit()->text().isEmpty());
    QVERIFY(dlg.DescriptionEdit()->toPlainText().isEmpty());
    dlg.NameEdit()->setText(QStringLiteral("x"));
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

void GroupDlgTest::untouchedTextsComeBackByteForByte()
{
    // A description written on Windows (CR LF) and a Windows-1252 name.
    const std::string name = "Zelle \xC4";
    const std::string description = "Line 1\r\nLine 2\r\n\xE9t\xE9";
    CCanGroup group(0, FALSE);
    group.SetName(name);
    group.SetComment(description);
    QString shown;
    SetModalRunner([&](QDialog& dlg) -> int {
        auto& g = static_cast<CGroupDlg&>(dlg);
        shown = g.DescriptionEdit()->toPlainText();
        g.accept();
        return dlg.result();
    });
    QVERIFY(RunGroupPropertiesDialog(group, false));
    // The edit shows LF line ends and the bytes read as Windows-1252, so 0xE9 appears as é (UTF-8
    // C3 A9).
    QCOMPARE(shown, QString::fromUtf8("Line 1\nLine 2\n\xC3\xA9t\xC3\xA9"));
    // Untouched texts come back exactly as stored, CR LF and single-byte characters included.
    QCOMPARE(group.GetName(), name);
    QCOMPARE(group.GetComment(), description);

    // An edited description comes back as the user sees it.
    SetModalRunner([&](QDialog& dlg) -> int {
        auto& g = static_cast<CGroupDlg&>(dlg);
        g.DescriptionEdit()->setPlainText(QStringLiteral("one\ntwo"));
        g.accept();
        return dlg.result();
    });
    QVERIFY(RunGroupPropertiesDialog(group, false));
    // The edited text is stored with the LF line ends it had in the edit, while the untouched name
    // keeps its original bytes.
    QCOMPARE(group.GetComment(), std::string("one\ntwo"));
    QCOMPARE(group.GetName(), name);
}

QTEST_MAIN(GroupDlgTest)
#include "GroupDlgTest.moc"
