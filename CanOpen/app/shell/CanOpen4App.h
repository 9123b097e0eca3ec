#pragma once
// The application object: start-up (settings, recent files, main window,
// splash window, command line), the open projects, the notification manager
// and exit. It is also the port through which the network announces its
// messages and view hints.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppExportPorts.h"
#include "AppMessages.h"
#include "CmdTarget.h"
#include "QSNotifyMngr.h"
#include "QtDiagramResources.h"
#include "QtMessageBoxPort.h"
#include "RecentFileList.h"

class CCanOpen4Doc;
class CMainFrame;
#include <QSplashScreen>

class CCanOpen4App : public QObject, public CCmdTarget, public IAppEvents {
    Q_OBJECT
public:
    static constexpr std::size_t kRecentFileCount = 9;
    static constexpr int kSplashTimeMs = 1500;

    CCanOpen4App();
    ~CCanOpen4App() override;

    // The one application object, or null.
    static CCanOpen4App* Instance();

    // Whether a window can be shown at all; when not, says on stderr how to
    // run the program and returns false. Called before Qt starts.
    static bool CheckDisplay(int argc, char** argv);
    // Start-up, the main loop and exit; the process's result.
    int Run();

    // Start-up; false when the program cannot go on (the command line named
    // a project that could not be opened).
    bool InitInstance(const QStringList& arguments);
    // Exit; returns result.
    int ExitInstance(int result = 0);

    CMainFrame* GetMainFrame() const { return m_mainFrame.get(); }
    QSNotifyMngr& GetNotifyMngr() { return m_notifyManager; }
    QSplashScreen* GetSplash() const { return m_splash.data(); }

    // The project named on the command line (the first argument after the
    // program that is not an option), if any.
    static std::optional<QString> ProjectFileArgument(const QStringList& arguments);
    static QString ProjectFilter();

    // Projects.
    CCanOpen4Doc* OnFileNew();
    void OnFileOpen();
    // Opens path (or activates the window that already shows it); null when
    // it could not be opened (the user has been told why).
    CCanOpen4Doc* OpenDocumentFile(const std::string& path);
    void OpenRecentFile(std::size_t index);
    // Asks to save a modified project and closes it; false when it stays open.
    bool CloseDocument(CCanOpen4Doc* doc);
    // Takes a closing document's window down and lets the document go.
    void DestroyDocument(CCanOpen4Doc* doc);
    bool SaveAllModified();
    void CloseAllDocuments();
    const std::vector<CCanOpen4Doc*>& GetDocuments() const { return m_documents; }
    // The open project whose network holds device, or null. Compares
    // addresses only, so any value is safe to ask about.
    CCanOpen4Doc* FindDocumentHolding(const void* device) const;

    CRecentFileList& GetRecentFileList() { return m_recentFiles; }
    void AddToRecentFileList(const std::string& path);

    void UpdateCommandStates();
    void UpdateFrameTitle();

    // IAppEvents: messages go to the main window; a hint about a device or
    // a PDO goes to the project that holds the device, any other hint to the
    // active project.
    std::intptr_t SendMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void UpdateViews(ViewHint hint, const void* senderView, CObject* object) override;

    void OnAppAbout();

private:
    void ShowSplash();
    void LoadRecentFiles();
    void SaveRecentFiles() const;
    CCanOpen4Doc* NewDocumentObject();
    void ShowNewFrame(CCanOpen4Doc* doc);
    void DiscardDocument(CCanOpen4Doc* doc);

    QSNotifyMngr m_notifyManager;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::vector<CCanOpen4Doc*> m_documents;
    CRecentFileList m_recentFiles{kRecentFileCount};
    int m_untitledCount = 0;
    QPointer<QSplashScreen> m_splash;

    QtMessageBoxPort m_messageBox;
    QtDiagramResources m_diagramResources;
    IMessageBoxPort* m_previousMessageBox = nullptr;
    bool m_messageBoxInstalled = false;
    IAppEvents* m_previousEvents = nullptr;
    AppExportPorts m_exportPorts;
    bool m_documentPortInstalled = false;
    bool m_saveDialogPortInstalled = false;
    bool m_started = false;
};
