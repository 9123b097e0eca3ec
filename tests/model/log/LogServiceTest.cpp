/*
 * Tests the shared log view returned by GetLogView. The tests cover how entries become rows with a
 * line text and a file id, and where their text is written under each log mode and extension
 * setting. They also cover how a background worker delivers queued rows, on its own thread or
 * through a dispatcher, until it is stopped or shut down. The view and its file ids outlive each
 * test, so the fixture's TearDown puts the view back into one state every time. RowRecorder and
 * ThreadDispatcher let tests see which thread delivered each row, and StuckDispatcher stands in
 * for a UI thread that never returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "LogView.h"
#include "RecordingAppEvents.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Reads in binary mode, so line ends are compared byte for byte; a file that cannot be opened
// yields an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binary mode keeps each "\n" a single byte, matching what ReadAll later compares.
void WriteAll(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Every test gets its own folder (file ids live for the whole process, so
// paths must not repeat between tests) and leaves logging off.
class LogServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's own name picks its folder, so no two tests of this suite use the same paths
        // and so never share a file id.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Inside the build folder: separate builds never share it, and a
        // re-run of a test in a child process finds the same folder.
        dir_ = fs::path(DORVANE_BINARY_DIR) / "test_output" / "log" / info->name();
        // Removes whatever an earlier run left before recreating the folder, so each test starts
        // empty; the directory listing in DeviceLogNeverWritesIntoTheFileItLogsAbout depends on
        // this.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Flushes the shared view before the test attaches any sink or writes any file of its own.
        GetLogView().Flush();
    }
    void TearDown() override
    {
        // The worker is stopped first, so no thread is still delivering rows while timing,
        // dispatcher and settings are reset behind it.
        GetLogView().StopWorker();
        GetLogView().SetWorkerTiming(LogWorkerTiming{});
        GetLogView().SetDispatcher(nullptr);
        GetLogView().Flush();
        // Mode 0 with empty paths turns file logging off before the folder holding the logs is
        // removed.
        SetLogSettings(0, "", "");
        fs::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// A sink that only records (never flushes), with a way to wait for rows the
// worker delivers.
class RowRecorder : public ILogRowSink {
public:
    // The sink is attached for its whole lifetime and detached in the destructor, so the view is
    // never left holding a destroyed recorder.
    RowRecorder() { GetLogView().AttachSink(this); }
    ~RowRecorder() override { GetLogView().DetachSink(this); }

    void AddRow(const LogRecord& record, int fileId) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        rows.push_back({record, fileId});
        // The delivering thread's id is stored beside each row, so tests can tell whether the
        // worker or a dispatcher thread handed it over.
        threads.push_back(std::this_thread::get_id());
        cv.notify_all();
    }
    // Clearing the window is ignored, so rows the tests count are never lost to ClearWindow.
    void ClearRows() override {}

    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is rechecked on every wake-up, so spurious wakes cannot end the wait
        // early. It returns false when the count is not reached in time; for example, WaitFor(2,
        // 300ms) fails while only one row has come.
        return cv.wait_for(lock, timeout, [&] { return rows.size() >= count; });
    }

    // What was recorded so far, copied under the lock (a worker given up on
    // may still be adding rows).
    struct Seen {
        std::vector<LogCapture::Row> rows;
        std::vector<std::thread::id> threads;
    };
    // Returns copies rather than references, because the vectors may still grow after the lock is
    // released.
    Seen Snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return {rows, threads};
    }

    std::mutex mutex;
    std::condition_variable cv;
    std::vector<LogCapture::Row> rows;
    std::vector<std::thread::id> threads;
};

// Runs tasks on a thread of its own, standing in for the UI thread.
class ThreadDispatcher : public ILogDispatcher {
public:
    // thread_ is declared last among the members, so mutex_, cv_, tasks_ and quit_ are all
    // constructed before Run starts on the new thread.
    ThreadDispatcher() : thread_([this] { Run(); }) {}
    // quit_ is set under the lock, so Run cannot miss it between checking its predicate and
    // waiting. join then waits until Run has drained every queued task.
    ~ThreadDispatcher() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void RunOnUiThread(const std::function<void()>& task) override
    {
        // Blocks the caller until the task has run on the dispatcher thread. The queued lambda
        // holds references to task and done, and these stay valid only because this call waits on
        // done before returning.
        std::promise<void> done;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back([&] {
                task();
                done.set_value();
            });
        }
        cv_.notify_all();
        done.get_future().wait();
    }
    std::thread::id Id() const { return thread_.get_id(); }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            cv_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
            // Returns only when quit is set and the queue is empty, so tasks queued before
            // destruction still run.
            if (tasks_.empty()) return;
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            // The lock is released while a task runs, so other threads can queue more tasks in the
            // meantime.
            lock.unlock();
            task();
            lock.lock();
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
    bool quit_ = false;
    std::thread thread_;
};

} // namespace

TEST_F(LogServiceTest, LineTextIsTheNumberFromOneOnElseABlank)
{
    // Positive lines become their number as text, and zero or negative lines become a single
    // blank. -2147483647 - 1 writes INT_MIN, since the literal 2147483648 does not fit in an int.
    const std::vector<std::pair<int, std::string>> cases = {
        {12, "12"}, {1, "1"}, {0, " "}, {-1, " "}, {-2147483647 - 1, " "}};
    LogCapture log;
    for (const auto& [line, text] : cases) GetLogView().AddEntry("m", Path("a.eds"), line);
    const auto rows = log.Rows();
    ASSERT_EQ(rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rows[i].record.line, cases[i].second) << cases[i].first;
        EXPECT_EQ(rows[i].record.file, Path("a.eds"));
        EXPECT_EQ(rows[i].record.message, "m");
        // An entry fills only message, line and file, leaving the fourth and fifth fields empty.
        EXPECT_TRUE(rows[i].record.fourth.empty());
        EXPECT_TRUE(rows[i].record.fifth.empty());
    }
}

TEST_F(LogServiceTest, MessagesFillTheStringTableTemplate)
{
    LogCapture log;
    GetLogView().AddMessage(6188, Path("io.eds"), 7, "Vendor", "DeviceInfo");
    // AddMessageStrings takes no file or line, so both come out as a single blank.
    GetLogView().AddMessageStrings(6189, "Key", "Section");
    // An id with no string gives an empty message, but the line "3" is still kept.
    GetLogView().AddMessage(0xFFFFFF, "", 3, "x");  // no such text
    const auto rows = log.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].record.message, "Entry Vendor in section DeviceInfo not found.");
    EXPECT_EQ(rows[0].record.line, "7");
    EXPECT_EQ(rows[0].record.file, Path("io.eds"));
    EXPECT_EQ(rows[1].record.message, "Entry Key in section Section is not allowed.");
    EXPECT_EQ(rows[1].record.line, " ");
    EXPECT_EQ(rows[1].record.file, " ");
    EXPECT_EQ(rows[2].record.message, "");
    EXPECT_EQ(rows[2].record.line, "3");
}

TEST_F(LogServiceTest, FileIdsFollowFirstAppearanceAndSurviveClearWindow)
{
    const std::string a = Path("a.eds"), b = Path("b.eds");
    LogCapture log;
    GetLogView().AddEntry("1", a, 0);
    GetLogView().AddEntry("2", "", 0);
    GetLogView().AddEntry("3", b, 0);
    GetLogView().AddEntry("4", a, 0);
    auto rows = log.Rows();
    ASSERT_EQ(rows.size(), 4u);
    // Ids follow first appearance: a gets idA, the empty path gets -1, b gets idA + 1, and a
    // reuses idA. idA is only checked against zero, because ids are process-wide and earlier tests
    // used up others.
    const int idA = rows[0].fileId;
    EXPECT_GE(idA, 0);
    EXPECT_EQ(rows[1].fileId, -1);
    EXPECT_EQ(rows[2].fileId, idA + 1);
    EXPECT_EQ(rows[3].fileId, idA);
    EXPECT_EQ(GetLogView().GetFilePath(idA), a);
    EXPECT_EQ(GetLogView().GetFilePath(idA + 1), b);
    EXPECT_EQ(GetLogView().GetFileId(b), idA + 1);
    EXPECT_EQ(GetLogView().GetFileId(""), -1);
    EXPECT_EQ(GetLogView().GetFileId(Path("never.eds")), -1);

    // ClearWindow calls each sink's ClearRows once but keeps the path-to-id table, so b still maps
    // to idA + 1 afterwards.
    GetLogView().ClearWindow();
    EXPECT_EQ(log.ClearCount(), 1);
    GetLogView().AddEntry("5", b, 0);
    rows = log.Rows();
    EXPECT_EQ(rows.back().fileId, idA + 1);
}

TEST(DeviceLogPath, ReplacesTheExtensionOfTheFileName)
{
    // The extension is replaced only in the last path component, so "io.v2.eds" becomes
    // "io.v2.log". A dot that appears only in a folder name leads to the extension being appended.
    // A leading dot in the setting is optional, and both separators and the drive-relative
    // "C:io.eds" are handled. An empty extension gives an empty path.
    const struct {
        const char* path;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"C:\\eds\\io.eds", "log", "C:\\eds\\io.log"},
        {"C:\\eds\\io.eds", ".txt", "C:\\eds\\io.txt"},
        {"/home/u/eds/io.eds", "log", "/home/u/eds/io.log"},
        {"C:/eds\\io.v2.eds", "log", "C:/eds\\io.v2.log"},
        {"C:\\eds.d\\io", "log", "C:\\eds.d\\io.log"},   // dot in a folder only
        {"/eds.d/io", ".log", "/eds.d/io.log"},
        {"C:io.eds", "log", "C:io.log"},
        {"io", "log", "io.log"},
        {"C:\\eds\\io.eds", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GetDeviceLogPath(c.path, c.extension), c.expected) << c.path;
}

TEST_F(LogServiceTest, LinesGoToTheProgramLogOrTheDeviceLog)
{
    const std::string program = Path("program.log");
    const std::string eds = Path("io.eds");
    // The EDS file exists and has content, so the test can show the device log lands beside it and
    // never in it.
    WriteAll(eds, "[FileInfo]\n");
    // With no main window in this test, applying mode 1 opens the program log at once.
    SetLogSettings(1, program, "log");
    EXPECT_TRUE(GetLogView().IsProgramLogOpen());

    // Entries with no file, with the blank file " " from AddMessageStrings, or with blanks only go
    // to the program log. An entry naming a file goes to a log beside that file, with the
    // extension swapped.
    GetLogView().AddEntry("no file", "", 0);
    GetLogView().AddMessageStrings(6188, "K", "S");   // file " "
    GetLogView().AddEntry("blanks", "   ", 4);
    GetLogView().AddEntry("about io", eds, 12);
    GetLogView().AddEntry("", eds, 13);              // empty text: row only
    GetLogView().AddMessage(0xFFFFFF, "", 0);         // empty template: row only
    GetLogView().Flush();

    EXPECT_EQ(ReadAll(program), "no file\nEntry K in section S not found.\nblanks\n");
    // io.eds with the extension "log" gives io.log, and only the line-12 text is in it because the
    // line-13 entry had empty text.
    EXPECT_EQ(ReadAll(Path("io.log")), "about io\n");
    EXPECT_EQ(ReadAll(eds), "[FileInfo]\n");

    // ".txt" is taken the same way as "txt", giving io.txt.
    SetLogSettings(1, program, ".txt");
    GetLogView().AddEntry("to txt", eds, 1);
    GetLogView().Flush();
    EXPECT_EQ(ReadAll(Path("io.txt")), "to txt\n");

    // No extension setting: no device log at all.
    SetLogSettings(1, program, "");
    // With an empty extension the entry goes nowhere: there is no device log, and the program log
    // still holds only its earlier three lines.
    GetLogView().AddEntry("nowhere", Path("other.eds"), 1);
    GetLogView().Flush();
    EXPECT_FALSE(fs::exists(Path("other.log")));
    EXPECT_EQ(ReadAll(program), "no file\nEntry K in section S not found.\nblanks\n");
}

TEST_F(LogServiceTest, ModeZeroOpensAndWritesNothing)
{
    const std::string program = Path("program.log");
    SetLogSettings(0, program, "log");
    EXPECT_FALSE(GetLogView().IsProgramLogOpen());
    LogCapture log;
    GetLogView().AddEntry("a", "", 0);
    GetLogView().AddEntry("b", Path("io.eds"), 0);
    // Mode 0 still delivers rows to the sinks while creating neither log file.
    EXPECT_EQ(log.Rows().size(), 2u);  // still shown
    EXPECT_FALSE(fs::exists(program));
    EXPECT_FALSE(fs::exists(Path("io.log")));
}

TEST_F(LogServiceTest, AppendModeKeepsWhatTheLogsHeld)
{
    const std::string program = Path("program.log");
    // Both logs already exist, so the test can check that mode 1 appends to them instead of
    // truncating.
    WriteAll(program, "old\n");
    WriteAll(Path("io.log"), "old device\n");
    SetLogSettings(1, program, "log");
    GetLogView().AddEntry("new", "", 0);
    GetLogView().AddEntry("new device", Path("io.eds"), 0);
    GetLogView().AddEntry("newer device", Path("io.eds"), 0);
    GetLogView().Flush();
    EXPECT_EQ(ReadAll(program), "old\nnew\n");
    EXPECT_EQ(ReadAll(Path("io.log")), "old device\nnew device\nnewer device\n");
}

TEST_F(LogServiceTest, OverwriteModeStartsEachLogOnceAfterApplying)
{
    const std::string program = Path("program.log");
    const std::string device = Path("io.log");
    WriteAll(program, "old\n");
    WriteAll(device, "old device\n");
    // Mode 2 empties the program log when the settings are applied. The device log is emptied only
    // at its first write after that, so "old device" survives until then.
    SetLogSettings(2, program, "log");
    EXPECT_EQ(ReadAll(program), "");  // emptied when applied
    EXPECT_EQ(ReadAll(device), "old device\n");  // untouched until written

    for (const char* text : {"one", "two", "three"}) {
        GetLogView().AddEntry(text, "", 0);
        GetLogView().AddEntry(std::string("dev ") + text, Path("io.eds"), 0);
    }
    GetLogView().Flush();
    EXPECT_EQ(ReadAll(program), "one\ntwo\nthree\n");
    // After that first write, later entries append, giving three lines in each log.
    EXPECT_EQ(ReadAll(device), "dev one\ndev two\ndev three\n");

    // Applying again starts both anew, once.
    SetLogSettings(2, program, "log");
    GetLogView().AddEntry("dev four", Path("io.eds"), 0);
    GetLogView().AddEntry("dev five", Path("io.eds"), 0);
    GetLogView().Flush();
    // Re-applying empties the program log again, and nothing has been written to it since. "dev
    // four" restarts the device log, and "dev five" is appended instead of restarting it a second
    // time.
    EXPECT_EQ(ReadAll(program), "");
    EXPECT_EQ(ReadAll(device), "dev four\ndev five\n");
}

TEST_F(LogServiceTest, DeviceLogNeverWritesIntoTheFileItLogsAbout)
{
    const std::string eds = Path("io.eds");
    const std::string content = "[FileInfo]\nFileName=io.eds\n";
    // Both writing modes are checked with extensions that equal the EDS file's own, with or
    // without a dot and in any case. The program path is empty, so only a device log could be
    // written.
    for (int mode : {1, 2}) {
        for (const char* extension : {"eds", ".eds", "EDS", ".Eds"}) {
            WriteAll(eds, content);
            SetLogSettings(mode, "", extension);
            GetLogView().AddEntry("problem", eds, 3);
            GetLogView().Flush();
            EXPECT_EQ(ReadAll(eds), content) << mode << " " << extension;
            // Names differing in case only are the same file where EDS files
            // usually live: no "io.EDS" beside it either.
            std::vector<std::string> names;
            // Lists the folder to prove no second file was created under a name that differs only
            // in case.
            for (const auto& entry : std::filesystem::directory_iterator(dir_))
                names.push_back(entry.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"io.eds"}) << mode << " " << extension;
        }
    }
}

TEST_F(LogServiceTest, UnopenableProgramLogIsSkippedAndRowsStillShown)
{
    // A path inside a missing folder and a path that is itself a folder both leave the program log
    // closed without failing.
    SetLogSettings(1, Path("missing/folder/program.log"), "log");
    EXPECT_FALSE(GetLogView().IsProgramLogOpen());
    SetLogSettings(1, dir_.string(), "log");  // a folder, not a file
    EXPECT_FALSE(GetLogView().IsProgramLogOpen());
    LogCapture log;
    GetLogView().AddEntry("shown", "", 0);
    // A device log in a missing folder cannot be written either, yet both rows reach the sink in
    // order.
    GetLogView().AddEntry("shown too", Path("missing/io.eds"), 0);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"shown", "shown too"}));
}

TEST_F(LogServiceTest, SettingsAreStoredAndAnnouncedToTheMainWindow)
{
    const std::string program = Path("program.log");
    {
        // While the RecordingAppEvents object exists, it receives the settings message, and
        // reopening the log is left to OnSettingsChanged.
        RecordingAppEvents events;
        SetLogSettings(2, program, ".txt");
        std::string path, extension;
        // GetLogSettings returns the mode and fills in the path and the extension it was given.
        EXPECT_EQ(GetLogSettings(path, extension), 2);
        EXPECT_EQ(path, program);
        EXPECT_EQ(extension, ".txt");
        ASSERT_EQ(events.Messages().size(), 1u);
        // Exactly one message is posted, with both parameters zero.
        EXPECT_TRUE(events.events[0].IsMessage(WM_LOG_SETTINGS_CHANGED));
        EXPECT_EQ(events.events[0].wParam, 0u);
        EXPECT_EQ(events.events[0].lParam, 0);
        // The log window reopens the program log when the message reaches it.
        EXPECT_FALSE(GetLogView().IsProgramLogOpen());
        EXPECT_TRUE(GetLogView().OnSettingsChanged());
    }
    // Without a main window the service reopens the log itself.
    SetLogSettings(1, program, "log");
    // Once the events object is gone, applying the settings opens the program log directly, and an
    // empty path closes it again.
    EXPECT_TRUE(GetLogView().IsProgramLogOpen());
    SetLogSettings(1, "", "log");
    EXPECT_FALSE(GetLogView().IsProgramLogOpen());
}

// The worker keeps its rhythm: what is queued when it looks is taken at
// once, what comes later waits for its next pass. Checked by slowing the
// rhythm down rather than by the clock, which a loaded machine stretches.
TEST_F(LogServiceTest, WorkerDeliversOnItsRhythm)
{
    // Default timing: drain every 200 ms, retry after 100 ms, and wait up to 500 ms for a stop.
    const LogWorkerTiming timing = GetLogView().GetWorkerTiming();
    EXPECT_EQ(timing.drainInterval, 200ms);
    EXPECT_EQ(timing.retryInterval, 100ms);
    EXPECT_EQ(timing.stopWait, 500ms);

    RowRecorder rows;
    LogWorkerTiming slow = timing;
    // A one-hour drain interval keeps the worker asleep after its first pass.
    slow.drainInterval = std::chrono::hours(1);
    GetLogView().SetWorkerTiming(slow);
    // Queued before the worker starts, so it is taken on the first pass.
    GetLogView().AddEntry("soon", "", 0);
    GetLogView().StartWorker();
    EXPECT_TRUE(GetLogView().IsWorkerRunning());
    ASSERT_TRUE(rows.WaitFor(1, 30s));
    GetLogView().AddEntry("next pass", "", 0);
    // This entry came after the first pass, so it stays queued: WaitFor(2) times out and the
    // queued count is 1.
    EXPECT_FALSE(rows.WaitFor(2, 300ms));
    EXPECT_EQ(GetLogView().GetQueuedCount(), 1u);

    // A stop wakes the sleeping worker.
    GetLogView().StopWorker();
    EXPECT_FALSE(GetLogView().IsWorkerRunning());
    const RowRecorder::Seen seen = rows.Snapshot();
    ASSERT_EQ(seen.rows.size(), 1u);
    EXPECT_EQ(seen.rows[0].record.message, "soon");
    EXPECT_NE(seen.threads[0], std::this_thread::get_id());  // no dispatcher: the worker itself

    // At its own rhythm the next pass comes by itself.
    GetLogView().SetWorkerTiming(timing);
    GetLogView().StartWorker();
    // The "next pass" entry, still queued from before, is delivered by the restarted worker.
    EXPECT_TRUE(rows.WaitFor(2, 30s));
}

TEST_F(LogServiceTest, DispatcherHandlesRecordsOnTheUiThread)
{
    ThreadDispatcher ui;
    // The dispatcher is set before the worker starts, and cleared only after the worker stops,
    // while ui is still alive.
    GetLogView().SetDispatcher(&ui);
    RowRecorder rows;
    GetLogView().StartWorker();
    GetLogView().AddEntry("a", "", 0);
    GetLogView().AddEntry("b", "", 0);
    ASSERT_TRUE(rows.WaitFor(2, 30s));
    GetLogView().StopWorker();
    GetLogView().SetDispatcher(nullptr);
    const RowRecorder::Seen seen = rows.Snapshot();
    ASSERT_EQ(seen.rows.size(), 2u);
    EXPECT_EQ(seen.rows[0].record.message, "a");
    EXPECT_EQ(seen.rows[1].record.message, "b");
    // Every row reached the sink on the dispatcher's thread, not on the worker's.
    for (const auto& id : seen.threads) EXPECT_EQ(id, ui.Id());
}

TEST_F(LogServiceTest, EntriesFromManyThreadsAllArriveInOrderPerThread)
{
    // 6 threads times 400 entries gives 2400 rows to expect.
    constexpr int kThreads = 6;
    constexpr int kEach = 400;
    RowRecorder rows;
    GetLogView().StartWorker();
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                // The file field carries "thread t" and the line carries i + 1, so each row tells
                // which producer sent it and at what position.
                GetLogView().AddEntry(std::to_string(i), "thread " + std::to_string(t), i + 1);
                // Yields every 50 entries so the producers interleave more.
                if (i % 50 == 0) std::this_thread::yield();
            }
        });
    // Someone flushing at the same time must not reorder anything.
    std::thread flusher([] {
        for (int i = 0; i < 20; ++i) {
            GetLogView().Flush();
            std::this_thread::sleep_for(5ms);
        }
    });
    for (auto& p : producers) p.join();
    flusher.join();
    ASSERT_TRUE(rows.WaitFor(kThreads * kEach, 60s));
    GetLogView().StopWorker();

    const RowRecorder::Seen seen = rows.Snapshot();
    std::map<std::string, int> next;
    for (const auto& row : seen.rows) {
        // next[file] starts at 0 the first time a file is seen. Each row must carry the next
        // number for its thread, with message i and line i + 1.
        int& expected = next[row.record.file];
        EXPECT_EQ(row.record.message, std::to_string(expected)) << row.record.file;
        EXPECT_EQ(row.record.line, std::to_string(expected + 1));
        expected = std::stoi(row.record.message) + 1;
    }
    ASSERT_EQ(next.size(), static_cast<std::size_t>(kThreads));
    // Each thread's counter ends at 400, so no entry was lost or repeated.
    for (const auto& [file, count] : next) EXPECT_EQ(count, kEach) << file;
    EXPECT_EQ(seen.rows.size(), static_cast<std::size_t>(kThreads * kEach));
}

TEST_F(LogServiceTest, ShutdownWritesWhatIsStillQueued)
{
    const std::string program = Path("program.log");
    SetLogSettings(1, program, "log");
    GetLogView().StartWorker();
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        // Entries are added while the worker runs, so some may still be queued when Shutdown is
        // called.
        GetLogView().AddEntry("line " + std::to_string(i), "", 0);
        expected += "line " + std::to_string(i) + "\n";
    }
    GetLogView().Shutdown();
    EXPECT_FALSE(GetLogView().IsWorkerRunning());
    EXPECT_EQ(GetLogView().GetQueuedCount(), 0u);
    EXPECT_EQ(ReadAll(program), expected);
}

namespace {
// A UI thread that has stopped taking work: tasks wait until released, then
// return without running.
class StuckDispatcher : public ILogDispatcher {
public:
    // Signals that it was entered, then blocks until Release; the task it was given is never run.
    void RunOnUiThread(const std::function<void()>&) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [this] { return released; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        cv.notify_all();
    }
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false;
    bool released = false;
};
} // namespace

TEST_F(LogServiceTest, ShutdownGivesUpOnAStuckUiThreadAndStillWrites)
{
    // Outlives the worker that is given up on.
    static StuckDispatcher stuck;
    const std::string program = Path("program.log");
    SetLogSettings(1, program, "log");
    GetLogView().SetDispatcher(&stuck);
    GetLogView().StartWorker();
    GetLogView().AddEntry("first", "", 0);
    {
        // Waits until the worker is blocked in the dispatcher holding "first", so "second" is
        // still queued when Shutdown begins.
        std::unique_lock<std::mutex> lock(stuck.mutex);
        ASSERT_TRUE(stuck.cv.wait_for(lock, 30s, [] { return stuck.entered; }));
    }
    GetLogView().AddEntry("second", "", 0);

    const auto start = std::chrono::steady_clock::now();
    GetLogView().Shutdown();
    const auto took = std::chrono::steady_clock::now() - start;
    // It waits its time for the stuck worker, then gives up on it: the
    // upper bound only tells giving up from hanging, whatever the machine's load.
    EXPECT_GE(took, GetLogView().GetWorkerTiming().stopWait);
    EXPECT_LT(took, 20s);
    EXPECT_FALSE(GetLogView().IsWorkerRunning());
    // Both entries reach the program log, although the stuck worker held "first" and never ran its
    // task.
    EXPECT_EQ(ReadAll(program), "first\nsecond\n");

    // The dispatcher is cleared before Release, so the released call just returns and the new
    // worker delivers without a dispatcher.
    GetLogView().SetDispatcher(nullptr);
    stuck.Release();
    // A new worker starts cleanly and the old one does not come back.
    RowRecorder rows;
    GetLogView().StartWorker();
    GetLogView().AddEntry("third", "", 0);
    ASSERT_TRUE(rows.WaitFor(1, 30s));
    // Read under the lock: the worker given up on is still alive.
    EXPECT_EQ(rows.Snapshot().rows.size(), 1u);
}

TEST_F(LogServiceTest, EntriesQueuedWhenTheProgramEndsAreWritten)
{
    const std::string program = Path("program.log");
    const std::string device = Path("io.log");
    // Re-runs this test alone in a fresh process, so no thread of an earlier
    // test is forked along.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child sets up logging, starts the worker, queues 51 entries and exits with code 0 while
    // they may still be queued. The parent then reads the files the child left in the shared
    // folder.
    EXPECT_EXIT(
        {
            SetLogSettings(1, program, "log");
            GetLogView().StartWorker();
            for (int i = 0; i < 50; ++i) GetLogView().AddEntry("p" + std::to_string(i), "", 0);
            GetLogView().AddEntry("device", Path("io.eds"), 0);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::string expected;
    for (int i = 0; i < 50; ++i) expected += "p" + std::to_string(i) + "\n";
    EXPECT_EQ(ReadAll(program), expected);
    // The device entry reached io.log beside io.eds, although io.eds was never created.
    EXPECT_EQ(ReadAll(device), "device\n");
}
