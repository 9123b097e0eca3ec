/*
 * Keeps named workspaces in the application's QSettings. Each name gets a group holding the window
 * state, the list of saved project paths and the index of the active one, and a separate section
 * lists up to kRecentCount recent names. The dialog versions of SaveWorkspace and OpenWorkspace
 * ask the user, then go through Store or the named OpenWorkspace, and both of those refresh the
 * recent list. Opening first closes every project through CloseWorkspace and stops if one stays
 * open. m_current remembers the last name saved or opened so it can be preselected.
 */
#include "WorkspaceManager.h"

#include <QInputDialog>
#include <QSettings>
#include <QUrl>

#include "CanOpen4App.h"
#include "CanOpen4Doc.h"
#include "ChildFrame.h"
#include "DisplayText.h"
#include "MainFrame.h"
#include "ModalDialogs.h"

namespace {

const char* const kSection = "Workspaces";
const char* const kRecentSection = "Recent Workspace List";

// Every reader and writer builds its own QSettings with the same two names, so all of them share
// one store.
QSettings AppSettings() { return QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")); }

// Names are the user's text; "/" and "\" would otherwise split the key.
QString Key(const QString& name, const char* value)
{
    // Percent-encoding keeps a name such as "a/b" in one key level: "Workspaces/a%2Fb/State".
    return QStringLiteral("%1/%2/%3")
        .arg(QLatin1String(kSection), QString::fromLatin1(QUrl::toPercentEncoding(name)), QLatin1String(value));
}

}  // namespace

WorkspaceManager::WorkspaceManager(CMainFrame* frame) : m_frame(frame) {}

QStringList WorkspaceManager::StoredNames() const
{
    QSettings settings = AppSettings();
    settings.beginGroup(QLatin1String(kSection));
    QStringList names;
    for (const QString& group : settings.childGroups())
        names << QUrl::fromPercentEncoding(group.toLatin1());
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList WorkspaceManager::RecentNames() const
{
    QSettings settings = AppSettings();
    QStringList names;
    const QStringList stored = StoredNames();
    // Keys run Workspace1 to Workspace4; empty, duplicate or no longer stored names are dropped,
    // so the list can be shorter.
    for (int i = 1; i <= kRecentCount; ++i) {
        const QString name = settings.value(QStringLiteral("%1/Workspace%2").arg(QLatin1String(kRecentSection)).arg(i)).toString();
        if (!name.isEmpty() && stored.contains(name) && !names.contains(name)) names << name;
    }
    return names;
}

void WorkspaceManager::AddRecent(const QString& name) const
{
    QStringList names = RecentNames();
    // With recent [A,B,C,D], adding C gives [C,A,B,D]; adding E gives [E,A,B,C,D], trimmed to
    // [E,A,B,C].
    names.removeAll(name);
    names.prepend(name);
    while (names.size() > kRecentCount) names.removeLast();
    QSettings settings = AppSettings();
    // The section is cleared first so that keys beyond a shorter new list do not survive.
    settings.remove(QLatin1String(kRecentSection));
    for (int i = 0; i < names.size(); ++i)
        settings.setValue(QStringLiteral("%1/Workspace%2").arg(QLatin1String(kRecentSection)).arg(i + 1), names[i]);
}

void WorkspaceManager::Store(const QString& name) const
{
    QStringList projects;
    int active = -1;
    if (CCanOpen4App* app = CCanOpen4App::Instance()) {
        for (CCanOpen4Doc* doc : app->GetDocuments()) {
            if (doc->GetPathName().empty()) continue;  // never saved: nothing to reopen
            // The index counts only saved projects, so it matches the position the opening loop
            // reads; it stays -1 when the active document is unsaved.
            if (doc == CCanOpen4Doc::GetActiveDoc()) active = static_cast<int>(projects.size());
            projects << FromFilePath(doc->GetPathName());
        }
    }
    QSettings settings = AppSettings();
    settings.setValue(Key(name, "State"), m_frame->saveState());
    settings.setValue(Key(name, "Projects"), projects);
    settings.setValue(Key(name, "Active"), active);
    AddRecent(name);
}

bool WorkspaceManager::SaveWorkspace()
{
    QInputDialog dlg(m_frame);
    dlg.setWindowTitle(QStringLiteral("Save Workspace"));
    dlg.setLabelText(QStringLiteral("Workspace name:"));
    dlg.setTextValue(m_current);
    if (RunModal(dlg) != QDialog::Accepted) return false;
    const QString name = dlg.textValue().trimmed();
    // A blank name after trimming is treated like a cancel.
    if (name.isEmpty()) return false;
    Store(name);
    m_current = name;
    return true;
}

bool WorkspaceManager::OpenWorkspace()
{
    const QStringList names = StoredNames();
    if (names.isEmpty()) return false;
    QInputDialog dlg(m_frame);
    dlg.setWindowTitle(QStringLiteral("Open Workspace"));
    dlg.setLabelText(QStringLiteral("Workspace:"));
    dlg.setComboBoxItems(names);
    dlg.setComboBoxEditable(false);
    dlg.setTextValue(names.contains(m_current) ? m_current : names.first());
    if (RunModal(dlg) != QDialog::Accepted) return false;
    return OpenWorkspace(dlg.textValue());
}

bool WorkspaceManager::OpenWorkspace(const QString& name)
{
    // Checked before closing anything, so an unknown name leaves the open projects alone.
    if (!StoredNames().contains(name)) return false;
    if (!CloseWorkspace()) return false;
    QSettings settings = AppSettings();
    m_frame->restoreState(settings.value(Key(name, "State")).toByteArray());
    const QStringList projects = settings.value(Key(name, "Projects")).toStringList();
    // A missing value reads as -1, which matches no index, so no frame gets activated.
    const int active = settings.value(Key(name, "Active"), -1).toInt();
    CCanOpen4App* app = CCanOpen4App::Instance();
    CCanOpen4Doc* activeDoc = nullptr;
    for (int i = 0; app != nullptr && i < projects.size(); ++i) {
        // A project that fails to open does not stop the loop, and the call still returns true.
        CCanOpen4Doc* doc = app->OpenDocumentFile(ToFilePath(projects[i]));
        if (i == active) activeDoc = doc;
    }
    if (activeDoc != nullptr && activeDoc->GetFrame() != nullptr) activeDoc->GetFrame()->ActivateFrame();
    m_current = name;
    AddRecent(name);
    return true;
}

bool WorkspaceManager::CloseWorkspace()
{
    CCanOpen4App* app = CCanOpen4App::Instance();
    if (app == nullptr) return true;
    // A refusal here returns before any document closes.
    if (!app->SaveAllModified()) return false;
    app->CloseAllDocuments();
    return true;
}
