#pragma once
// The log service: everything the model wants the user to read later (EDS
// import progress and problems, PDO connection messages, master selection).
//
// Producers call the entry functions (cheap: one copy under a short lock).
// A worker thread drains the queue every 200 ms and hands each record to the
// UI thread, where it becomes a row of the log window and a line of the
// program log or of a device log file.
//
// The service is standard C++; the list window is GUI code and plugs in
// through two ports declared here:
//  - ILogDispatcher: runs a task on the UI thread and waits for it. The Qt
//    window implements it with a blocking queued call. Without a dispatcher,
//    records are handled on the thread that delivers them, under the
//    service's own lock.
//  - ILogRowSink: the list itself (add a row, delete all rows). Several sinks
//    may be attached (the window, a test capture); each sees every row.
//
// Threading: entry functions may be called from any thread. Rows, file ids
// and log files are touched only while a record is handled, one record at a
// time, strictly in queue order (whether handled by the worker's dispatch or
// by Flush on the caller's thread).
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "WinTypes.h"

// One log entry: five texts in the order of the window's columns.
struct LogRecord {
    std::string line;     // "Line" column: decimal line number, or " "
    std::string file;     // "File" column; also chooses the log file
    std::string message;  // "Message" column
    std::string fourth;   // "Error" column
    std::string fifth;    // no column; written to the log file only
};

// The log window's list. Called while a record is handled (on the UI thread
// when a dispatcher is set), with the service's lock held; an implementation
// may call back into GetLogView() (e.g. GetFilePath) but must not wait for
// another thread that logs.
class ILogRowSink {
public:
    virtual ~ILogRowSink() = default;
    // A new row at the end. fileId is the record's file id: 0, 1, 2 ... per
    // distinct non-empty file path, -1 for an empty file. The window shows
    // record.line, .file, .message and .fourth in its four columns (empty
    // texts leave the cell blank), keeps fileId as the row's item data,
    // makes the row visible and re-compacts the "File" column from the ids
    // (GetFilePath gives the full path for an id).
    virtual void AddRow(const LogRecord& record, int fileId) = 0;
    // "Clear Window": delete all rows.
    virtual void ClearRows() = 0;
};

// Runs work on the UI thread.
class ILogDispatcher {
public:
    virtual ~ILogDispatcher() = default;
    // Runs task on the UI thread and returns once it has run. Called from the
    // worker thread only. When the UI can no longer run tasks (it is closing),
    // return without running it: the record stays queued and Shutdown writes
    // it.
    virtual void RunOnUiThread(const std::function<void()>& task) = 0;
};

// The worker's rhythm: a pass over the queue every drainInterval (a busy
// queue is tried again after retryInterval), and StopWorker waits at most
// stopWait for the worker to end. Tests read it, and slow it down to watch
// the worker keep it.
struct LogWorkerTiming {
    std::chrono::milliseconds drainInterval{200};
    std::chrono::milliseconds retryInterval{100};
    std::chrono::milliseconds stopWait{500};
};

class CLogView {
public:
    CLogView();
    ~CLogView();  // Shutdown()
    CLogView(const CLogView&) = delete;
    CLogView& operator=(const CLogView&) = delete;

    // Entry functions: queue a record (line text = decimal line when
    // line >= 1, else " "). The fourth parameter is ignored.
    void AddEntry(const std::string& message, const std::string& file, int line, int unused = 0);
    // message = string-table text of id with every "#1", then "#2", "#3",
    // "#4" replaced by t1..t4.
    void AddMessage(UINT id, const std::string& file, int line, const std::string& t1 = {},
                    const std::string& t2 = {}, const std::string& t3 = {}, const std::string& t4 = {});
    // AddMessage with file " " (goes to the program log) and line 0.
    void AddMessageStrings(UINT id, const std::string& t1 = {}, const std::string& t2 = {},
                           const std::string& t3 = {}, const std::string& t4 = {});

    // Ports. Passing nullptr detaches. Detach a sink before it is destroyed;
    // clear the dispatcher only after StopWorker (the worker may be using
    // it). A closing log window: StopWorker(), SetDispatcher(nullptr),
    // DetachSink(this).
    void SetDispatcher(ILogDispatcher* dispatcher);
    void AttachSink(ILogRowSink* sink);
    void DetachSink(ILogRowSink* sink);

    // Worker thread: started by the log window once it is ready; drains the
    // queue every 200 ms. StopWorker waits at most 500 ms for it to end.
    void StartWorker();
    void StopWorker();
    bool IsWorkerRunning() const;
    // Taken up by the worker at its next sleep and by the next StopWorker.
    LogWorkerTiming GetWorkerTiming() const;
    void SetWorkerTiming(const LogWorkerTiming& timing);

    // Handles everything queued now, in order, on the caller's thread (tests,
    // tools, program exit).
    void Flush();
    // Stops the worker, writes every record still queued and closes the
    // program log (program exit; also run when the service is destroyed).
    // Entries queued afterwards are accepted and handled by the next Flush;
    // the program log stays closed until the settings change.
    void Shutdown();

    // The log settings changed: close the program log and reopen it in the
    // mode's file mode ("w" for overwrite, else "a"; nothing in mode 0 or
    // without a path). Overwrite mode
    // also starts every device log anew the first time it is written after
    // this call. Returns true when the program log is open.
    // keepContents opens the program log for appending in every mode: the
    // settings came from a project being opened, and opening a file must not
    // empty a log file that the file names.
    bool OnSettingsChanged(bool keepContents = false);
    bool IsProgramLogOpen() const;

    // "Clear Window": deletes all rows of every sink; file ids are kept.
    void ClearWindow();

    // File ids: -1 for an empty file; otherwise the id given when a row with
    // the path was first added, or -1 when it has none yet.
    int GetFileId(const std::string& path) const;
    // The path of a file id; empty when unknown.
    std::string GetFilePath(int id) const;

    // Records queued and not yet handled.
    std::size_t GetQueuedCount() const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;  // shared with the worker thread
};

// The process-wide log service; always exists.
CLogView& GetLogView();

// The device log of a file: drive, folder and base name of path followed by
// the extension setting, with a "." put in front when it has none
// (C:\eds\io.eds with "log" or ".log" gives C:\eds\io.log). Both "\" and "/"
// separate folders. Empty when the extension setting is empty.
std::string GetDeviceLogPath(const std::string& path, const std::string& extension);

// Process-wide log settings: mode 0 off, 1 append, 2 overwrite; the program
// log path; the device log extension ("log" or ".log" both give name.log).
int GetLogSettings(std::string& path, std::string& extension);
// Stores the settings and announces the change. When the application has a
// main window (an IAppEvents port is set) it is sent WM_LOG_SETTINGS_CHANGED;
// the main window passes it on to the output pane, whose log window calls
// GetLogView().OnSettingsChanged() on the UI thread. Without a main window
// the service reopens its program log at once.
void SetLogSettings(int mode, const std::string& path, const std::string& extension);
