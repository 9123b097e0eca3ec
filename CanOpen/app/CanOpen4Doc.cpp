/*
 * Implements the project document, which holds the raw network record and the program-log settings
 * saved with a project. It reads and writes both through CArchive, asks whether to save changes,
 * and keeps its title and modified flag in step through signals. It also fans update hints out to
 * its registered views. Loading runs OnOpenDocument, then ReadWholeFile, then Serialize, which
 * calls ApplyProjectLogSettings; saving runs DoSave, then OnSaveDocument, then Serialize, then
 * WriteFileAtomically, then SetPathName. The main frame is looked up through the application on
 * every use and may be absent, and pane work is skipped when it is.
 */
#include "CanOpen4Doc.h"

#include <QApplication>
#include <QFileInfo>
#include <algorithm>
#include <exception>

#include "Archive.h"
#include "CanException.h"
#include "CanOpen4App.h"
#include "ChildFrame.h"
#include "CommandIds.h"
#include "DisplayText.h"
#include "FileDialogPort.h"
#include "LogView.h"
#include "LogWindow.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "OutputControlBar.h"
#include "ProjectWorkspaceWnd.h"
#include "StringTable.h"
#include "View.h"

namespace {

// The first DWORD of every project file. A header of 0 makes loading skip the log settings and
// read everything after that DWORD as the network record.
constexpr DWORD kHeaderVersion = 1;
constexpr UINT IDS_SAVE_CHANGES = 61699;  // "Save changes to %1?"
const char* const kProjectFilter = "TARN CANopen Project (*.dvx)";

// Shows a wait cursor for its own lifetime, but only when the running instance is a QApplication;
// in a process with only a QCoreApplication it makes no cursor calls.
class BusyCursor {
public:
    BusyCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~BusyCursor()
    {
        if (m_set) QApplication::restoreOverrideCursor();
    }
    // Not copyable, so each cursor that is set is restored exactly once.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_set = false;
};

// True only while ApplyProjectLogSettings runs; other code reads it through
// CCanOpen4Doc::IsApplyingProjectLogSettings.
bool g_applyingProjectLogSettings = false;

// Without a main window the log service would reopen its program log itself,
// emptying it in overwrite mode; this stands in for the main window then.
class ProjectLogEvents : public IAppEvents {
public:
    // Answers only WM_LOG_SETTINGS_CHANGED, returning 1 when the log view accepts the new
    // settings; every other message, or a refusal, gives 0.
    std::intptr_t SendMessage(AppMessage msg, std::uintptr_t, std::intptr_t) override
    {
        if (msg == WM_LOG_SETTINGS_CHANGED) return GetLogView().OnSettingsChanged(true) ? 1 : 0;
        return 0;
    }
    void UpdateViews(ViewHint, const void*, CObject*) override {}
};

// Project files name the program log; opening one must never empty that
// file, so the settings it carries reopen the log for appending.
void ApplyProjectLogSettings(int mode, const std::string& path, const std::string& extension)
{
    g_applyingProjectLogSettings = true;
    // The guard's destructor clears the flag even if SetLogSettings throws.
    struct Reset {
        ~Reset() { g_applyingProjectLogSettings = false; }
    } reset;
    // When app events are already installed, the settings go straight to them.
    if (GetAppEvents() != nullptr) {
        SetLogSettings(mode, path, extension);
        return;
    }
    // The temporary events object must outlive its registration: restore is declared after events,
    // so it is destroyed first and uninstalls events before events itself is destroyed.
    ProjectLogEvents events;
    SetAppEvents(&events);
    struct Restore {
        ~Restore() { SetAppEvents(nullptr); }
    } restore;
    SetLogSettings(mode, path, extension);
}

// Gives null when there is no application instance or the application has no main frame yet.
CMainFrame* MainFrame()
{
    CCanOpen4App* app = CCanOpen4App::Instance();
    return app != nullptr ? app->GetMainFrame() : nullptr;
}

}  // namespace

// Registers the document's command handlers and enable rules with the command routing.
CCanOpen4Doc::CCanOpen4Doc()
{
    OnCommand(cmd::ID_FILE_CLOSE, [this] {
        if (CCanOpen4App* app = CCanOpen4App::Instance()) app->CloseDocument(this);
    });
    OnCommand(cmd::ID_FILE_SAVE, [this] { DoFileSave(); });
    // An empty path makes DoSave always ask for a file name.
    OnCommand(cmd::ID_FILE_SAVE_AS, [this] { DoSave(std::string()); });
    // Collapse all and Expand all belong to the Connections view; the
    // document only enables them while that view is the active tab.
    auto connectionsActive = [this](CCmdUI& ui) {
        CChildFrame* frame = m_frame;
        ui.enabled = frame != nullptr && frame->GetActiveTabView() != nullptr && frame->IsConnectionsTabActive();
    };
    // Only an enable rule is registered for these two ids, and no action.
    OnCommand(cmd::ID_COLLAPSE_ALL, nullptr, connectionsActive);
    OnCommand(cmd::ID_EXPAND_ALL, nullptr, connectionsActive);
}

CCanOpen4Doc::~CCanOpen4Doc()
{
    // Walks a copy of the list, so views that drop out of m_views while detaching do not disturb
    // the loop.
    for (CView* view : std::vector<CView*>(m_views)) view->SetDocument(nullptr);
}

// The stored layout is the version DWORD, the mode DWORD, the log path, the extension, and then
// the raw network record up to the end. Because loading takes the record as everything still
// unread, the record must stay last.
void CCanOpen4Doc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        std::string logPath, extension;
        const int mode = GetLogSettings(logPath, extension);
        ar << kHeaderVersion << static_cast<DWORD>(mode) << logPath << extension;
        // An empty record writes nothing after the header.
        if (!m_networkRecord.empty()) ar.Write(m_networkRecord.data(), m_networkRecord.size());
    } else {
        DWORD version = 0;
        ar >> version;
        if (version >= 1) {
            DWORD mode = 0;
            std::string logPath, extension;
            ar >> mode >> logPath >> extension;
            // The settings take effect as soon as the header is read, before the record is read.
            ApplyProjectLogSettings(static_cast<int>(mode), logPath, extension);
        }
        // Remaining() of 0 leaves the record empty, and no read happens.
        m_networkRecord.resize(ar.Remaining());
        if (!m_networkRecord.empty()) ar.Read(m_networkRecord.data(), m_networkRecord.size());
    }
}

bool CCanOpen4Doc::IsApplyingProjectLogSettings() { return g_applyingProjectLogSettings; }

// Resets the path and the modified flag. With a main frame, it also clears the device shown in the
// workspace and output bars, selects the first output page and clears the log window.
bool CCanOpen4Doc::OnNewDocument()
{
    m_path.clear();
    SetModifiedFlag(false);

    CMainFrame* frame = MainFrame();
    if (frame == nullptr) return true;

    BusyCursor busy;
    frame->GetWorkspaceBar()->ShowDevice(nullptr);
    frame->GetOutputBar()->ShowDevice(nullptr);
    frame->GetOutputBar()->SelectPage(0);
    if (LogWindow* log = frame->GetOutputBar()->GetLogView()) log->OnCmdMsg(cmd::ID_CLEAR_WINDOW);
    return true;
}

bool CCanOpen4Doc::OnOpenDocument(const std::string& path)
{
    // Reading and parsing sit in separate try blocks: a read failure is reported with its own
    // reason, while a parse failure is reported as a damaged file.
    BusyCursor busy;
    std::vector<BYTE> bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const std::exception& e) {
        ReportLoadError(path, e.what(), false);
        return false;
    }
    try {
        CArchive ar(CArchive::load, std::move(bytes), path);
        Serialize(ar);
    } catch (const CCanException& e) {
        ReportLoadError(path, e.what(), true);
        return false;
    } catch (const std::exception& e) {
        ReportLoadError(path, e.what(), true);
        return false;
    }
    // A freshly loaded document counts as unmodified.
    SetModifiedFlag(false);
    return true;
}

bool CCanOpen4Doc::OnSaveDocument(const std::string& path)
{
    // The whole file is built in memory first and written only after Serialize succeeds. The
    // modified flag is cleared only when the write succeeds too.
    BusyCursor busy;
    try {
        CArchive ar(CArchive::store, {}, path);
        Serialize(ar);
        WriteFileAtomically(path, ar.Bytes());
    } catch (const std::exception& e) {
        ReportSaveError(path, e.what());
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void CCanOpen4Doc::OnCloseDocument()
{
    try {
        // Errors raised while windows are destroyed are swallowed, so the pane tab is still
        // reselected afterwards.
        if (CCanOpen4App* app = CCanOpen4App::Instance()) app->DestroyDocument(this);
    } catch (...) {
        // Closing goes on whatever a window did while it was taken down.
    }
    if (CMainFrame* frame = MainFrame()) frame->SendMessage(WM_SELECT_PANE_TAB, 0, 0);
}

// True means the caller may go on: nothing changed, the user chose No, or the save succeeded.
// False means the user cancelled or the save failed.
bool CCanOpen4Doc::SaveModified()
{
    if (!IsModified()) return true;
    QString name = m_title;
    // The prompt names the file part of the path, or the title when the document has no path yet.
    if (!m_path.empty()) name = QFileInfo(FromFilePath(m_path)).fileName();
    std::string prompt = LoadStringById(IDS_SAVE_CHANGES);
    const std::string nameBytes = name.toStdString();
    // The search resumes after the inserted name, so a name that itself contains "%1" is not
    // substituted again; for a name "a%1" inserted at position 16, the next search starts at 19.
    for (std::size_t at = prompt.find("%1"); at != std::string::npos; at = prompt.find("%1", at + nameBytes.size()))
        prompt.replace(at, 2, nameBytes);
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL: return false;
    case IDYES: return DoFileSave();
    // No, and any other result, discards the changes and lets the caller go on.
    default: return true;
    }
}

// Emits modifiedChanged only on a real change, so repeated calls with the same value stay silent.
void CCanOpen4Doc::SetModifiedFlag(bool modified)
{
    if (m_modified == modified) return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

// With no path, it offers a save dialog that suggests the current path, or the title plus ".dvx".
// Cancelling returns false, and a name without a suffix gets ".dvx", so "net" becomes "net.dvx".
bool CCanOpen4Doc::DoSave(const std::string& path, bool replace)
{
    std::string target = path;
    if (target.empty()) {
        QString suggested = m_path.empty() ? m_title + QStringLiteral(".dvx") : FromFilePath(m_path);
        QWidget* parent = MainFrame();
        QString chosen = GetFileDialogPort().GetSaveFileName(parent, QStringLiteral("Save As"), suggested,
                                                             QString::fromLatin1(kProjectFilter));
        if (chosen.isEmpty()) return false;
        if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".dvx");
        target = ToFilePath(chosen);
    }
    if (!OnSaveDocument(target)) return false;
    // The path, title and recent-file list change only after a successful save, and only when
    // replace is set.
    if (replace) SetPathName(target);
    return true;
}

// Without a path yet, m_path is empty, so this behaves as Save As.
bool CCanOpen4Doc::DoFileSave() { return DoSave(m_path); }

void CCanOpen4Doc::SetPathName(const std::string& path, bool addToRecent)
{
    m_path = path;
    // The title is only the file-name part of the path.
    SetTitle(QFileInfo(FromFilePath(path)).fileName());
    if (addToRecent)
        if (CCanOpen4App* app = CCanOpen4App::Instance()) app->AddToRecentFileList(path);
}

void CCanOpen4Doc::SetTitle(const QString& title)
{
    // titleChanged fires only when the text really changes.
    if (title == m_title) return;
    m_title = title;
    emit titleChanged();
}

void CCanOpen4Doc::UpdateAllViews(const void* sender, ViewHint hint, CObject* object)
{
    // A view may leave the document while it takes the hint.
    const std::vector<CView*> views = m_views;
    // Skips the sender, and any view that left m_views during an earlier view's OnUpdate.
    for (CView* view : views)
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint, object);
}

// Reorders the arguments from the app-events form into UpdateAllViews.
void CCanOpen4Doc::UpdateViews(ViewHint hint, const void* sender, CObject* object)
{
    UpdateAllViews(sender, hint, object);
}

std::intptr_t CCanOpen4Doc::SendMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    CMainFrame* frame = MainFrame();
    // Returns 0 when there is no main frame to answer.
    return frame != nullptr ? frame->SendMessage(msg, wParam, lParam) : 0;
}

void CCanOpen4Doc::RefreshPanes(bool deactivating)
{
    CMainFrame* frame = MainFrame();
    if (frame == nullptr) return;
    frame->SendMessage(WM_RESET_PANES, 0, 0);
    (void)deactivating;
}

// The active document is the one behind the main frame's active child frame; otherwise the result
// is null.
CCanOpen4Doc* CCanOpen4Doc::GetActiveDoc()
{
    CMainFrame* frame = MainFrame();
    if (frame == nullptr) return nullptr;
    CChildFrame* child = frame->GetActiveChild();
    return child != nullptr ? child->GetDocument() : nullptr;
}

void CCanOpen4Doc::AddView(CView* view)
{
    // Null views and duplicates are ignored, so each view is held at most once.
    if (view != nullptr && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

// Removes every occurrence; a view that is not registered is a no-op.
void CCanOpen4Doc::RemoveView(CView* view) { m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end()); }

void CCanOpen4Doc::ReportLoadError(const std::string& path, const std::string& reason, bool damaged) const
{
    std::string text = "The project \"" + path + "\" could not be opened:\n";
    // A damaged file gets wording that blames the file and puts the reason in parentheses; a read
    // failure shows the reason alone.
    if (damaged)
        text += "the file is damaged or is not a Dorvane project (" + reason + ").";
    else
        text += reason + ".";
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CCanOpen4Doc::ReportSaveError(const std::string& path, const std::string& reason) const
{
    // Only OnSaveDocument reports this, after the in-memory build or the atomic write has failed.
    AfxMessageBox("The project could not be saved to \"" + path + "\":\n" + reason +
                      ".\nThe file on disk has not been changed.",
                  MB_OK | MB_ICONEXCLAMATION);
}
