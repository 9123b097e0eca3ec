/*
 * Queues log records from any thread and hands them, strictly in order, to the attached row sinks
 * and to the program log or a per-device log file. AddEntry and AddMessage only append under
 * queueMutex. HandleOne takes and handles one record. It runs either from Flush on the caller's
 * thread or from a worker thread, which posts each handling through the dispatcher when one is
 * set. The mode, program log path and device log extension are process-wide and are read at each
 * write. OnSettingsChanged reopens the program log, and Shutdown stops the worker, drains the
 * queue and closes the log.
 */
#include "LogView.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AppMessages.h"
#include "MessageTemplates.h"
#include "StringTable.h"

namespace {


// Process-wide settings; mode 0 (off), no path and no extension at start.
struct LogSettings {
    std::mutex mutex;
    // Mode 0 turns file logging off; 2 empties each file once after the settings are applied; any
    // other nonzero value appends.
    int mode = 0;
    std::string path;
    std::string extension;
};

LogSettings& Settings()
{
    // A function-local static, built on first call; every reader and writer goes through this one
    // object.
    static LogSettings settings;
    return settings;
}

int ReadSettings(std::string& path, std::string& extension)
{
    LogSettings& s = Settings();
    // Copies all three values under one lock, so a concurrent SetLogSettings is never seen half
    // applied.
    std::lock_guard<std::mutex> lock(s.mutex);
    path = s.path;
    extension = s.extension;
    return s.mode;
}

// Lines below 1 mean no line: LineText(0) gives " ", LineText(12) gives "12".
std::string LineText(int line) { return line >= 1 ? std::to_string(line) : std::string(" "); }

bool IsBlank(const std::string& text)
{
    // An empty text counts as blank too, since all_of over nothing is true.
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb)) return false;
    }
    return true;
}

} // namespace

std::string GetDeviceLogPath(const std::string& path, const std::string& extension)
{
    // An empty extension means no device log for this file.
    if (extension.empty()) return std::string();
    std::size_t nameStart = 0;
    // The name starts after the last slash or backslash, or after a drive prefix such as "C:" when
    // there is no separator.
    const std::size_t sep = path.find_last_of("\\/");
    if (sep != std::string::npos)
        nameStart = sep + 1;
    else if (path.size() >= 2 && path[1] == ':')
        nameStart = 2;
    const std::size_t dot = path.rfind('.');
    // A dot before nameStart belongs to a folder and is ignored: "C:\v1.2\dev" with "log" gives
    // "C:\v1.2\dev.log", and "C:\eds\dev.eds" gives "C:\eds\dev.log".
    const std::string base = (dot == std::string::npos || dot < nameStart) ? path : path.substr(0, dot);
    return base + (extension[0] == '.' ? extension : "." + extension);
}

namespace {

// Stop request and end notice of one worker thread. Each worker has its own,
// so a worker that was given up on (it did not end in time) never runs on
// when a new one is started.
struct WorkerControl {
    std::mutex mutex;
    std::condition_variable cv;
    // stop is set by StopWorker and done by the worker as it ends. Both change under mutex with cv
    // notified, so the other side's wait wakes at once.
    bool stop = false;
    bool done = false;

    // Sleeps for the given time; returns false when a stop was requested.
    bool Sleep(std::chrono::milliseconds time)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // wait_for returns the predicate's value, so the result is true when the time ran out
        // without a stop.
        return !cv.wait_for(lock, time, [this] { return stop; });
    }
    bool StopRequested()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stop;
    }
};

} // namespace

struct CLogView::Impl {
    // The queue: guarded by queueMutex only, held just long enough to copy a
    // record in or take one out.
    std::mutex queueMutex;
    std::deque<LogRecord> queue;
    // Mirrors queue.size() after every change, so the worker and Flush can test for work without
    // taking queueMutex.
    std::atomic<std::size_t> queued{0};

    // Everything touched while handling a record. Recursive so that a sink
    // may ask for file paths while it adds its row.
    mutable std::recursive_mutex handleMutex;
    // Not owned; a sink stays here until DetachSink removes it.
    std::vector<ILogRowSink*> sinks;
    // Ids are handed out in order of first appearance and never removed or reused, so an id stays
    // valid for the life of the service.
    std::unordered_map<int, std::string> idToPath;
    std::unordered_map<std::string, int> pathToId;
    // Owned here; closed by ~Impl, Shutdown or ReopenProgramLog.
    std::FILE* programLog = nullptr;
    // Device logs already started anew since the settings were applied
    // (overwrite mode empties each once, then appends).
    std::unordered_set<std::string> startedDeviceLogs;

    // Not owned; read afresh for every record the worker handles.
    std::atomic<ILogDispatcher*> dispatcher{nullptr};

    // The worker's rhythm, read at every sleep (in milliseconds).
    std::atomic<std::chrono::milliseconds::rep> drainMs{LogWorkerTiming{}.drainInterval.count()};
    std::atomic<std::chrono::milliseconds::rep> retryMs{LogWorkerTiming{}.retryInterval.count()};
    std::atomic<std::chrono::milliseconds::rep> stopWaitMs{LogWorkerTiming{}.stopWait.count()};

    std::mutex workerMutex;  // guards worker and control (start and stop)
    std::thread worker;
    // Shared with the worker thread, so a detached worker keeps its own control after this one is
    // reset.
    std::shared_ptr<WorkerControl> control;

    ~Impl()
    {
        if (programLog != nullptr) std::fclose(programLog);
    }

    void Queue(LogRecord record)
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        queue.push_back(std::move(record));
        // Updated before the lock is released, so queued never shows more records than the queue
        // holds.
        queued = queue.size();
    }

    // Takes the oldest record and handles it; taking and handling happen
    // under one lock so records are handled strictly in queue order, whoever
    // delivers them.
    bool HandleOne()
    {
        // handleMutex is always taken before queueMutex, and Queue takes only queueMutex, so the
        // two locks cannot deadlock.
        std::lock_guard<std::recursive_mutex> handling(handleMutex);
        LogRecord record;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (queue.empty()) return false;
            record = std::move(queue.front());
            queue.pop_front();
            queued = queue.size();
        }
        // queueMutex is already released here, so producers keep queuing while the sinks and files
        // are written.
        Handle(record);
        return true;
    }

    int AssignFileId(const std::string& path)
    {
        if (path.empty()) return -1;
        const auto found = pathToId.find(path);
        if (found != pathToId.end()) return found->second;
        // The id is the count of paths before this one: the first path gets 0, the second 1.
        const int id = static_cast<int>(pathToId.size());
        pathToId.emplace(path, id);
        idToPath.emplace(id, path);
        return id;
    }

    void Handle(const LogRecord& record)
    {
        const int fileId = AssignFileId(record.file);
        // A sink may detach itself (or another) while adding its row.
        const std::vector<ILogRowSink*> targets = sinks;
        for (ILogRowSink* sink : targets)
            if (std::find(sinks.begin(), sinks.end(), sink) != sinks.end()) sink->AddRow(record, fileId);

        const std::string line = record.message + record.fourth + record.fifth;
        // A record whose three texts are all empty reaches only the sinks.
        if (line.empty()) return;
        // A blank file (empty or only spaces) marks a program-log record; AddMessageStrings passes
        // " " for this.
        if (IsBlank(record.file)) {
            if (programLog == nullptr) return;
            std::fputs(line.c_str(), programLog);
            std::fputc('\n', programLog);
            // Flushed after each line, so the file is current without waiting for fclose.
            std::fflush(programLog);
        } else {
            WriteDeviceLog(record.file, line);
        }
    }

    void WriteDeviceLog(const std::string& file, const std::string& line)
    {
        std::string programPath, extension;
        const int mode = ReadSettings(programPath, extension);
        // Mode 0 or an empty extension means no device logs.
        if (mode == 0 || extension.empty()) return;
        const std::string path = GetDeviceLogPath(file, extension);
        // An extension setting equal to the file's own (e.g. "eds") would
        // write into the very file being logged about.
        if (EqualNoCase(path, file)) return;
        // In mode 2, the first write to a path since the last reopen truncates it; later writes,
        // and every write in other modes, append.
        const bool startAnew = mode == 2 && startedDeviceLogs.count(path) == 0;
        // Opened and closed for each line, so no device log stays open between records.
        std::FILE* out = std::fopen(path.c_str(), startAnew ? "w" : "a");
        if (out == nullptr) return;
        // Recorded only after a successful open, so a failed open truncates on the next try.
        if (startAnew) startedDeviceLogs.insert(path);
        std::fputs(line.c_str(), out);
        std::fputc('\n', out);
        std::fclose(out);
    }

    bool ReopenProgramLog(bool keepContents)
    {
        // Holding handleMutex keeps the close and reopen from running in the middle of a Handle.
        std::lock_guard<std::recursive_mutex> handling(handleMutex);
        if (programLog != nullptr) {
            std::fclose(programLog);
            programLog = nullptr;
        }
        // Cleared so overwrite mode empties each device log again under the new settings.
        startedDeviceLogs.clear();
        std::string path, extension;
        const int mode = ReadSettings(path, extension);
        if (path.empty() || mode == 0) return false;
        // keepContents forces append even in mode 2.
        programLog = std::fopen(path.c_str(), mode == 2 && !keepContents ? "w" : "a");
        return programLog != nullptr;
    }

    void Flush()
    {
        // Only what is queued now: producers on other threads cannot keep
        // the caller here forever.
        for (std::size_t n = queued; n > 0 && HandleOne(); --n) {
        }
    }

    static void WorkerLoop(std::shared_ptr<Impl> self, std::shared_ptr<WorkerControl> control)
    {
        while (!control->StopRequested()) {
            // A cheap atomic check; no lock is taken while there is nothing to do.
            if (self->queued == 0) {
                control->Sleep(std::chrono::milliseconds(self->drainMs));
                continue;
            }
            // try_to_lock: while a producer or HandleOne holds the queue, the worker waits retryMs
            // and tries again instead of blocking.
            std::unique_lock<std::mutex> lock(self->queueMutex, std::try_to_lock);
            if (!lock.owns_lock()) {
                control->Sleep(std::chrono::milliseconds(self->retryMs));
                continue;
            }
            // Only the records present now make up this round; later ones wait for the next round.
            const std::size_t batch = self->queue.size();
            lock.unlock();
            // The stop flag is checked between records, so a stop ends the round early and leaves
            // the rest queued for Flush.
            for (std::size_t i = 0; i < batch && !control->StopRequested(); ++i) {
                if (ILogDispatcher* dispatcher = self->dispatcher)
                    dispatcher->RunOnUiThread([self] { self->HandleOne(); });
                else
                    self->HandleOne();
            }
            control->Sleep(std::chrono::milliseconds(self->drainMs));
        }
        // done is set under the control mutex and notified, so StopWorker's wait_for sees it at
        // once.
        std::lock_guard<std::mutex> lock(control->mutex);
        control->done = true;
        control->cv.notify_all();
    }

    void StartWorker()
    {
        std::lock_guard<std::mutex> lock(workerMutex);
        // A second start while a worker runs does nothing.
        if (worker.joinable()) return;
        // Each worker gets a fresh control, so a worker given up on cannot be revived by a later
        // start.
        control = std::make_shared<WorkerControl>();
        // The thread holds its own shared_ptr to Impl, made from selfWeak, so the state lives as
        // long as the thread does, detached or not.
        worker = std::thread(&Impl::WorkerLoop, std::shared_ptr<Impl>(selfWeak), control);
    }

    void StopWorker()
    {
        std::lock_guard<std::mutex> lock(workerMutex);
        if (!worker.joinable()) return;
        bool ended;
        {
            std::unique_lock<std::mutex> controlLock(control->mutex);
            control->stop = true;
            control->cv.notify_all();
            // Waits at most stopWaitMs for the worker to report done.
            ended = control->cv.wait_for(controlLock, std::chrono::milliseconds(stopWaitMs),
                                         [this] { return control->done; });
        }
        // A worker still waiting for the UI thread after 500 ms is left to
        // end on its own; it keeps the service state alive while it does.
        if (ended)
            worker.join();
        else
            worker.detach();
        // Drops only this object's share of the control; a detached worker still holds its own.
        control.reset();
    }

    // Weak, so Impl does not own itself; the owning pointers are CLogView's and each worker's.
    std::weak_ptr<Impl> selfWeak;
};

CLogView::CLogView() : m_impl(std::make_shared<Impl>())
{
    // Must be set before StartWorker, which turns it into the worker's shared_ptr.
    m_impl->selfWeak = m_impl;
    // The settings are read while the last records are written at exit, so
    // they must outlive the process-wide service.
    Settings();
}

// The view from GetLogView is a static, so at exit this destructor writes out the records still
// queued.
CLogView::~CLogView() { Shutdown(); }

void CLogView::AddEntry(const std::string& message, const std::string& file, int line, int /*unused*/)
{
    LogRecord record;
    record.line = LineText(line);
    record.file = file;
    record.message = message;
    m_impl->Queue(std::move(record));
}

void CLogView::AddMessage(UINT id, const std::string& file, int line, const std::string& t1,
                          const std::string& t2, const std::string& t3, const std::string& t4)
{
    LogRecord record;
    record.line = LineText(line);
    record.file = file;
    // The template is loaded by string id and filled with t1 to t4.
    record.message = FillMessageTemplate(LoadStringById(id), t1, t2, t3, t4);
    m_impl->Queue(std::move(record));
}

void CLogView::AddMessageStrings(UINT id, const std::string& t1, const std::string& t2, const std::string& t3,
                                 const std::string& t4)
{
    AddMessage(id, " ", 0, t1, t2, t3, t4);
}

// No lock is taken: the worker picks up the change at the next record it handles.
void CLogView::SetDispatcher(ILogDispatcher* dispatcher) { m_impl->dispatcher = dispatcher; }

void CLogView::AttachSink(ILogRowSink* sink)
{
    if (sink == nullptr) return;
    std::lock_guard<std::recursive_mutex> handling(m_impl->handleMutex);
    auto& sinks = m_impl->sinks;
    // Duplicates are ignored, so each sink gets each row once.
    if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) sinks.push_back(sink);
}

void CLogView::DetachSink(ILogRowSink* sink)
{
    // handleMutex is recursive, so a sink may detach during its own AddRow on the handling thread;
    // Handle rechecks the live list before each call.
    std::lock_guard<std::recursive_mutex> handling(m_impl->handleMutex);
    auto& sinks = m_impl->sinks;
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void CLogView::StartWorker() { m_impl->StartWorker(); }

void CLogView::StopWorker() { m_impl->StopWorker(); }

bool CLogView::IsWorkerRunning() const
{
    std::lock_guard<std::mutex> lock(m_impl->workerMutex);
    return m_impl->worker.joinable();
}

LogWorkerTiming CLogView::GetWorkerTiming() const
{
    LogWorkerTiming timing;
    timing.drainInterval = std::chrono::milliseconds(m_impl->drainMs);
    timing.retryInterval = std::chrono::milliseconds(m_impl->retryMs);
    timing.stopWait = std::chrono::milliseconds(m_impl->stopWaitMs);
    return timing;
}

void CLogView::SetWorkerTiming(const LogWorkerTiming& timing)
{
    // The intervals take effect at the worker's next sleep, and the stop wait at the next
    // StopWorker.
    m_impl->drainMs = timing.drainInterval.count();
    m_impl->retryMs = timing.retryInterval.count();
    m_impl->stopWaitMs = timing.stopWait.count();
}

void CLogView::Flush() { m_impl->Flush(); }

void CLogView::Shutdown()
{
    // The worker is stopped first, then Flush handles whatever was queued at that moment on this
    // thread.
    m_impl->StopWorker();
    m_impl->Flush();
    // Closed under handleMutex, so no Handle is writing to the file as it closes.
    std::lock_guard<std::recursive_mutex> handling(m_impl->handleMutex);
    if (m_impl->programLog != nullptr) {
        std::fclose(m_impl->programLog);
        m_impl->programLog = nullptr;
    }
}

bool CLogView::OnSettingsChanged(bool keepContents) { return m_impl->ReopenProgramLog(keepContents); }

bool CLogView::IsProgramLogOpen() const
{
    std::lock_guard<std::recursive_mutex> handling(m_impl->handleMutex);
    return m_impl->programLog != nullptr;
}

void CLogView::ClearWindow()
{
    std::lock_guard<std::recursive_mutex> handling(m_impl->handleMutex);
    const std::vector<ILogRowSink*> targets = m_impl->sinks;
    // Only the sinks' rows are cleared; the queue, the files and the file ids stay as they are.
    for (ILogRowSink* sink : targets) sink->ClearRows();
}

int CLogView::GetFileId(const std::string& path) const
{
    if (path.empty()) return -1;
    std::lock_guard<std::recursive_mutex> handling(m_impl->handleMutex);
    const auto found = m_impl->pathToId.find(path);
    return found == m_impl->pathToId.end() ? -1 : found->second;
}

std::string CLogView::GetFilePath(int id) const
{
    std::lock_guard<std::recursive_mutex> handling(m_impl->handleMutex);
    const auto found = m_impl->idToPath.find(id);
    return found == m_impl->idToPath.end() ? std::string() : found->second;
}

// An atomic read; the count may change as soon as it returns.
std::size_t CLogView::GetQueuedCount() const { return m_impl->queued; }

CLogView& GetLogView()
{
    // Built on first call and destroyed at exit, which runs Shutdown.
    static CLogView view;
    return view;
}

int GetLogSettings(std::string& path, std::string& extension) { return ReadSettings(path, extension); }

void SetLogSettings(int mode, const std::string& path, const std::string& extension)
{
    {
        // The settings lock is released before the reopen below, since ReopenProgramLog reads the
        // settings through ReadSettings, which takes this same non-recursive mutex.
        LogSettings& s = Settings();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.mode = mode;
        s.path = path;
        s.extension = extension;
    }
    // With app events present, the change is sent as WM_LOG_SETTINGS_CHANGED and the reopen
    // happens where that message is handled; without them, the log is reopened here directly.
    if (GetAppEvents() != nullptr)
        AppSendMessage(WM_LOG_SETTINGS_CHANGED, 0, 0);
    else
        GetLogView().OnSettingsChanged();
}
