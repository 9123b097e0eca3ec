// The project document: new, open, save and close with the header record and
// the network's record; the save prompt; failed saves; the log settings a
// project carries; the views' hints; the active document.
#include <QMdiArea>
#include <QTabWidget>
#include <QTest>

#include "Archive.h"
#include "CanOpen3Controller.h"
#include "CanOpen4Doc.h"
#include "ChildProcess.h"
#include "ChildFrame.h"
#include "CommandIds.h"
#include "LogSettingsRules.h"
#include "LogView.h"
#include "MainFrame.h"
#include "OutputControlBar.h"
#include "RecordingAppEvents.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"
#include "View.h"
namespace {


// A view that records every update it receives, in arrival order, so a test can count the hints
// and check which sender and object each one came with; it never filters, so any view that was
// skipped was skipped by the document.
class HintView : public CView {
public:
    // One recorded OnUpdate call, kept exactly as passed in.
    struct Seen {
        ViewHint hint;
        const void* sender;
        CObject* object;
    };
    void OnUpdate(const void* sender, ViewHint hint, CObject* object) override { seen.push_back({hint, sender, object}); }
    std::vector<Seen> seen;
};

// Returns only the path part of the current log settings; the extension and the mode that
// GetLogSettings returns are dropped.
std::string LogPathSetting()
{
    std::string path, extension;
    GetLogSettings(path, extension);
    return path;
}

}  // namespace

class ProjectDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void saveWritesHeaderAndReloads();
    void headerVersionZeroKeepsLogSettings();
    void loadingAnnouncesLogSettingsOnce();
    void openingDoesNotEmptyTheProgramLog();
    void openingDoesNotEmptyTheProgramLogWithoutMainWindow();
    void savePromptOnClose_data();
    void savePromptOnClose();
    void failedSaveKeepsOldFile();
    void damagedFileLeavesNoDocument();
    void recordAppliesLogSettingsOnlyWhenWhole();
    void projectCannotChooseWhereTheProgramWrites_data();
    void projectCannotChooseWhereTheProgramWrites();
    void projectLogFileInAWritableFolderIsUsed();
    void savingKeepsTheLogSettingsTheProjectHeld();
    void newDocumentWithoutMainWindow();
    void viewsGetHintsButSender();
    void activeDocumentFollowsWindows();
    void openingOpenFileActivatesIt();
    void closeBoxOfProjectWindowAsksFirst();

private:
    // Destroyed in reverse order by cleanup: the application goes first, so its windows are gone
    // before the scripted dialogs and the temporary folder they may point into.
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedMessageBox> m_boxes;
    std::unique_ptr<ScriptedFileDialogs> m_dialogs;
    std::unique_ptr<CCanOpen4App> m_app;
};

// The scripted message boxes and file dialogs exist before start-up, so any prompt from
// InitInstance is answered by script. The log settings are reset to mode 0 with an empty path and
// extension so that no earlier test's log carries over. Most tests take the project that start-up
// leaves as document 0.
void ProjectDocumentTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_boxes = std::make_unique<ScriptedMessageBox>();
    m_dialogs = std::make_unique<ScriptedFileDialogs>();
    SetLogSettings(0, "", "");
    m_app = std::make_unique<CCanOpen4App>();
    QVERIFY(m_app->InitInstance({"Dorvane"}));
}

// The deferred deletes must run while the scripted dialogs still exist, because closing windows
// can still ask questions. The log settings are reset again so the next test starts with no
// program log.
void ProjectDocumentTest::cleanup()
{
    m_app.reset();
    ProcessDeferredDeletes();
    SetLogSettings(0, "", "");
    m_dialogs.reset();
    m_boxes.reset();
    m_dir.reset();
    m_settings.reset();
}

// Saves a fresh project under a name picked in the file dialog, checks the bytes on disk, then
// reopens it and gets back log mode 2 with the same path and extension.
void ProjectDocumentTest::saveWritesHeaderAndReloads()
{
    const std::string logPath = m_dir->filePath("program.log").toStdString();
    SetLogSettings(2, logPath, ".txt");
    CCanOpen4Doc* doc = m_app->GetDocuments().at(0);
    // The bytes below are those of a network that never held anything: the
    // new project's default group and the id it took go first.
    CCanOpen3Model empty;
    // A new model makes the document's network byte-for-byte the one ProjectBytes encodes.
    // ResetAfterLoad lets the controller follow the swapped model.
    doc->GetModel()->Swap(empty);
    doc->GetController()->ResetAfterLoad();
    // Marked modified so the check that saving clears the flag means something.
    doc->SetModifiedFlag();
    const QString path = m_dir->filePath("cell");  // the extension is added
    m_dialogs->Answer(path);
    // The project has no path yet, so Save asks through the file dialog; the only answer scripted
    // is the path without extension.
    QVERIFY(m_app->GetMainFrame()->ExecuteCommand(cmd::ID_FILE_SAVE));
    QCOMPARE(m_dialogs->asked.size(), std::size_t(1));
    QCOMPARE(m_dialogs->asked[0].filter, QString("TARN CANopen Project (*.dvx)"));
    QCOMPARE(QString::fromStdString(doc->GetPathName()), path + ".dvx");
    QCOMPARE(doc->GetTitle(), QString("cell.dvx"));
    QVERIFY(!doc->IsModified());
    // ProjectBytes takes the header version first and then the log mode, path and extension that
    // the current settings hold.
    QCOMPARE(ReadBytes(path + ".dvx"), ProjectBytes(1, 2, logPath, ".txt"));

    // A second save goes to the same file without asking.
    QVERIFY(m_app->GetMainFrame()->ExecuteCommand(cmd::ID_FILE_SAVE));
    // The path is known now, so the file dialog is not asked a second time.
    QCOMPARE(m_dialogs->asked.size(), std::size_t(1));

    QVERIFY(m_app->CloseDocument(doc));
    ProcessDeferredDeletes();
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(0));
    // Cleared before reopening, so mode 2 and the path read afterwards can only come from the
    // file.
    SetLogSettings(0, "", "");

    CCanOpen4Doc* reopened = m_app->OpenDocumentFile((path + ".dvx").toStdString());
    QVERIFY(reopened != nullptr);
    std::string readPath, readExtension;
    QCOMPARE(GetLogSettings(readPath, readExtension), 2);
    QCOMPARE(readPath, logPath);
    QCOMPARE(readExtension, std::string(".txt"));
    QVERIFY(!reopened->IsModified());
    QCOMPARE(m_boxes->shown.size(), std::size_t(0));
}

// A version-0 header carries empty log settings. Opening it leaves the current path untouched and
// sends no WM_LOG_SETTINGS_CHANGED.
void ProjectDocumentTest::headerVersionZeroKeepsLogSettings()
{
    SetLogSettings(1, m_dir->filePath("keep.log").toStdString(), "log");
    RecordingAppEvents events;
    // The recorder passes each message on to the application, so the main window still reacts
    // while the messages are counted.
    events.onMessage = [this](AppMessage m, std::uintptr_t w, std::intptr_t l) { return m_app->SendMessage(m, w, l); };
    const QString path = m_dir->filePath("old.dvx");
    QVERIFY(WriteBytes(path, ProjectBytes(0, 0, "", "")));
    QVERIFY(m_app->OpenDocumentFile(path.toStdString()) != nullptr);
    QCOMPARE(LogPathSetting(), m_dir->filePath("keep.log").toStdString());
    QCOMPARE(events.Count(WM_LOG_SETTINGS_CHANGED), std::size_t(0));
}

// Even when the project holds the same settings as the program, loading announces them exactly
// once, and the main window passes that on to the log window.
void ProjectDocumentTest::loadingAnnouncesLogSettingsOnce()
{
    const std::string logPath = m_dir->filePath("same.log").toStdString();
    SetLogSettings(1, logPath, "log");
    RecordingAppEvents events;
    events.onMessage = [this](AppMessage m, std::uintptr_t w, std::intptr_t l) { return m_app->SendMessage(m, w, l); };
    const QString path = m_dir->filePath("same.dvx");
    QVERIFY(WriteBytes(path, ProjectBytes(1, 1, logPath, "log")));
    QVERIFY(m_app->OpenDocumentFile(path.toStdString()) != nullptr);
    QCOMPARE(events.Count(WM_LOG_SETTINGS_CHANGED), std::size_t(1));
    // The main window passed it on to the log window, which opened the log.
    QVERIFY(GetLogView().IsProgramLogOpen());
}

// A project naming an existing log file appends to it. The earlier line survives, unlike the
// truncation that applying settings directly causes further down.
void ProjectDocumentTest::openingDoesNotEmptyTheProgramLog()
{
    const QString logPath = m_dir->filePath("program.log");
    QVERIFY(WriteBytes(logPath, "earlier line\n"));
    const QString path = m_dir->filePath("overwrite.dvx");
    QVERIFY(WriteBytes(path, ProjectBytes(1, 2, logPath.toStdString(), "log")));
    QVERIFY(m_app->OpenDocumentFile(path.toStdString()) != nullptr);
    std::string ignored;
    QCOMPARE(GetLogSettings(ignored, ignored), 2);  // the project's mode is kept
    QVERIFY(GetLogView().IsProgramLogOpen());
    GetLogView().AddEntry("after opening", "", 0);
    GetLogView().Flush();
    QCOMPARE(ReadBytes(logPath), QByteArray("earlier line\nafter opening\n"));

    // Applying the settings (not opening a project) still starts it anew.
    SetLogSettings(2, logPath.toStdString(), "log");
    QCOMPARE(ReadBytes(logPath), QByteArray());
}

// With the application gone there is no main window and no event port. A document opened on its
// own still opens the program log without emptying it, and it installs no port either.
void ProjectDocumentTest::openingDoesNotEmptyTheProgramLogWithoutMainWindow()
{
    m_app.reset();
    ProcessDeferredDeletes();
    QVERIFY(GetAppEvents() == nullptr);
    const QString logPath = m_dir->filePath("alone.log");
    QVERIFY(WriteBytes(logPath, "kept\n"));
    const QString path = m_dir->filePath("alone.dvx");
    QVERIFY(WriteBytes(path, ProjectBytes(1, 2, logPath.toStdString(), "log")));
    CCanOpen4Doc doc;
    QVERIFY(doc.OnOpenDocument(path.toStdString()));
    QVERIFY(GetAppEvents() == nullptr);
    QVERIFY(GetLogView().IsProgramLogOpen());
    QCOMPARE(ReadBytes(logPath), QByteArray("kept\n"));
}

// Each row is an answer to the save prompt and its outcome. Cancel keeps the project open and
// writes nothing, No closes without writing, and Yes saves through the scripted file dialog and
// then closes.
void ProjectDocumentTest::savePromptOnClose_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");
    QTest::newRow("cancel") << IDCANCEL << false << false;
    QTest::newRow("no") << IDNO << true << false;
    QTest::newRow("yes") << IDYES << true << true;
}

void ProjectDocumentTest::savePromptOnClose()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    CCanOpen4Doc* doc = m_app->GetDocuments().at(0);
    doc->SetModifiedFlag();
    const QString path = m_dir->filePath("prompted.dvx");
    m_boxes->Answer(answer);
    // Consumed only on Yes: the new project has no path, so saving asks for one.
    m_dialogs->Answer(path);
    QCOMPARE(m_app->CloseDocument(doc), closed);
    ProcessDeferredDeletes();
    QCOMPARE(m_boxes->shown.size(), std::size_t(1));
    // DVN1 is the title of the project that start-up created; a second new project is DVN2.
    QCOMPARE(m_boxes->shown[0].text, std::string("Save changes to DVN1?"));
    // MB_TYPEMASK keeps only the button set from the style, so icon bits do not affect the
    // comparison.
    QCOMPARE(m_boxes->shown[0].style & MB_TYPEMASK, MB_YESNOCANCEL);
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(closed ? 0 : 1));
    QCOMPARE(QFile::exists(path), written);

    // A project without changes closes without a question.
    CCanOpen4Doc* clean = m_app->OnFileNew();
    QVERIFY(m_app->CloseDocument(clean));
    QCOMPARE(m_boxes->shown.size(), std::size_t(1));
}

// Three failing saves: into a missing folder, over the project with file growth limited, and as
// the Yes answer to the close prompt. In each one the project stays modified and keeps its old
// path.
void ProjectDocumentTest::failedSaveKeepsOldFile()
{
    const QString path = m_dir->filePath("kept.dvx");
    const QByteArray old = ProjectBytes(0, 0, "", "");
    QVERIFY(WriteBytes(path, old));
    CCanOpen4Doc* doc = m_app->OpenDocumentFile(path.toStdString());
    QVERIFY(doc != nullptr);
    doc->SetModifiedFlag();

    // Saving into a folder that does not exist fails and says so.
    const std::string bad = m_dir->filePath("no/such/folder/x.dvx").toStdString();
    // DoSave reports the failure by its return value and by one message box that names the target
    // path.
    QVERIFY(!doc->DoSave(bad));
    QCOMPARE(m_boxes->shown.size(), std::size_t(1));
    QVERIFY(m_boxes->LastText().find(bad) != std::string::npos);
    QVERIFY(doc->IsModified());
    QCOMPARE(QString::fromStdString(doc->GetPathName()), path);
    QCOMPARE(ReadBytes(path), old);

    // Saving over the project itself fails part-way (the file system lets
    // no file grow past the old project's size): the old bytes stay, no
    // temporary file is left, and the project is still modified.
    const QStringList namesBefore = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    // The status tells the cases apart: 2 if the file size limit could not be set, 0 if the save
    // failed with the project still modified and a second box shown, and 1 otherwise.
    const int status = RunInChild([&] {
        if (!LimitFileSize(static_cast<rlim_t>(old.size()))) return 2;
        const bool saved = doc->DoSave(path.toStdString());
        return !saved && doc->IsModified() && m_boxes->shown.size() == 2 ? 0 : 1;
    });
    QCOMPARE(status, 0);
    QCOMPARE(ReadBytes(path), old);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), namesBefore);

    // A failed save answering the close prompt keeps the project open.
    m_boxes->Answer(IDYES);
    QVERIFY(QFile::remove(path));
    // The save triggered by the Yes answer cannot write a file where a folder now stands, so
    // CloseDocument must return false.
    QVERIFY(QDir().mkpath(path));  // a folder where the file was
    QVERIFY(!m_app->CloseDocument(doc));
    // Two projects remain: the one from start-up and the one opened here.
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(2));
}

// The file is cut to its first 12 bytes. Opening it fails, leaves only the start-up project, shows
// one box mentioning damage, and leaves the log settings as they were.
void ProjectDocumentTest::damagedFileLeavesNoDocument()
{
    std::string before, ext;
    SetLogSettings(1, "/var/tmp/before.log", "log");
    const QString path = m_dir->filePath("damaged.dvx");
    QVERIFY(WriteBytes(path, ProjectBytes(1, 2, "/var/tmp/other.log", "log").left(12)));
    QVERIFY(m_app->OpenDocumentFile(path.toStdString()) == nullptr);
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(1));
    QCOMPARE(m_boxes->shown.size(), std::size_t(1));
    QVERIFY(m_boxes->LastText().find("damaged") != std::string::npos);
    QCOMPARE(GetLogSettings(before, ext), 1);
    QCOMPARE(before, std::string("/var/tmp/before.log"));
}

// Serialize is driven directly with an in-memory load archive. When the network record is one byte
// short, ArchiveError is thrown and the header's log settings are not applied; the whole record
// applies them. So the settings take effect only after everything has been read.
void ProjectDocumentTest::recordAppliesLogSettingsOnlyWhenWhole()
{
    SetLogSettings(1, "/var/tmp/before.log", "log");
    CCanOpen4Doc* doc = m_app->GetDocuments().at(0);
    auto load = [doc](const QByteArray& bytes) {
        CArchive ar(CArchive::load, std::vector<BYTE>(bytes.begin(), bytes.end()), "/var/tmp/p.dvx");
        doc->Serialize(ar);
    };
    const QByteArray network = EmptyNetworkRecord();
    bool refused = false;
    try {
        load(ProjectBytes(1, 2, "/var/tmp/new.log", "txt", network.left(network.size() - 1)));
    } catch (const ArchiveError&) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(LogPathSetting(), std::string("/var/tmp/before.log"));

    load(ProjectBytes(1, 2, "/var/tmp/new.log", "txt", network));
    QCOMPARE(LogPathSetting(), std::string("/var/tmp/new.log"));
}

// A project received from someone else names the program log or the device
// log extension: nothing it names outside plain log files is written, the
// program keeps its own log, and says so in it.
void ProjectDocumentTest::projectCannotChooseWhereTheProgramWrites_data()
{
    // The log file name is relative to the temporary folder. The refusal is the line written to
    // the program log, with %1 standing for the full path of that file.
    QTest::addColumn<QString>("logFile");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("refusal");
    // profile exists with content but does not end in .log or .txt.
    QTest::newRow("start-up file") << "profile"
                                   << "log"
                                   << "The log file \"%1\" named in the project was not used: its name does not end "
                                      "in \".log\" or \".txt\". The log settings stay as they were.";
    // link.log points to target.txt. Neither file may change.
    QTest::newRow("symbolic link") << "link.log"
                                   << "log"
                                   << "The log file \"%1\" named in the project was not used: it is a symbolic "
                                      "link. The log settings stay as they were.";
    QTest::newRow("folder") << "folder.log"
                            << "log"
                            << "The log file \"%1\" named in the project was not used: it is a folder. The log "
                               "settings stay as they were.";
    // Both extension rows name own.log, the program's current log, so only the extension is
    // refused.
    QTest::newRow("extension with /") << "own.log"
                                      << "a/b"
                                      << "The device log extension \"a/b\" named in the project was not used: it "
                                         "is not a plain file extension. No device logs are written.";
    QTest::newRow("extension with ..") << "own.log"
                                       << "../x"
                                       << "The device log extension \"../x\" named in the project was not used: "
                                          "it is not a plain file extension. No device logs are written.";
}

void ProjectDocumentTest::projectCannotChooseWhereTheProgramWrites()
{
    QFETCH(QString, logFile);
    QFETCH(QString, extension);
    QFETCH(QString, refusal);
    const QString own = m_dir->filePath("own.log");
    // Mode 1 with own.log is what the program must keep whenever the project's log file is
    // refused.
    SetLogSettings(1, own.toStdString(), "log");
    // Each of these is a target that a refused setting could write into. All of them are checked
    // afterwards to be unchanged.
    QVERIFY(WriteBytes(m_dir->filePath("profile"), "kept\n"));
    QVERIFY(WriteBytes(m_dir->filePath("target.txt"), "kept\n"));
    QVERIFY(QFile::link(m_dir->filePath("target.txt"), m_dir->filePath("link.log")));
    QVERIFY(QDir(m_dir->path()).mkdir("folder.log"));
    const QString named = m_dir->filePath(logFile);
    const QString project = m_dir->filePath("received.dvx");
    QVERIFY(WriteBytes(project, ProjectBytes(1, 1, named.toStdString(), extension.toStdString())));

    QVERIFY(m_app->OpenDocumentFile(project.toStdString()) != nullptr);
    std::string path, ext;
    QCOMPARE(GetLogSettings(path, ext), 1);
    QCOMPARE(QString::fromStdString(path), own);
    // True only for the three log-file rows, where the extension log is plain and used. In those
    // rows the log file is the refused setting; in the other two the extension is.
    const bool extensionUsed = extension == "log";
    // Besides the log line, one message box tells the user which setting was
    // not used, why, and what is used instead.
    QString notice = QString(refusal).replace("%1", named);
    if (extensionUsed)
        notice.replace("The log file", "The program log")
            .replace(" The log settings stay as they were.",
                     " " + QString(kLogPathRule) + " The program log stays \"" + own + "\".");
    else
        notice.replace(" No device logs are written.", " " + QString(kLogExtensionRule) + " No device logs are written.");
    QCOMPARE(m_boxes->shown.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(m_boxes->LastText()), notice);
    // A refused extension leaves the extension empty, so no device log is written.
    QCOMPARE(QString::fromStdString(ext), extensionUsed ? QString("log") : QString());

    GetLogView().AddEntry("after opening", "", 0);
    GetLogView().AddEntry("device line", m_dir->filePath("io.eds").toStdString(), 0);
    GetLogView().Flush();
    // The refusal is written into the kept log ahead of the new entry. Nothing reaches profile or
    // the link's target.
    QCOMPARE(ReadBytes(own), (QString(refusal).replace("%1", named) + "\nafter opening\n").toUtf8());
    QCOMPARE(ReadBytes(m_dir->filePath("profile")), QByteArray("kept\n"));
    QCOMPARE(ReadBytes(m_dir->filePath("target.txt")), QByteArray("kept\n"));
    // The exact folder listing proves no file appeared anywhere else. io.log exists only when the
    // extension log was used, written next to io.eds by the device line.
    QStringList expected = {"folder.log", "link.log", "own.log", "profile", "received.dvx", "target.txt"};
    if (extensionUsed) expected << "io.log";
    expected.sort();
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QCOMPARE(QDir(m_dir->path()).entryList(all, QDir::Name), expected);
    QCOMPARE(QDir(m_dir->filePath("folder.log")).entryList(all).size(), 0);
}

// A plain .log file in a writable folder is taken as it stands. Program entries go there, device
// entries go to io.txt beside io.eds, own.log gets nothing, and no box is shown.
void ProjectDocumentTest::projectLogFileInAWritableFolderIsUsed()
{
    const QString own = m_dir->filePath("own.log");
    SetLogSettings(1, own.toStdString(), "log");
    const QString chosen = m_dir->filePath("project.log");
    const QString project = m_dir->filePath("received.dvx");
    QVERIFY(WriteBytes(project, ProjectBytes(1, 1, chosen.toStdString(), ".txt")));
    QVERIFY(m_app->OpenDocumentFile(project.toStdString()) != nullptr);
    std::string path, ext;
    QCOMPARE(GetLogSettings(path, ext), 1);
    QCOMPARE(QString::fromStdString(path), chosen);
    QCOMPARE(ext, std::string(".txt"));
    GetLogView().AddEntry("after opening", "", 0);
    GetLogView().AddEntry("device line", m_dir->filePath("io.eds").toStdString(), 0);
    GetLogView().Flush();
    QCOMPARE(ReadBytes(chosen), QByteArray("after opening\n"));
    QCOMPARE(ReadBytes(m_dir->filePath("io.txt")), QByteArray("device line\n"));
    QCOMPARE(ReadBytes(own), QByteArray());
    QVERIFY(m_boxes->shown.empty());
}

// Saving a project does not replace the log settings it held by the ones the
// program kept; settings the user applies afterwards are saved as always.
void ProjectDocumentTest::savingKeepsTheLogSettingsTheProjectHeld()
{
    // The received project names a refused path and extension with log mode 2. Saving writes back
    // exactly its bytes, not the own.log settings the program kept.
    SetLogSettings(1, m_dir->filePath("own.log").toStdString(), "log");
    const QByteArray received = ProjectBytes(1, 2, "/home/someone/.profile", "../x");
    const QString project = m_dir->filePath("received.dvx");
    QVERIFY(WriteBytes(project, received));
    CCanOpen4Doc* doc = m_app->OpenDocumentFile(project.toStdString());
    QVERIFY(doc != nullptr);
    const QString copy = m_dir->filePath("copy.dvx");
    QVERIFY(doc->OnSaveDocument(copy.toStdString()));
    QCOMPARE(ReadBytes(copy), received);

    const std::string chosen = m_dir->filePath("chosen.log").toStdString();
    // Settings the user applies after opening replace the project's held ones, mode included, in
    // the next save.
    SetLogSettings(1, chosen, "txt");
    QVERIFY(doc->OnSaveDocument(copy.toStdString()));
    QCOMPARE(ReadBytes(copy), ProjectBytes(1, 1, chosen, "txt"));
}

// A document with no application or main window: OnNewDocument clears the modified flag and the
// path. No project is active, and RefreshPanes returns without touching any window.
void ProjectDocumentTest::newDocumentWithoutMainWindow()
{
    m_app.reset();
    ProcessDeferredDeletes();
    CCanOpen4Doc doc;
    doc.SetModifiedFlag();
    QVERIFY(doc.OnNewDocument());
    QVERIFY(!doc.IsModified());
    QVERIFY(doc.GetPathName().empty());
    QVERIFY(CCanOpen4Doc::GetActiveDoc() == nullptr);
    doc.RefreshPanes(false);  // no main window: nothing to do, no crash
}

void ProjectDocumentTest::viewsGetHintsButSender()
{
    CCanOpen4Doc* doc = m_app->GetDocuments().at(0);
    // The project window's own views are attached already.
    const std::size_t ownViews = doc->GetViews().size();
    HintView first, second;
    first.SetDocument(doc);
    second.SetDocument(doc);
    CObject device;
    // A null sender excludes no view, so both test views see the hint with its object.
    doc->UpdateViews(HINT_DEVICE_ADDED, nullptr, &device);
    QCOMPARE(first.seen.size(), std::size_t(1));
    QCOMPARE(second.seen.size(), std::size_t(1));
    QCOMPARE(first.seen[0].hint, HINT_DEVICE_ADDED);
    QCOMPARE(first.seen[0].object, &device);

    // The sender, first, is skipped; only second receives the refresh.
    doc->UpdateAllViews(&first, HINT_REFRESH);
    QCOMPARE(first.seen.size(), std::size_t(1));
    QCOMPARE(second.seen.size(), std::size_t(2));

    // The network reaches the active project's views through the port.
    AppUpdateViews(HINT_PDO_CONNECTION_CHANGED, &device);
    QCOMPARE(first.seen.size(), std::size_t(2));
    QCOMPARE(second.seen.back().hint, HINT_PDO_CONNECTION_CHANGED);
    second.SetDocument(nullptr);
    QCOMPARE(doc->GetViews().size(), ownViews + 1);

    // Through the document as port, hints reach its own views even while
    // another project is active; messages reach the main window.
    CCanOpen4Doc* other = m_app->OnFileNew();
    QCOMPARE(CCanOpen4Doc::GetActiveDoc(), other);
    IAppEvents& port = *doc;
    port.UpdateViews(HINT_DEVICE_CHANGED, nullptr, &device);
    QCOMPARE(first.seen.size(), std::size_t(3));
    QCOMPARE(first.seen.back().hint, HINT_DEVICE_CHANGED);
    // The tab is reset to index 0 first, so index 2 afterwards can only come from the message sent
    // through the port, which returns 0.
    m_app->GetMainFrame()->SendMessage(WM_SELECT_PANE_TAB, 0, 0);
    QCOMPARE(port.SendMessage(WM_SELECT_PANE_TAB, 2, 0), std::intptr_t(0));
    QCOMPARE(m_app->GetMainFrame()->GetOutputBar()->GetTabWindow()->currentIndex(), 2);
}

// The active project follows frame activation. Closing the active one hands the role to the one
// left. Closing the last leaves no active project, hides the project menu and leaves the bare
// program title.
void ProjectDocumentTest::activeDocumentFollowsWindows()
{
    CCanOpen4Doc* first = m_app->GetDocuments().at(0);
    CCanOpen4Doc* second = m_app->OnFileNew();
    QVERIFY(second != nullptr);
    QCOMPARE(second->GetTitle(), QString("DVN2"));
    QCOMPARE(CCanOpen4Doc::GetActiveDoc(), second);
    first->GetFrame()->ActivateFrame();
    QCOMPARE(CCanOpen4Doc::GetActiveDoc(), first);
    QVERIFY(m_app->CloseDocument(first));
    ProcessDeferredDeletes();
    QCOMPARE(CCanOpen4Doc::GetActiveDoc(), second);
    QVERIFY(m_app->GetMainFrame()->ExecuteCommand(cmd::ID_FILE_CLOSE));
    ProcessDeferredDeletes();
    QVERIFY(CCanOpen4Doc::GetActiveDoc() == nullptr);
    QVERIFY(!m_app->GetMainFrame()->IsProjectMenuShown());
    QCOMPARE(m_app->GetMainFrame()->windowTitle(), QString("Dorvane"));
}

// Opening a file that is already open returns that same document and activates it instead of
// loading a second copy. The count of 2 is the start-up project plus this one.
void ProjectDocumentTest::openingOpenFileActivatesIt()
{
    const QString path = m_dir->filePath("twice.dvx");
    QVERIFY(WriteBytes(path, ProjectBytes(0, 0, "", "")));
    m_dialogs->Answer(path);
    QVERIFY(m_app->GetMainFrame()->ExecuteCommand(cmd::ID_FILE_OPEN));
    QCOMPARE(m_dialogs->asked.back().caption, QString("Open"));
    CCanOpen4Doc* doc = CCanOpen4Doc::GetActiveDoc();
    QVERIFY(doc != nullptr);
    m_app->GetDocuments().at(0)->GetFrame()->ActivateFrame();
    QVERIFY(m_app->OpenDocumentFile(path.toStdString()) == doc);
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(2));
    QCOMPARE(CCanOpen4Doc::GetActiveDoc(), doc);
}

// Closing the frame directly goes through the same save prompt. QTRY waits by polling because the
// prompt and deletion may happen later. Cancel keeps the frame alive and visible; No lets it be
// deleted, which the QPointer shows by turning null.
void ProjectDocumentTest::closeBoxOfProjectWindowAsksFirst()
{
    CCanOpen4Doc* doc = m_app->GetDocuments().at(0);
    doc->SetModifiedFlag();
    QPointer<CChildFrame> frame = doc->GetFrame();
    m_boxes->Answer(IDCANCEL);
    frame->close();
    QTRY_COMPARE(m_boxes->shown.size(), std::size_t(1));
    ProcessDeferredDeletes();
    QVERIFY(frame != nullptr);
    QVERIFY(frame->isVisible());
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(1));

    m_boxes->Answer(IDNO);
    frame->close();
    QTRY_VERIFY(frame == nullptr);
    ProcessDeferredDeletes();
    QCOMPARE(m_app->GetDocuments().size(), std::size_t(0));
    QVERIFY(!m_app->GetMainFrame()->IsProjectMenuShown());
}

QTEST_MAIN(ProjectDocumentTest)
#include "ProjectDocumentTest.moc"
