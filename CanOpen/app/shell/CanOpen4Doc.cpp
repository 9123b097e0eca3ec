#include "CanOpen4Doc.h"

#include <QApplication>
#include <QFileInfo>
#include <algorithm>
#include <exception>

#include "Archive.h"
#include "CanDevice.h"
#include "CanOpen3Controller.h"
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
#include "ProjectFile.h"
#include "ProjectSettingsPages.h"
#include "ProjectWorkspaceWnd.h"
#include "StringTable.h"
#include "View.h"

namespace {

// The sender of the document's own refresh hints: no view has this
// address, so every view receives them.
const void* const kNoView = reinterpret_cast<const void*>(1);
constexpr UINT IDS_SAVE_CHANGES = 61699;  // "Save changes to %1?"
const char* const kProjectFilter = "TARN CANopen Project (*.dvx)";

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
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_set = false;
};

bool g_applyingProjectLogSettings = false;

// Without a main window the log service would reopen its program log itself,
// emptying it in overwrite mode; this stands in for the main window then.
class ProjectLogEvents : public IAppEvents {
public:
    std::intptr_t SendMessage(AppMessage msg, std::uintptr_t, std::intptr_t) override
    {
        if (msg == WM_LOG_SETTINGS_CHANGED) return GetLogView().OnSettingsChanged(true) ? 1 : 0;
        return 0;
    }
    void UpdateViews(ViewHint, const void*, CObject*) override {}
};

// Project files name the program log; opening one must never empty that
// file, so the settings it carries reopen the log for appending. Only the
// settings the project may choose are taken over (the rest is logged).
ProjectLogSettings ApplyProjectLogSettings(const ProjectHeader& header)
{
    if (!header.HasLogSettings()) return ProjectFile::ApplyLogSettings(header);
    g_applyingProjectLogSettings = true;
    struct Reset {
        ~Reset() { g_applyingProjectLogSettings = false; }
    } reset;
    if (GetAppEvents() != nullptr) return ProjectFile::ApplyLogSettings(header);
    ProjectLogEvents events;
    SetAppEvents(&events);
    struct Restore {
        ~Restore() { SetAppEvents(nullptr); }
    } restore;
    return ProjectFile::ApplyLogSettings(header);
}

CMainFrame* MainFrame()
{
    CCanOpen4App* app = CCanOpen4App::Instance();
    return app != nullptr ? app->GetMainFrame() : nullptr;
}

}  // namespace

CCanOpen4Doc::CCanOpen4Doc()
{
    // Hints and messages of the network find this project through the
    // network's document, whether or not its window is the active one.
    m_model.SetDocument(this);
    OnCommand(cmd::ID_FILE_CLOSE, [this] {
        if (CCanOpen4App* app = CCanOpen4App::Instance()) app->CloseDocument(this);
    });
    OnCommand(cmd::ID_FILE_SAVE, [this] { DoFileSave(); });
    OnCommand(cmd::ID_FILE_SAVE_AS, [this] { DoSave(std::string()); });
    OnCommand(cmd::ID_PROJECT_OPTIONS, [this] { RunProjectSettings(*this, MainFrame()); });
    // Collapse all and Expand all belong to the Connections view; the
    // document only enables them while that view is the active tab.
    auto connectionsActive = [this](CCmdUI& ui) {
        CChildFrame* frame = m_frame;
        ui.enabled = frame != nullptr && frame->GetActiveTabView() != nullptr && frame->IsConnectionsTabActive();
    };
    OnCommand(cmd::ID_COLLAPSE_ALL, nullptr, connectionsActive);
    OnCommand(cmd::ID_EXPAND_ALL, nullptr, connectionsActive);
}

CCanOpen4Doc::~CCanOpen4Doc()
{
    for (CView* view : std::vector<CView*>(m_views)) view->SetDocument(nullptr);
}

void CCanOpen4Doc::Serialize(CArchive& ar)
{
    m_model.SetDocument(this);
    if (ar.IsStoring()) {
        ProjectFile::Write(ar, m_model, StoredLogSettings());
        return;
    }
    // The network is taken over only when all of it was read, and only then
    // do the project's log settings become the program's.
    const ProjectHeader header = ProjectFile::Read(ar, m_model);
    // The diagram's selection and pending insert named the old contents.
    if (m_controller != nullptr) m_controller->ResetAfterLoad();
    TakeOverLogSettings(header);
}

void CCanOpen4Doc::TakeOverLogSettings(const ProjectHeader& header)
{
    const ProjectLogSettings applied = ApplyProjectLogSettings(header);
    m_projectLog.reset();
    if (header.HasLogSettings()) m_projectLog = ProjectLog{header, applied};
    // The log line alone would leave the user's own saved setting to vanish
    // unseen.
    if (!applied.notice.empty()) AfxMessageBox(applied.notice, MB_OK | MB_ICONEXCLAMATION);
}

const ProjectHeader* CCanOpen4Doc::StoredLogSettings() const
{
    if (!m_projectLog) return nullptr;
    std::string path;
    std::string extension;
    const int mode = GetLogSettings(path, extension);
    const ProjectLogSettings& applied = m_projectLog->applied;
    if (mode != applied.mode || path != applied.path || extension != applied.extension) return nullptr;
    return &m_projectLog->read;
}

bool CCanOpen4Doc::IsApplyingProjectLogSettings() { return g_applyingProjectLogSettings; }

bool CCanOpen4Doc::OnNewDocument()
{
    m_path.clear();
    SetModifiedFlag(false);
    // The first group of a new project is placed by the Layout view's diagram
    // controller, which knows where its window shows it; a document without
    // that view starts with an empty network.
    if (m_controller != nullptr) m_controller->CreateDefaultGroup();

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
    BusyCursor busy;
    m_model.SetDocument(this);
    ProjectHeader header;
    try {
        header = ProjectFile::Load(path, m_model, false);
    } catch (const ProjectFileError& e) {
        AfxMessageBox(e.what(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    } catch (const std::exception& e) {
        ReportLoadError(path, e.what());
        return false;
    }
    if (m_controller != nullptr) m_controller->ResetAfterLoad();
    TakeOverLogSettings(header);
    SetModifiedFlag(false);
    UpdateConnectionsTab();
    return true;
}

bool CCanOpen4Doc::OnSaveDocument(const std::string& path)
{
    BusyCursor busy;
    m_model.SetDocument(this);
    try {
        ProjectFile::Save(m_model, path, StoredLogSettings());
    } catch (const ProjectFileError& e) {
        AfxMessageBox(e.what(), MB_OK | MB_ICONEXCLAMATION);
        return false;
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
        if (CCanOpen4App* app = CCanOpen4App::Instance()) app->DestroyDocument(this);
    } catch (...) {
        // Closing goes on whatever a window did while it was taken down.
    }
    if (CMainFrame* frame = MainFrame()) frame->SendMessage(WM_SELECT_PANE_TAB, 0, 0);
}

bool CCanOpen4Doc::SaveModified()
{
    if (!IsModified()) return true;
    QString name = m_title;
    if (!m_path.empty()) name = QFileInfo(FromFilePath(m_path)).fileName();
    std::string prompt = LoadStringById(IDS_SAVE_CHANGES);
    const std::string nameBytes = name.toStdString();
    for (std::size_t at = prompt.find("%1"); at != std::string::npos; at = prompt.find("%1", at + nameBytes.size()))
        prompt.replace(at, 2, nameBytes);
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL: return false;
    case IDYES: return DoFileSave();
    default: return true;
    }
}

void CCanOpen4Doc::SetModifiedFlag(bool modified)
{
    if (m_modified == modified) return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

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
    if (replace) SetPathName(target);
    return true;
}

bool CCanOpen4Doc::DoFileSave() { return DoSave(m_path); }

void CCanOpen4Doc::SetPathName(const std::string& path, bool addToRecent)
{
    m_path = path;
    SetTitle(QFileInfo(FromFilePath(path)).fileName());
    if (addToRecent)
        if (CCanOpen4App* app = CCanOpen4App::Instance()) app->AddToRecentFileList(path);
}

void CCanOpen4Doc::SetTitle(const QString& title)
{
    if (title == m_title) return;
    m_title = title;
    emit titleChanged();
}

void CCanOpen4Doc::UpdateAllViews(const void* sender, ViewHint hint, CObject* object)
{
    // A view may leave the document while it takes the hint.
    const std::vector<CView*> views = m_views;
    for (CView* view : views)
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint, object);
}

void CCanOpen4Doc::UpdateViews(ViewHint hint, const void* sender, CObject* object)
{
    UpdateAllViews(sender, hint, object);
}

std::intptr_t CCanOpen4Doc::SendMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    CMainFrame* frame = MainFrame();
    return frame != nullptr ? frame->SendMessage(msg, wParam, lParam) : 0;
}

void CCanOpen4Doc::RefreshPanes(bool deactivating)
{
    CMainFrame* frame = MainFrame();
    if (frame == nullptr) return;
    frame->SendMessage(WM_RESET_PANES, 0, 0);
    if (deactivating) return;

    // Receive PDOs come before transmit PDOs, each by communication index:
    // the order of the PDO keys.
    for (CCanDevice* device : m_model.GetDevices()) {
        frame->SendMessage(WM_DEVICE_ADDED, 0, reinterpret_cast<std::intptr_t>(device));
        for (const auto& [key, pdo] : device->GetPdoMap()) {
            if (!pdo->IsConnected()) continue;
            frame->SendMessage(WM_PDO_CONNECTION_CHANGED, 1, reinterpret_cast<std::intptr_t>(pdo.get()));
            UpdateAllViews(kNoView, HINT_PDO_CONNECTION_CHANGED, pdo.get());
        }
    }
}

void CCanOpen4Doc::UpdateConnectionsTab(const CCanDevice* leaving)
{
    if (m_frame == nullptr) return;
    int count = 0;
    for (const CCanDevice* device : m_model.GetDevices())
        if (device != leaving) ++count;
    m_frame->EnableConnectionsTab(count > 0);
}

bool CCanOpen4Doc::HoldsDevice(const void* device) const
{
    if (device == nullptr) return false;
    for (const CCanDevice* held : m_model.GetDevices())
        if (held == device) return true;
    return false;
}

CCanOpen4Doc* CCanOpen4Doc::GetActiveDoc()
{
    CMainFrame* frame = MainFrame();
    if (frame == nullptr) return nullptr;
    CChildFrame* child = frame->GetActiveChild();
    return child != nullptr ? child->GetDocument() : nullptr;
}

void CCanOpen4Doc::AddView(CView* view)
{
    if (view != nullptr && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void CCanOpen4Doc::RemoveView(CView* view) { m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end()); }

void CCanOpen4Doc::ReportLoadError(const std::string& path, const std::string& reason) const
{
    AfxMessageBox("The project \"" + path + "\" could not be opened (" + reason + ").", MB_OK | MB_ICONEXCLAMATION);
}

void CCanOpen4Doc::ReportSaveError(const std::string& path, const std::string& reason) const
{
    AfxMessageBox("The project could not be saved to \"" + path + "\" (" + reason +
                      "). The file on disk has not been changed.",
                  MB_OK | MB_ICONEXCLAMATION);
}
