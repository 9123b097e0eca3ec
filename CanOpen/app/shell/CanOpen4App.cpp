/*
 * Runs the application's life cycle and keeps the list of open projects. The constructor registers
 * command handlers and publishes the object through Instance. Run calls InitInstance, which
 * installs ports, loads recent files, creates the main window and splash, and opens the
 * command-line project or a new one; then comes the event loop, then ExitInstance, which undoes
 * all this. Each document gets a child frame when it is created. DiscardDocument removes both at
 * once, while DestroyDocument handles a document that is closing itself and deletes it later.
 */
#include "CanOpen4App.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QSplashScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AboutDlg.h"
#include "AppResources.h"
#include "CanDevice.h"
#include "CanOpen4Doc.h"
#include "CanPdo.h"
#include "ChildFrame.h"
#include "CommandIds.h"
#include "DefaultConnectDlg.h"
#include "NavigatorOptionsDlg.h"
#include "NodeDialogs.h"
#include "DeviceDialogs.h"
#include "DisplayText.h"
#include "FileDialogPort.h"
#include "MainFrame.h"
#include "PrintSetup.h"
#include "ModalDialogs.h"
#include "SplashWnd.h"
#include "View.h"

using namespace cmd;

namespace {

// Set by the constructor; the destructor clears it only if it still points to that object.
CCanOpen4App* g_app = nullptr;

constexpr UINT kSplashBitmap = 131;
const char* const kRecentSection = "Recent File List";

// Opens the settings under the same organization and application names that InitInstance sets.
QSettings AppSettings() { return QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")); }

bool SameFile(const std::string& a, const std::string& b)
{
    // Different spellings of one file match through their canonical paths. A file that does not
    // exist has an empty canonical path, so it matches only an identical string.
    if (a == b) return true;
    const QFileInfo fa(FromFilePath(a)), fb(FromFilePath(b));
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

}  // namespace

CCanOpen4App::CCanOpen4App()
{
    g_app = this;
    OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommand(ID_FILE_PRINT_SETUP, [this] { RunPrintSetup(m_mainFrame.get()); });
    // Exit only asks the main window to close, and does nothing when there is no main window.
    OnCommand(ID_APP_EXIT, [this] {
        if (m_mainFrame) m_mainFrame->close();
    });
}

CCanOpen4App::~CCanOpen4App()
{
    // ExitInstance returns at once when m_started is false, so an exit already done by Run is not
    // repeated.
    if (m_started) ExitInstance();
    if (g_app == this) g_app = nullptr;
}

CCanOpen4App* CCanOpen4App::Instance() { return g_app; }

bool CCanOpen4App::CheckDisplay(int argc, char** argv)
{
    // A display counts as present if any of these variables is set and not empty, or the command
    // line has a platform option.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return true;
    const char* program = argc > 0 ? argv[0] : "Dorvane";
    std::fprintf(stderr,
                 "Dorvane needs a graphical display and none was found (DISPLAY is not set).\n"
                 "Start it on a desktop session, or without one as:\n"
                 "  xvfb-run -a %s [project.dvx]\n",
                 program);
    return false;
}

int CCanOpen4App::Run()
{
    // A failed start-up still goes through ExitInstance, which undoes whatever InitInstance
    // installed before it failed.
    if (!InitInstance(QCoreApplication::arguments())) {
        ExitInstance();
        return 1;
    }
    return ExitInstance(QCoreApplication::exec());
}

std::optional<QString> CCanOpen4App::ProjectFileArgument(const QStringList& arguments)
{
    // Skips the program name and any options; e.g. {"prog", "-x", "a.dvx"} gives "a.dvx".
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].isEmpty() && !arguments[i].startsWith(QLatin1Char('-'))) return arguments[i];
    return std::nullopt;
}

QString CCanOpen4App::ProjectFilter() { return QStringLiteral("TARN CANopen Project (*.dvx)"); }

bool CCanOpen4App::InitInstance(const QStringList& arguments)
{
    InitAppResources();
    QCoreApplication::setOrganizationName(QStringLiteral("TARN"));
    QCoreApplication::setApplicationName(QStringLiteral("Dorvane"));
    // Set before anything is installed, so ExitInstance also cleans up after a start-up that fails
    // part way.
    m_started = true;

    // Ports: a port set before start-up (tests) is kept.
    m_previousMessageBox = GetMessageBoxPort();
    if (m_previousMessageBox == nullptr) {
        SetMessageBoxPort(&m_messageBox);
        m_messageBoxInstalled = true;
    }
    // The application-events target is always taken over; at exit the previous one is restored
    // only if this object is still current.
    m_previousEvents = GetAppEvents();
    SetAppEvents(this);
    if (GetProjectDocumentPort() == nullptr) {
        SetProjectDocumentPort(&m_exportPorts);
        m_documentPortInstalled = true;
    }
    if (GetSaveDialogPort() == nullptr) {
        SetSaveDialogPort(&m_exportPorts);
        m_saveDialogPortInstalled = true;
    }
    SetDiagramResources(&m_diagramResources);
    InstallDefaultConnectDialog();
    RegisterNodeDialogs();
    RegisterNavigatorPage();
    InstallDeviceDialogs();

    LoadRecentFiles();

    // The main window must exist before a project opens, because ShowNewFrame adds the project's
    // frame to it.
    m_mainFrame = std::make_unique<CMainFrame>();
    ShowSplash();

    if (std::optional<QString> file = ProjectFileArgument(arguments)) {
        const std::string path = ToFilePath(QFileInfo(*file).absoluteFilePath());
        // If the project named on the command line cannot be opened, start-up stops instead of
        // falling back to a new project.
        if (OpenDocumentFile(path) == nullptr) {
            std::fprintf(stderr, "Dorvane: the project \"%s\" could not be opened.\n", path.c_str());
            return false;
        }
    } else if (OnFileNew() == nullptr) {
        return false;
    }

    m_mainFrame->showMaximized();
    UpdateCommandStates();
    return true;
}

int CCanOpen4App::ExitInstance(int result)
{
    if (!m_started) return result;
    m_started = false;
    // Shutdown order is notifications first, then the splash if it still exists (the QPointer is
    // null once it is gone), the documents and their frames, the main window they were attached
    // to, and the ports last.
    m_notifyManager.DeleteChildren();
    if (m_splash != nullptr) delete m_splash.data();
    // Iterates a copy because DiscardDocument erases from m_documents.
    for (CCanOpen4Doc* doc : std::vector<CCanOpen4Doc*>(m_documents)) DiscardDocument(doc);
    m_mainFrame.reset();
    SetDiagramResources(nullptr);
    RemoveDefaultConnectDialog();
    if (GetAppEvents() == this) SetAppEvents(m_previousEvents);
    // A port is reset only if this object installed it and it is still current, so a port set
    // elsewhere stays.
    if (m_documentPortInstalled && GetProjectDocumentPort() == &m_exportPorts) SetProjectDocumentPort(nullptr);
    if (m_saveDialogPortInstalled && GetSaveDialogPort() == &m_exportPorts) SetSaveDialogPort(nullptr);
    m_documentPortInstalled = m_saveDialogPortInstalled = false;
    // Restores the port found at start-up, which was null whenever this object installed its own.
    if (m_messageBoxInstalled && GetMessageBoxPort() == &m_messageBox) SetMessageBoxPort(m_previousMessageBox);
    m_messageBoxInstalled = false;
    return result;
}

void CCanOpen4App::ShowSplash()
{
    auto* splash = new SplashWnd(AppBitmap(kSplashBitmap), kSplashTimeMs);
    m_splash = splash;
    splash->Start();
}

// ---------------------------------------------------------------- projects

CCanOpen4Doc* CCanOpen4App::NewDocumentObject()
{
    // The document is listed before its child frame is made; callers then either show it or
    // discard it, which removes both.
    auto* doc = new CCanOpen4Doc;
    doc->setParent(this);
    m_documents.push_back(doc);
    new CChildFrame(doc);
    return doc;
}

void CCanOpen4App::ShowNewFrame(CCanOpen4Doc* doc)
{
    // The views are set up before the window is activated: the activation
    // already tells them of the project's connected PDOs.
    for (CView* view : std::vector<CView*>(doc->GetViews())) view->OnInitialUpdate();
    if (m_mainFrame) m_mainFrame->AddChildFrame(doc->GetFrame());
    connect(doc, &CCanOpen4Doc::modifiedChanged, this, [this] { UpdateCommandStates(); });
}

void CCanOpen4App::DiscardDocument(CCanOpen4Doc* doc)
{
    // Takes the document out of the list, detaches and deletes its frame, then deletes the
    // document at once. This is used for a project that failed to start and at exit.
    m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), doc), m_documents.end());
    if (CChildFrame* frame = doc->GetFrame()) {
        if (m_mainFrame) m_mainFrame->RemoveChildFrame(frame);
        delete frame;
    }
    delete doc;
}

CCanOpen4Doc* CCanOpen4App::OnFileNew()
{
    CCanOpen4Doc* doc = NewDocumentObject();
    // The counter advances even when the new project then fails; e.g. a failed second project uses
    // up "DVN2".
    doc->SetTitle(QStringLiteral("DVN%1").arg(++m_untitledCount));
    if (!doc->OnNewDocument()) {
        DiscardDocument(doc);
        return nullptr;
    }
    ShowNewFrame(doc);
    return doc;
}

void CCanOpen4App::OnFileOpen()
{
    const QString chosen =
        GetFileDialogPort().GetOpenFileName(m_mainFrame.get(), QStringLiteral("Open"), ProjectFilter());
    if (!chosen.isEmpty()) OpenDocumentFile(ToFilePath(chosen));
}

CCanOpen4Doc* CCanOpen4App::OpenDocumentFile(const std::string& path)
{
    // Untitled projects have no path and never match. A project that is already open is brought to
    // the front instead of being loaded twice.
    for (CCanOpen4Doc* doc : m_documents) {
        if (!doc->GetPathName().empty() && SameFile(doc->GetPathName(), path)) {
            if (CChildFrame* frame = doc->GetFrame()) frame->ActivateFrame();
            return doc;
        }
    }
    CCanOpen4Doc* doc = NewDocumentObject();
    if (!doc->OnOpenDocument(path)) {
        DiscardDocument(doc);
        return nullptr;
    }
    // The path is set only after a successful load.
    doc->SetPathName(path);
    ShowNewFrame(doc);
    return doc;
}

void CCanOpen4App::OpenRecentFile(std::size_t index)
{
    // An out-of-range index is ignored.
    if (index >= m_recentFiles.GetCount()) return;
    // Copied because Remove below changes the list the entry came from.
    const std::string path = m_recentFiles[index];
    // A recent file that no longer opens is dropped, and the stored list is rewritten.
    if (OpenDocumentFile(path) == nullptr) {
        m_recentFiles.Remove(path);
        SaveRecentFiles();
    }
}

bool CCanOpen4App::CloseDocument(CCanOpen4Doc* doc)
{
    // Null or unknown documents are refused. SaveModified returning false (e.g. the user cancels)
    // keeps the project open.
    if (doc == nullptr || std::find(m_documents.begin(), m_documents.end(), doc) == m_documents.end()) return false;
    if (!doc->SaveModified()) return false;
    doc->OnCloseDocument();
    return true;
}

void CCanOpen4App::DestroyDocument(CCanOpen4Doc* doc)
{
    // A document already taken out of the list is ignored, so a second call does nothing.
    if (std::find(m_documents.begin(), m_documents.end(), doc) == m_documents.end()) return;
    m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), doc), m_documents.end());
    if (CChildFrame* frame = doc->GetFrame()) {
        if (m_mainFrame) m_mainFrame->RemoveChildFrame(frame);
        // The frame is told of the document's close before it is deleted.
        frame->CloseForDocument();
        delete frame;
    }
    // The document is inside its own close; it goes once that has returned.
    doc->deleteLater();
    UpdateCommandStates();
}

bool CCanOpen4App::SaveAllModified()
{
    // Stops at the first project that refuses, so the later ones are never asked.
    for (CCanOpen4Doc* doc : std::vector<CCanOpen4Doc*>(m_documents))
        if (!doc->SaveModified()) return false;
    return true;
}

void CCanOpen4App::CloseAllDocuments()
{
    // Iterates a copy, so the loop is unaffected if a close removes documents from the list.
    for (CCanOpen4Doc* doc : std::vector<CCanOpen4Doc*>(m_documents)) doc->OnCloseDocument();
}

// ---------------------------------------------------------------- recent files

void CCanOpen4App::LoadRecentFiles()
{
    QSettings settings = AppSettings();
    std::vector<std::string> entries;
    // Reads keys File1 to File9 of the recent-file section; empty values are skipped, so any gaps
    // close up.
    for (std::size_t i = 1; i <= kRecentFileCount; ++i) {
        const QString value =
            settings.value(QStringLiteral("%1/File%2").arg(QLatin1String(kRecentSection)).arg(i)).toString();
        if (!value.isEmpty()) entries.push_back(ToFilePath(value));
    }
    m_recentFiles.Assign(entries);
}

void CCanOpen4App::SaveRecentFiles() const
{
    QSettings settings = AppSettings();
    // Clearing the whole section first drops entries beyond the current count; keys are numbered
    // from 1.
    settings.remove(QLatin1String(kRecentSection));
    for (std::size_t i = 0; i < m_recentFiles.GetCount(); ++i)
        settings.setValue(QStringLiteral("%1/File%2").arg(QLatin1String(kRecentSection)).arg(i + 1),
                          FromFilePath(m_recentFiles[i]));
}

void CCanOpen4App::AddToRecentFileList(const std::string& path)
{
    // Each change is written to the settings at once.
    m_recentFiles.Add(path);
    SaveRecentFiles();
}

// ---------------------------------------------------------------- misc

void CCanOpen4App::UpdateCommandStates()
{
    if (m_mainFrame) m_mainFrame->UpdateCommandStates();
}

void CCanOpen4App::UpdateFrameTitle()
{
    if (m_mainFrame) m_mainFrame->UpdateFrameTitle();
}

std::intptr_t CCanOpen4App::SendMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    return m_mainFrame ? m_mainFrame->SendMessage(msg, wParam, lParam) : 0;
}

void CCanOpen4App::UpdateViews(ViewHint hint, const void* senderView, CObject* object)
{
    // A project that is not the active one (being loaded, say) still gets
    // the hints of its own network.
    const CCanDevice* device = dynamic_cast<const CCanDevice*>(object);
    // A hint about a PDO is routed by the PDO's device.
    if (const auto* pdo = dynamic_cast<const CCanPdo*>(object)) device = pdo->GetDevice();
    CCanOpen4Doc* doc = FindDocumentHolding(device);
    if (doc == nullptr) doc = CCanOpen4Doc::GetActiveDoc();
    if (doc != nullptr) doc->UpdateViews(hint, senderView, object);
}

CCanOpen4Doc* CCanOpen4App::FindDocumentHolding(const void* device) const
{
    if (device == nullptr) return nullptr;
    for (CCanOpen4Doc* doc : m_documents)
        if (doc->HoldsDevice(device)) return doc;
    return nullptr;
}

void CCanOpen4App::OnAppAbout()
{
    // The dialog runs modally over the main window, or with no parent when there is no main
    // window.
    CAboutDlg dlg(m_mainFrame.get());
    RunModal(dlg);
}
