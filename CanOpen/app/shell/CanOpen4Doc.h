#pragma once
// The document of one project: its file, its title and modified flag, the
// project record (a header with the log settings, then the network's record),
// and the channel through which the network sends view hints to the
// project's views.
#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "AppMessages.h"
#include "CanOpen3Model.h"
#include "CmdTarget.h"
#include "ProjectFile.h"
#include "WinTypes.h"

class CArchive;
class CCanDevice;
class CChildFrame;
class CCanOpen3Controller;
class CObject;
class CView;

// The document is also the port through which its own network reaches the
// main window and the project's views, so hints of a project that is not the
// active one (one being loaded, say) reach the right views.
class CCanOpen4Doc : public QObject, public CCmdTarget, public IAppEvents {
    Q_OBJECT
public:
    CCanOpen4Doc();
    ~CCanOpen4Doc() override;

    // Project record, both directions: the header with the log settings,
    // then the network. Loading applies the log settings only once the whole
    // record was read; a bad record leaves network and settings as they were
    // and passes its error on.
    virtual void Serialize(CArchive& ar);

    // The project's network, owned for the document's whole life.
    CCanOpen3Model* GetModel() { return &m_model; }
    const CCanOpen3Model* GetModel() const { return &m_model; }
    // Whether device is one of this project's devices (compares addresses
    // only, so any value is safe to ask about).
    bool HoldsDevice(const void* device) const;

    // Life cycle. Each returns false when the step failed (nothing changed
    // on disk or in the document's path then).
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::string& path);
    virtual bool OnSaveDocument(const std::string& path);
    virtual void OnCloseDocument();
    // Asks "Save changes to ...?" for a modified project; false when the user
    // cancelled or the save failed, so the project must stay open.
    virtual bool SaveModified();
    virtual bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true);

    // Save and Save As: asks for a file name when replace is set or the
    // project has none yet; false when cancelled or failed.
    bool DoSave(const std::string& path, bool replace = true);
    bool DoFileSave();

    const std::string& GetPathName() const { return m_path; }
    // Sets the file of the document, its title (the file name) and, when
    // addToRecent, the recent-file list.
    void SetPathName(const std::string& path, bool addToRecent = true);
    const QString& GetTitle() const { return m_title; }
    void SetTitle(const QString& title);

    // Hints to every view of the document but sender.
    void UpdateAllViews(const void* sender, ViewHint hint, CObject* object = nullptr);
    // The network's and PDOs' way to reach the views (sender null).
    void UpdateViews(ViewHint hint, const void* sender, CObject* object) override;
    // A message to the main window (0 without one).
    std::intptr_t SendMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) override;

    // Called on every activation change of the project's window: empties the
    // panes and, on activation, announces the project's devices and their
    // connected PDOs to them.
    void RefreshPanes(bool deactivating);

    // Enables the project window's Connections tab while the network holds
    // a device; leaving is a device about to be taken out, not counted.
    void UpdateConnectionsTab(const CCanDevice* leaving = nullptr);

    // True while a project being opened applies the log settings it carries
    // (the program log is then reopened without emptying it).
    static bool IsApplyingProjectLogSettings();

    // The document of the active project window, or null.
    static CCanOpen4Doc* GetActiveDoc();

    // The diagram controller of the Layout view (null until that view exists).
    CCanOpen3Controller* GetController() const { return m_controller; }
    void SetController(CCanOpen3Controller* controller) { m_controller = controller; }

    // Views attach themselves (CView::SetDocument).
    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_views; }

    // The project window showing the document (set by the application).
    CChildFrame* GetFrame() const { return m_frame; }
    void SetFrame(CChildFrame* frame) { m_frame = frame; }

signals:
    void titleChanged();
    void modifiedChanged(bool modified);

private:
    // The log settings an opened project carries, and what the program took
    // over from them (a project may not choose every file the program writes).
    struct ProjectLog {
        ProjectHeader read;
        ProjectLogSettings applied;
    };
    void TakeOverLogSettings(const ProjectHeader& header);
    // The settings a save writes: the project's own, as they were read,
    // while the program still uses what it took over from them; otherwise
    // none (the program's current settings are written).
    const ProjectHeader* StoredLogSettings() const;

    void ReportLoadError(const std::string& path, const std::string& reason) const;
    void ReportSaveError(const std::string& path, const std::string& reason) const;

    std::string m_path;
    QString m_title;
    bool m_modified = false;
    CCanOpen3Controller* m_controller = nullptr;
    CChildFrame* m_frame = nullptr;
    std::vector<CView*> m_views;
    std::optional<ProjectLog> m_projectLog;
    CCanOpen3Model m_model;
};
