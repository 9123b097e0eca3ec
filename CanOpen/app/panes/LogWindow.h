#pragma once
// The "Logging" page of the output pane: the list of log entries with the
// columns "Line", "File", "Message" and "Error". Entries come from any thread
// through the log service; its worker hands them to this window on the UI
// thread. Column widths are kept in the settings.
#include <QTreeWidget>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "AppMessageTarget.h"
#include "CmdTarget.h"
#include "LogView.h"

// Runs the log service's work on the UI thread and waits for it; gives up at
// once when the window is closing, leaving the record queued.
class UiLogDispatcher : public QObject, public ILogDispatcher {
    Q_OBJECT
public:
    explicit UiLogDispatcher(QObject* parent = nullptr);
    void RunOnUiThread(const std::function<void()>& task) override;
    // No more tasks: a waiting worker returns at once.
    void Close();

private:
    struct Call;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_closed = false;
};

class LogWindow : public QTreeWidget, public ILogRowSink, public AppMessageTarget, public CCmdTarget {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 4;
    static constexpr int kDefaultWidths[kColumnCount] = {60, 120, 240, 60};

    explicit LogWindow(QWidget* parent = nullptr);
    ~LogWindow() override;

    // ILogRowSink (UI thread).
    void AddRow(const LogRecord& record, int fileId) override;
    void ClearRows() override;

    std::intptr_t OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) override;

    // The file id a row keeps (-1 for rows without a file).
    static int RowFileId(const QTreeWidgetItem* item);

    // Stores the column widths in the settings (also done when the window goes).
    void SaveColumnWidths() const;

private:
    void CompactFileColumn(int fromRow);
    QString CompactPath(const QString& path) const;

    UiLogDispatcher* m_dispatcher;
};
