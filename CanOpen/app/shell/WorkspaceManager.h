#pragma once
// Named workspaces: the window layout and the open projects, kept in the
// settings under a name the user gives, with a list of the recent ones.
#include <QByteArray>
#include <QString>
#include <QStringList>

class CMainFrame;

class WorkspaceManager {
public:
    static constexpr int kRecentCount = 4;

    explicit WorkspaceManager(CMainFrame* frame);

    // Asks for a name and stores the current workspace under it; false when
    // cancelled.
    bool SaveWorkspace();
    // Asks which stored workspace to open; false when cancelled or none.
    bool OpenWorkspace();
    // Opens the stored workspace name: closes the open projects (asking to
    // save them), restores the layout and opens its projects. False when a
    // project stayed open or the workspace is unknown.
    bool OpenWorkspace(const QString& name);
    // Closes every open project (asking to save modified ones).
    bool CloseWorkspace();

    void Store(const QString& name) const;
    QStringList StoredNames() const;
    QStringList RecentNames() const;
    const QString& CurrentName() const { return m_current; }

private:
    void AddRecent(const QString& name) const;

    CMainFrame* m_frame;
    QString m_current;
};
