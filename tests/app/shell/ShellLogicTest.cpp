// The shell's window-free logic: command routing and enabling, the menu and
// toolbar tables, the recent-file list, the About box's version line, the
// message-box style mapping and the decoding of file texts.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "AppResources.h"
#include "CmdTarget.h"
#include "CommandIds.h"
#include "DisplayText.h"
#include "MenuTables.h"
#include "QtMessageBoxPort.h"
#include "RecentFileList.h"
#include "VersionLine.h"

using namespace cmd;

class ShellLogicTest : public QObject {
    Q_OBJECT
private slots:
    void commandWithoutHandlerIsDisabled();
    void firstTargetOnRouteRunsCommand();
    void updateRuleOfEarlierTargetDecides();
    void disabledCommandDoesNotRun();
    void menusHoldEveryCommand();
    void toolbarsHaveNamesAndImages();
    void recentFileListKeepsNineMostRecent();
    void recentFileListAssignDropsRepeats();
    void versionLine_data();
    void versionLine();
    void messageBoxStyles();
    void messageBoxReturnsPressedButton();
    void displayTextFallsBackToWindows1252();
};

// The route holds a null entry and a target with no handlers. Update reports disabled and Execute
// returns false, so a null entry on the route is passed over without being called.
void ShellLogicTest::commandWithoutHandlerIsDisabled()
{
    CCmdTarget target;
    CommandRoute route({nullptr, &target});
    QVERIFY(!route.Update(ID_NEW_NODE).enabled);
    QVERIFY(!route.Execute(ID_NEW_NODE));
}

// Both targets handle ID_FILE_SAVE, but only the view's handler runs, because the route stops at
// the first target with a handler. ID_FILE_OPEN has a handler only on the frame, so it falls
// through to it, and ran reads view then frame-open.
void ShellLogicTest::firstTargetOnRouteRunsCommand()
{
    CCmdTarget view, frame;
    QStringList ran;
    view.OnCommand(ID_FILE_SAVE, [&] { ran << "view"; });
    frame.OnCommand(ID_FILE_SAVE, [&] { ran << "frame"; });
    frame.OnCommand(ID_FILE_OPEN, [&] { ran << "frame-open"; });
    CommandRoute route({&view, &frame});
    QVERIFY(route.Execute(ID_FILE_SAVE));
    QVERIFY(route.Execute(ID_FILE_OPEN));
    QCOMPARE(ran, QStringList({"view", "frame-open"}));
}

void ShellLogicTest::updateRuleOfEarlierTargetDecides()
{
    // The document only enables a command another target runs.
    CCmdTarget doc, view;
    bool enabled = false;
    int runs = 0;
    // A null handler with an update rule lets doc decide enabling while view holds the action. The
    // rule reads enabled by reference, so setting it between the Update calls changes their
    // result.
    doc.OnCommand(ID_COLLAPSE_ALL, nullptr, [&](CCmdUI& ui) { ui.enabled = enabled; });
    view.OnCommand(ID_COLLAPSE_ALL, [&] { ++runs; });
    CommandRoute route({&doc, &view});
    QVERIFY(!route.Update(ID_COLLAPSE_ALL).enabled);
    enabled = true;
    QVERIFY(route.Update(ID_COLLAPSE_ALL).enabled);
    QVERIFY(route.Execute(ID_COLLAPSE_ALL));
    QCOMPARE(runs, 1);

    // With no target that runs it, the rule alone does not enable it.
    CommandRoute docOnly({&doc});
    QVERIFY(!docOnly.Update(ID_COLLAPSE_ALL).enabled);
}

// An update rule that reports disabled blocks Execute even on the target owning the handler, so
// Execute returns false and runs stays 0.
void ShellLogicTest::disabledCommandDoesNotRun()
{
    CCmdTarget target;
    int runs = 0;
    target.OnCommand(ID_FILE_SAVE, [&] { ++runs; }, [](CCmdUI& ui) { ui.enabled = false; });
    QVERIFY(!CommandRoute({&target}).Execute(ID_FILE_SAVE));
    QCOMPARE(runs, 0);
}

void ShellLogicTest::menusHoldEveryCommand()
{
    // Each id in expected must appear exactly once across all menus, and every listed id must have
    // a non-empty name. Ids beyond expected are allowed as long as they are named.
    std::vector<UINT> ids = AllCommandIds();
    const std::vector<UINT> expected = {
        ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_EXPORT, ID_FILE_MRU_FILE1,
        ID_WORKSPACE_MRU1, ID_APP_EXIT, ID_NEW_NODE, ID_NEW_GROUP, ID_DELETE, ID_CONNECT, ID_VIEW_TOOLBAR,
        ID_VIEW_STATUS_BAR, ID_WORKBOOK_MODE, ID_VIEW_PDO_LIST, ID_VIEW_OUTPUT, ID_VIEW_WORKSPACE, ID_PDO_ALL,
        ID_PDO_MAPPED_ONLY, ID_PDO_NONE, ID_COMM_OBJECTS, ID_COLLAPSE_ALL, ID_EXPAND_ALL, ID_DEVICE_INFO,
        ID_OBJECT_DICTIONARY, ID_PLC_PARAMETERS, ID_MODULE_CONFIGURATION, ID_CANOPEN_MANAGER, ID_HEARTBEAT_CONFIG,
        ID_PROJECT_OPTIONS, ID_CUSTOMIZE, ID_EXTENDED_STYLES, ID_TOGGLE_ICONS, ID_REDRAW_NORMAL, ID_REDRAW_OPTIMIZED,
        ID_WINDOW_CASCADE, ID_WINDOW_TILE, ID_APP_ABOUT, ID_WORKSPACE_OPEN, ID_WORKSPACE_SAVE, ID_WORKSPACE_CLOSE,
        ID_FILE_PRINT, ID_FILE_SAVE_ALL, ID_SELECT, ID_ZOOM, ID_ZOOM_FIT, ID_ZOOM_SELECTION, ID_PAN, ID_SHOW_PDOS,
        ID_SHOW_MAPPED, ID_SHOW_COMM, ID_NEXT_PANE, ID_PREV_PANE};
    for (UINT id : expected) QVERIFY2(std::count(ids.begin(), ids.end(), id) == 1, qPrintable(QString::number(id)));
    for (UINT id : ids) QVERIFY2(!CommandName(id).empty(), qPrintable(QString::number(id)));

    // Menu 128 offers only what works without a project.
    std::vector<UINT> frameIds;
    // collect recurses into item.items to flatten submenus and skips id 0 entries. It is a
    // std::function so the lambda can refer to itself.
    std::function<void(const std::vector<MenuItemDef>&)> collect = [&](const std::vector<MenuItemDef>& items) {
        for (const MenuItemDef& item : items) {
            if (item.id != 0) frameIds.push_back(item.id);
            collect(item.items);
        }
    };
    collect(FrameMenu());
    // Both sides are sorted so the comparison ignores menu order. A repeated id in the frame menu
    // would still make the vectors differ.
    std::sort(frameIds.begin(), frameIds.end());
    std::vector<UINT> frameExpected = {ID_FILE_NEW,      ID_FILE_OPEN,        ID_WORKSPACE_OPEN, ID_WORKSPACE_SAVE,
                                       ID_WORKSPACE_CLOSE, ID_WORKSPACE_MRU1, ID_APP_EXIT,       ID_VIEW_TOOLBAR,
                                       ID_VIEW_STATUS_BAR, ID_WORKBOOK_MODE,  ID_APP_ABOUT};
    std::sort(frameExpected.begin(), frameExpected.end());
    QCOMPARE(frameIds, frameExpected);
}

void ShellLogicTest::toolbarsHaveNamesAndImages()
{
    const std::vector<ToolbarDef>& bars = DefaultToolbars();
    QCOMPARE(bars.size(), std::size_t(5));
    QStringList titles;
    for (const ToolbarDef& bar : bars) titles << QString::fromStdString(bar.title);
    QCOMPARE(titles, QStringList({"File", "NodeAdd", "NodeProperty", "Zoom & Pan", "PDO"}));
    // A 0 in a button list carries no command, and the icon loop below skips it. File has two such
    // entries.
    QCOMPARE(bars[0].buttons, (std::vector<UINT>{57600, 57601, 57603, 32800, 0, 32833, 0, 57607, 57664}));
    QCOMPARE(bars[4].buttons, (std::vector<UINT>{32837, 32838, 32839, 32835, 32834, 32849}));
    for (const ToolbarDef& bar : bars)
        for (UINT id : bar.buttons)
            if (id != 0) QVERIFY2(!CommandIcon(id).isNull(), qPrintable(QString::number(id)));
}

void ShellLogicTest::recentFileListKeepsNineMostRecent()
{
    // Eleven paths go into a list of nine with the newest at index 0. So /p/11.dvx leads, /p/1 and
    // /p/2 fall off, and /p/3.dvx is last.
    CRecentFileList list(9);
    for (int i = 1; i <= 11; ++i) list.Add("/p/" + std::to_string(i) + ".dvx");
    QCOMPARE(list.GetCount(), std::size_t(9));
    QCOMPARE(list[0], std::string("/p/11.dvx"));
    QCOMPARE(list[8], std::string("/p/3.dvx"));

    list.Add("/p/5.dvx");  // already listed: moves up, nothing falls off
    QCOMPARE(list.GetCount(), std::size_t(9));
    QCOMPARE(list[0], std::string("/p/5.dvx"));
    QCOMPARE(list[8], std::string("/p/3.dvx"));

    // An empty path is ignored, so the head stays /p/5.dvx.
    list.Add("");
    QCOMPARE(list[0], std::string("/p/5.dvx"));
    // Removing index 0 brings the previous head, /p/11.dvx, back to the top.
    list.Remove(std::size_t(0));
    QCOMPARE(list[0], std::string("/p/11.dvx"));
    // MenuText prefixes the 1-based position as &N. A literal & in a path is doubled so the menu
    // shows it instead of taking it as a mnemonic.
    QCOMPARE(list.MenuText(0), std::string("&1 /p/11.dvx"));
    list.Add("/a&b.dvx");
    QCOMPARE(list.MenuText(0), std::string("&1 /a&&b.dvx"));
}

void ShellLogicTest::recentFileListAssignDropsRepeats()
{
    CRecentFileList list(3);
    // Assign keeps the given order, skips empty and repeated paths, and stops at capacity 3. This
    // gives /a, /b, /c, and /d no longer fits.
    list.Assign({"/a", "", "/b", "/a", "/c", "/d"});
    QCOMPARE(list.Entries(), (std::vector<std::string>{"/a", "/b", "/c"}));
}

void ShellLogicTest::versionLine_data()
{
    QTest::addColumn<QString>("fileVersion");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("line");
    // In the four-part row the first two parts are joined by a dot, and the build is the text
    // after the last comma. In the blanks row, the build " 7" keeps its leading blank, which gives
    // two spaces before 7.
    QTest::newRow("four parts") << "1, 98, 0,1234" << "Version" << "Version 1.98 (build 1234)";
    // Without a comma the whole string serves as both version and build. With "1,5", the comma at
    // index 1 leaves the version text unchanged, and only the build is split off.
    QTest::newRow("no comma") << "1998" << "Version" << "Version 1998 (build 1998)";
    QTest::newRow("comma before position 2") << "1,5" << "Version" << "Version 1,5 (build 5)";
    QTest::newRow("blanks kept in build") << "2, 1, 0, 7" << "Version" << "Version 2.1 (build  7)";
    // An empty word yields an empty line whatever the file version.
    QTest::newRow("no word") << "1, 98, 0,1234" << "" << "";
}

void ShellLogicTest::versionLine()
{
    QFETCH(QString, fileVersion);
    QFETCH(QString, word);
    QFETCH(QString, line);
    QCOMPARE(QString::fromStdString(FormatVersionLine(fileVersion.toStdString(), word.toStdString())), line);
}

void ShellLogicTest::messageBoxStyles()
{
    // Only the icon bits of the style choose the icon. With none set, the result is NoIcon.
    QCOMPARE(QtMessageBoxPort::IconForStyle(MB_OK | MB_ICONEXCLAMATION), QMessageBox::Warning);
    QCOMPARE(QtMessageBoxPort::IconForStyle(MB_YESNO | MB_ICONQUESTION), QMessageBox::Question);
    QCOMPARE(QtMessageBoxPort::IconForStyle(MB_ICONHAND), QMessageBox::Critical);
    QCOMPARE(QtMessageBoxPort::IconForStyle(MB_ICONINFORMATION), QMessageBox::Information);
    QCOMPARE(QtMessageBoxPort::IconForStyle(MB_OK), QMessageBox::NoIcon);
    // The log bit of the message templates changes nothing on the box.
    QCOMPARE(QtMessageBoxPort::IconForStyle(0x10000000 | MB_ICONEXCLAMATION), QMessageBox::Warning);

    // Collects the result codes of the buttons in the order ButtonsForStyle lists them.
    auto results = [](int style) {
        QList<int> r;
        for (const auto& b : QtMessageBoxPort::ButtonsForStyle(style)) r << b.result;
        return r;
    };
    QCOMPARE(results(MB_OK), QList<int>({IDOK}));
    QCOMPARE(results(MB_OKCANCEL), QList<int>({IDOK, IDCANCEL}));
    QCOMPARE(results(MB_YESNO | MB_ICONQUESTION), QList<int>({IDYES, IDNO}));
    QCOMPARE(results(MB_YESNOCANCEL), QList<int>({IDYES, IDNO, IDCANCEL}));
    QCOMPARE(results(MB_ABORTRETRYIGNORE), QList<int>({IDABORT, IDRETRY, IDIGNORE}));
    QCOMPARE(results(MB_RETRYCANCEL), QList<int>({IDRETRY, IDCANCEL}));
    // With a Cancel button, closing the box counts as IDCANCEL. MB_YESNO has none, so closing
    // counts as IDNO.
    QCOMPARE(QtMessageBoxPort::ResultWhenClosed(MB_YESNOCANCEL), IDCANCEL);
    QCOMPARE(QtMessageBoxPort::ResultWhenClosed(MB_YESNO), IDNO);
}

void ShellLogicTest::messageBoxReturnsPressedButton()
{
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
    // Answers the box once it is up (looked for again until it is).
    std::function<void()> answer = [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b != nullptr && b->isVisible()) box = b;
        if (box == nullptr) {
            QTimer::singleShot(10, answer);
            return;
        }
        text = box->text();
        icon = box->icon();
        defaultButton = box->defaultButton()->text();
        box->button(QMessageBox::No)->click();
    };
    // Queued before Show so that its first run happens inside the modal loop Show starts.
    QTimer::singleShot(0, answer);
    QtMessageBoxPort port;
    QCOMPARE(port.Show("Save changes to DVN1?", MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2), IDNO);
    QCOMPARE(text, QString("Save changes to DVN1?"));
    QCOMPARE(icon, QMessageBox::Warning);
    // MB_DEFBUTTON2 makes No the default button. The expected label comes from a fresh
    // QMessageBox, so the check does not depend on how No is translated.
    QCOMPARE(defaultButton, QMessageBox(QMessageBox::NoIcon, "", "", QMessageBox::No).button(QMessageBox::No)->text());
}

void ShellLogicTest::displayTextFallsBackToWindows1252()
{
    // Valid UTF-8 input is decoded as UTF-8.
    QCOMPARE(ToDisplayText("Ger\xC3\xA4t"), QString::fromUtf8("Ger\xC3\xA4t"));
    // This input is not valid UTF-8, so it is read as Windows-1252 and must equal the UTF-8
    // spelling of the same characters.
    QCOMPARE(ToDisplayText("Ger\xE4t \x80"), QString::fromUtf8("Ger\xC3\xA4t \xE2\x82\xAC"));
    // An embedded NUL is kept: three bytes in give three characters out, so the input is not cut
    // at the NUL.
    QCOMPARE(ToDisplayText(std::string("a\0b", 3)).size(), 3);
}

// QTEST_MAIN creates the QApplication that the message-box test needs to show a real box.
QTEST_MAIN(ShellLogicTest)
#include "ShellLogicTest.moc"
