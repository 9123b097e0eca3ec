// The default-connection settings dialog: its texts, the exchange of its
// values, the port that opens it for the network model, and a default
// connection made through it.
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "DefaultConnectDlg.h"
#include "MessageBox.h"
#include "ModalDialogs.h"
#include "ObjDictNode.h"

// cleanup clears the modal runner and the port because both are global and would otherwise reach
// the next test.
class DefaultConnectDlgTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void showsItsTexts();
    void exchangesValuesOnOkOnly();
    void portProposesAndReturnsTheSettings();
    void portCancelKeepsTheSettings();
    void waitCursor();
    void installKeepsAPortSetBefore();
    void defaultConnectionUsesTheTypedNames();
};

namespace {

// Collects the texts of children that inherit the named Qt class and sorts them, so the compare
// does not depend on the order in which the widgets were created.
QStringList Texts(const QWidget& dlg, const char* type)
{
    QStringList texts;
    for (QObject* child : dlg.findChildren<QObject*>()) {
        if (!child->inherits(type)) continue;
        if (auto* label = qobject_cast<QLabel*>(child)) texts << label->text();
        if (auto* box = qobject_cast<QGroupBox*>(child)) texts << box->title();
        if (auto* check = qobject_cast<QCheckBox*>(child)) texts << check->text();
        if (auto* button = qobject_cast<QPushButton*>(child)) texts << button->text();
    }
    texts.sort();
    return texts;
}

// Stops the whole test run with qFatal when no child has the name, rather than returning null.
template <class T>
T* Child(const QWidget& dlg, const char* name)
{
    T* child = dlg.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) qFatal("no child %s", name);
    return child;
}

// Builds a device with the given node id and loads its EDS from the fixtures' connect folder.
std::unique_ptr<CCanDevice> Fixture(const char* name, int nodeId)
{
    auto device = std::make_unique<CCanDevice>(TRUE);
    device->SetNodeId(nodeId);
    device->ReloadEds(std::string(DORVANE_FIXTURES_DIR) + "/connect/" + name);
    return device;
}

}  // namespace

void DefaultConnectDlgTest::cleanup()
{
    SetModalRunner({});
    SetDefaultConnectPort(nullptr);
}

void DefaultConnectDlgTest::showsItsTexts()
{
    CDefaultConnectDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Defaul connection settins"));
    QCOMPARE(Texts(dlg, "QGroupBox"), QStringList({"Attributes", "Naming"}));
    QCOMPARE(Texts(dlg, "QCheckBox"), QStringList({"Fix Default PDOs", "Free unused Network Variables", "PDO 5,6",
                                                   "Use actual value, if default is empty"}));
    QCOMPARE(Texts(dlg, "QPushButton"), QStringList({"Cancel", "OK"}));
    QCOMPARE(Texts(dlg, "QLabel"),
             QStringList({"Clicking OK will establish all connection of the Predefined Connection Set  by using the "
                          "defaul values of the EDS",
                          "For the Master Net Variables are allocated. Their names consist of the prefix, the name "
                          "of the Partner and the suffix",
                          "Prefix", "Suffix"}));
    // A new dialog starts empty and with every option off.
    QCOMPARE(Child<QLineEdit>(dlg, "prefixEdit")->text(), QString());
    // Every option box of a fresh dialog starts unticked.
    for (const char* name : {"pdo56Check", "fixDefaultPdosCheck", "useActualValueCheck", "freeUnusedNetVarsCheck"})
        QVERIFY(!Child<QCheckBox>(dlg, name)->isChecked());

    dlg.resize(dlg.sizeHint());
    dlg.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/default_connect_dlg.png"));
}

void DefaultConnectDlgTest::exchangesValuesOnOkOnly()
{
    CDefaultConnectDlg dlg;
    // The members are set and then loaded into the widgets by DoDataExchange with false.
    dlg.prefix = QStringLiteral("N7_");
    dlg.freeUnusedNetVars = 1;
    dlg.useActualValue = 1;
    dlg.DoDataExchange(false);
    QCOMPARE(Child<QLineEdit>(dlg, "prefixEdit")->text(), QStringLiteral("N7_"));
    QVERIFY(Child<QCheckBox>(dlg, "freeUnusedNetVarsCheck")->isChecked());
    QVERIFY(Child<QCheckBox>(dlg, "useActualValueCheck")->isChecked());
    QVERIFY(!Child<QCheckBox>(dlg, "fixDefaultPdosCheck")->isChecked());

    Child<QLineEdit>(dlg, "suffixEdit")->setText(QStringLiteral("_in"));
    Child<QCheckBox>(dlg, "pdo56Check")->setChecked(true);
    // Reject leaves the members as they were, even though suffix and PDO box were changed in the
    // widgets.
    dlg.reject();
    QCOMPARE(dlg.suffix, QString());
    QCOMPARE(dlg.pdo56, 0);

    // Accept reads every widget back, so the earlier typed suffix and tick now arrive, while the
    // untouched fields keep the loaded values.
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.prefix, QStringLiteral("N7_"));
    QCOMPARE(dlg.suffix, QStringLiteral("_in"));
    QCOMPARE(dlg.pdo56, 1);
    QCOMPARE(dlg.freeUnusedNetVars, 1);
    QCOMPARE(dlg.fixDefaultPdos, 0);
    QCOMPARE(dlg.useActualValue, 1);
}

void DefaultConnectDlgTest::portProposesAndReturnsTheSettings()
{
    QString shownPrefix;
    bool fixShown = false;
    // The runner takes the place of running the dialog: it reads the proposed values, edits two
    // fields, clicks OK in the button box and returns the dialog's result to the port.
    SetModalRunner([&](QDialog& dlg) {
        shownPrefix = Child<QLineEdit>(dlg, "prefixEdit")->text();
        fixShown = Child<QCheckBox>(dlg, "fixDefaultPdosCheck")->isChecked();
        Child<QLineEdit>(dlg, "suffixEdit")->setText(QStringLiteral("_out"));
        Child<QCheckBox>(dlg, "pdo56Check")->setChecked(true);
        dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return dlg.result();
    });
    DefaultConnectSettings settings;
    settings.prefix = "N12_";
    settings.fixDefaultPdos = 1;

    QtDefaultConnectPort port;
    // An accepted dialog is reported as IDOK; the settings come back with the typed fields changed
    // and the untouched prefix and PDO flag as they went in.
    QCOMPARE(port.ShowSettingsDialog(settings), IDOK);
    QCOMPARE(shownPrefix, QStringLiteral("N12_"));
    QVERIFY(fixShown);
    QCOMPARE(settings.prefix, std::string("N12_"));
    QCOMPARE(settings.suffix, std::string("_out"));
    QCOMPARE(settings.pdo56, 1);
    QCOMPARE(settings.fixDefaultPdos, 1);
}

void DefaultConnectDlgTest::portCancelKeepsTheSettings()
{
    SetModalRunner([](QDialog& dlg) {
        Child<QLineEdit>(dlg, "prefixEdit")->setText(QStringLiteral("changed"));
        dlg.reject();
        return dlg.result();
    });
    DefaultConnectSettings settings;
    settings.prefix = "N3_";
    QtDefaultConnectPort port;
    // A rejected dialog is reported as IDCANCEL, and the typed prefix never reaches the settings.
    QCOMPARE(port.ShowSettingsDialog(settings), IDCANCEL);
    QCOMPARE(settings.prefix, std::string("N3_"));
}

void DefaultConnectDlgTest::waitCursor()
{
    QtDefaultConnectPort port;
    port.SetWaitCursor(true);
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    port.SetWaitCursor(false);
    // Turning the wait cursor off leaves no override cursor at all.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void DefaultConnectDlgTest::installKeepsAPortSetBefore()
{
    // Without an earlier port, Install creates a Qt port and Remove clears it again.
    InstallDefaultConnectDialog();
    QVERIFY(dynamic_cast<QtDefaultConnectPort*>(GetDefaultConnectPort()) != nullptr);
    RemoveDefaultConnectDialog();
    QCOMPARE(GetDefaultConnectPort(), nullptr);

    QtDefaultConnectPort mine;
    SetDefaultConnectPort(&mine);
    // A port set before Install is left in place by both Install and Remove.
    InstallDefaultConnectDialog();
    QCOMPARE(GetDefaultConnectPort(), &mine);
    RemoveDefaultConnectDialog();
    QCOMPARE(GetDefaultConnectPort(), &mine);
}

void DefaultConnectDlgTest::defaultConnectionUsesTheTypedNames()
{
    CCanOpen3Model model;
    CCanDevice* master = Fixture("master.eds", 1).release();
    CCanDevice* slave = Fixture("slave.eds", 5).release();
    // The model takes ownership; release hands over the raw pointers, which stay valid while the
    // model lives.
    model.AppendChild(std::unique_ptr<DiagramComponent>(master));
    model.AppendChild(std::unique_ptr<DiagramComponent>(slave));
    InstallDefaultConnectDialog();
    SetModalRunner([](QDialog& dlg) {
        auto* prefix = Child<QLineEdit>(dlg, "prefixEdit");
        // The runner refuses any other prefix, so the test passes only when the dialog proposes
        // "N5_" for the slave at node 5.
        if (prefix->text() != QStringLiteral("N5_")) return int(QDialog::Rejected);
        prefix->setText(QStringLiteral("IO5."));
        Child<QLineEdit>(dlg, "suffixEdit")->setText(QStringLiteral(".x"));
        dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return dlg.result();
    });

    // DefaultConnect asks for the settings through the installed port, which runs the runner
    // above.
    model.DefaultConnect(master, slave);
    RemoveDefaultConnectDialog();

    QCOMPARE(slave->GetDefaultConnected(), 1);
    // The master's network variables are named from "NV_", the typed prefix, a text from the
    // slave's entry and the typed suffix.
    QCOMPARE(master->FindNode(0xA4C0, 1)->GetParameterName(), std::string("NV_IO5.Read input 1.x"));
    QCOMPARE(master->FindNode(0xA040, 1)->GetParameterName(), std::string("NV_IO5.Write output 1.x"));
    // The wait cursor is gone again once the connection has been made.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(DefaultConnectDlgTest)
#include "DefaultConnectDlgTest.moc"
