// The netscript tool: scenarios run through the model as the program's
// commands run, with their boxes, log lines and export files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Version.h"

namespace {

// Path of the built netscript tool; SetUp skips every test in this fixture when the file does not
// exist.
const std::string kTool = std::string(DORVANE_BINARY_DIR) + "/tools/netscript";

std::string Fixture(const std::string& name) { return std::string(DORVANE_FIXTURES_DIR) + "/export/" + name; }
std::string Sample(const std::string& name) { return std::string(DORVANE_SOURCE_DIR) + "/CanOpen/EDS/" + name; }

// Opens in binary mode so the "\r\n" line ends of the export listing stay in the text; a file that
// cannot be opened yields an empty string.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Splits on '\n' only, so each '\r' stays at the end of its line. A trailing newline adds no empty
// last line: "a\nb\n" gives "a" (pos 0, end 1), then "b" (pos 2, end 3), then pos 4 equals the
// size and the loop stops. "a\n\nb" gives "a", "", "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        lines.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return lines;
}

// Each test gets its own folder for the scenario file, the captured standard error and every file
// the tool exports, and Run keeps the tool's output and errors in the fields below.
class Netscript : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kTool)) GTEST_SKIP() << "netscript is not built";
        // The counter is shared by every test in the process. With the pid it makes each folder
        // name new, even when an earlier folder could not be removed.
        static int counter = 0;
        dir = std::filesystem::temp_directory_path() /
              ("dorvane-netscript-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // The error_code overload of remove_all reports failure instead of throwing, so a leftover
        // file cannot fail the test in TearDown.
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }

    // Every file of a test is named inside its folder. Several tests pass these paths into
    // scenarios and then compare them with the tool's output.
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // Runs the scenario; output gets standard output, the result is the exit status.
    int Run(const std::string& scenario)
    {
        // The temporary ofstream is destroyed at the end of this statement, which flushes and
        // closes the file before the tool starts reading it. Each Run overwrites the previous
        // scenario.
        std::ofstream(Path("scenario.txt")) << scenario;
        // Each path is quoted for the shell. Standard error goes to a file and standard output
        // comes back through the pipe, so both can be checked separately.
        const std::string command = "'" + kTool + "' '" + Path("scenario.txt") + "' 2>'" + Path("stderr.txt") + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return -1;
        output.clear();
        char buffer[4096];
        // Reads until fread returns 0, so output holds everything the tool wrote, however many
        // chunks that takes.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        // pclose waits for the tool to finish and returns its raw wait status, which the WIF
        // macros below decode.
        const int status = pclose(pipe);
        errors = ReadText(Path("stderr.txt"));
        // A tool killed by a signal gives -1, which never matches the statuses 0 and 2 that the
        // tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The lines of the output that are not import progress.
    std::vector<std::string> Events() const
    {
        // Drops the two progress lines that each EDS import logs, so the expected event lists do
        // not change with the number of devices.
        std::vector<std::string> events;
        for (const std::string& line : Lines(output))
            if (line != "log: -> Start Parsing EDS File" && line != "log: -> Parsing EDS File complete")
                events.push_back(line);
        return events;
    }

    std::string ConnectedPair() const
    {
        // Master node 1 and slave node 5 each map two objects into a PDO, and connect joins the
        // master's 0x1800 to the slave's 0x1400 with COB-ID 0x181. The last two lines set entries
        // of node 1, and 150 appears in the listing as 0x0096.
        return "clock 2007-03-14 10:20:30\n"
               "device 1 " + Fixture("master.eds") + "\n"
               "device 5 " + Fixture("slave.eds") + "\n"
               "map 1 0x1800 0x2100 0   # status byte\n"
               "map 1 0x1800 0x2101 0\n"
               "map 5 0x1400 0x6200 1\n"
               "map 5 0x1400 0x6411 1\n"
               "connect cobid=0x181 ttype=1 inhibit=10 event=0 1:0x1800 5:0x1400\n"
               "set 1 0x1017 0 150\n"
               "set 1 0x2001 0 0x12345678\n";
    }

    // Master 1, slaves 5 and 3; slave 5 maps a byte to transmit, slave 3
    // the same byte to receive.
    std::string MasterAndTwoSlaves() const
    {
        return "device 1 " + Fixture("master.eds") + "\n"
               "device 5 " + Fixture("slave.eds") + "\n"
               "device 3 " + Fixture("slave.eds") + "\n"
               "map 5 0x1800 0x6200 1\n"
               "map 3 0x1400 0x6200 1\n";
    }

    // The test's own folder. TearDown removes it only when SetUp got as far as setting it.
    std::filesystem::path dir;
    // Standard output of the last Run, with one line for each event.
    std::string output;
    // Standard error of the last Run, streamed after failed assertions to show why the tool
    // stopped.
    std::string errors;
};

TEST_F(Netscript, BuildsConnectsAndExportsANetwork)
{
    // Exports to plant.dvx, and the assertions that follow read the files derived from it:
    // plant.asc and one .wld file per node.
    ASSERT_EQ(Run(ConnectedPair() + "export " + Path("plant.dvx") + "\n"), 0) << errors;
    // The master's EDS marks it master already; the network still makes it
    // its master, and says so. It has no consumer heartbeat entry for the
    // heartbeat slave, and says that too.
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"log: Node 1Export master set as master.",
                                        "log: Heartbeat of node 5 cannot be watched: the master has no free consumer "
                                        "heartbeat entry (0 entries).",
                                        "map: ok", "map: ok", "map: ok", "map: ok", "connect: ok cobid=0x181",
                                        "log: Pdo connected sucssessfully", "export: ok"}));
    // The slave joined a network with a master: its heartbeat is produced
    // every 150 ms and written after its PDO.
    const std::string expected = ";Dorvane Version: " + std::string(ProgramVersionText()) + ".\r\n" +
                                 ";Generation options:\r\n"
                                 "; Include Mappable     = 0\r\n"
                                 "; Only Diff To Default = 1\r\n"
                                 "; Only RW nodes        = 1\r\n"
                                 "NodeCount=2\r\n"
                                 "Node=1\r\n"
                                 " ObjCount=10\r\n"
                                 " 0x1800 01 7/4  0x80000181\r\n"
                                 " 0x1A00 00 5/1  0x00\r\n"
                                 " 0x1A00 01 7/4  0x21000008\r\n"
                                 " 0x1A00 02 7/4  0x21010010\r\n"
                                 " 0x1A00 00 5/1  0x02\r\n"
                                 " 0x1800 02 5/1  0x01\r\n"
                                 " 0x1800 03 6/2  0x000A\r\n"
                                 " 0x1800 01 7/4  0x00000181\r\n"
                                 " 0x1017 00 6/2  0x0096\r\n"
                                 " 0x2001 00 7/4  0x12345678\r\n"
                                 " \r\n"
                                 "Node=5\r\n"
                                 " ObjCount=8\r\n"
                                 " 0x1400 01 7/4  0x80000181\r\n"
                                 " 0x1600 00 5/1  0x00\r\n"
                                 " 0x1600 01 7/4  0x62000108\r\n"
                                 " 0x1600 02 7/4  0x64110110\r\n"
                                 " 0x1600 00 5/1  0x02\r\n"
                                 " 0x1400 02 5/1  0x01\r\n"
                                 " 0x1400 01 7/4  0x00000181\r\n"
                                 " 0x1017 00 6/2  0x0096\r\n"
                                 " \r\n";
    // In each PDO block, 0x1800/0x1400 sub 01 is first written with the high bit set (0x80000181)
    // and rewritten as 0x00000181 after the mapping. A mapping value such as 0x21010010 holds
    // index 0x2101, sub 00 and 0x10 = 16 bits.
    EXPECT_EQ(ReadText(Path("plant.asc")), expected);
    EXPECT_TRUE(std::filesystem::exists(Path("plant_1__ms.wld")));
    EXPECT_TRUE(std::filesystem::exists(Path("plant_5__slv.wld")));
}

TEST_F(Netscript, SavedAndLoadedProjectExportsTheSameFiles)
{
    // The first run exports into the subfolder "direct" with no save or load. Its files are the
    // reference for the second run, which exports into the test folder itself.
    std::filesystem::create_directories(dir / "direct");
    ASSERT_EQ(Run(ConnectedPair() + "export " + Path("direct/plant.dvx") + "\n"), 0) << errors;
    ASSERT_EQ(Run(ConnectedPair() + "save " + Path("plant.dvx") + "\nload " + Path("plant.dvx") + "\nexport " +
                  Path("plant.dvx") + "\n"),
              0)
        << errors;
    const std::vector<std::string> events = Events();
    // Only the last three events are compared. Everything before them matches the direct run.
    const std::vector<std::string> tail(events.end() - 3, events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"save: ok", "load: ok", "export: ok"}));
    // Each exported file must exist and match its direct twin byte for byte, including the binary
    // plant.bin.
    for (const char* name : {"plant.asc", "plant.bin", "plant_1__ms.wld", "plant_5__slv.wld"}) {
        ASSERT_TRUE(std::filesystem::exists(Path(name))) << name;
        EXPECT_EQ(ReadText(Path(name)), ReadText(Path(std::string("direct/") + name))) << name;
    }
}

TEST_F(Netscript, FailedExportIsReportedAndTheScenarioGoesOn)
{
    // The folder "missing" is never created, so every file fails. Exit status 0 shows that a
    // failed export does not stop the scenario: the set line after it still runs.
    ASSERT_EQ(Run(ConnectedPair() + "export " + Path("missing/plant.dvx") + "\nset 1 0x1017 0 100\n"), 0) << errors;
    const std::vector<std::string> events = Events();
    // The last six events: one box for each file that could not be written, a summary box, then
    // the outcome line.
    const std::vector<std::string> tail(events.end() - 6, events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"box: Can't open/create file " + Path("missing/plant_5__slv.wld"),
                                              "box: Can't open/create file " + Path("missing/plant.asc"),
                                              "box: Can't open/create file " + Path("missing/plant.bin"),
                                              "box: Can't open/create file " + Path("missing/plant_1__ms.wld"),
                                              "box: Export failed: not every file could be written.",
                                              "export: failed"}));
}

TEST_F(Netscript, BoxesAreAnsweredFromTheQueue)
{
    // Node 7's EDS does not exist, so its import fails and node 7 is never added. The queued "no"
    // answers the first remove, and the second remove gets the default Yes.
    const std::string scenario = ConnectedPair() +
                                 "device 7 " + Path("missing.eds") + "\n"
                                 "answer no\n"
                                 "remove 5\n"
                                 "remove 5\n"
                                 "export " + Path("plant.dvx") + "\n";
    ASSERT_EQ(Run(scenario), 0) << errors;
    // The boxes and outcomes in order (other log lines may come between).
    const std::string question =
        "box: You attempt to delete connected device\\n Export slave.\\n Are you sure to disconnect and delete this "
        "device?";
    const std::vector<std::string> expected = {"box: Unable to load EDS file.\\nCheck log for details.", question,
                                               question, "log: Pdo disconnected", "export: ok"};
    const std::vector<std::string> events = Events();
    // Checks that the expected lines appear in this order among the events: at advances only on
    // the next expected line, and any other line may come between.
    size_t at = 0;
    for (const std::string& event : events)
        if (at < expected.size() && event == expected[at]) ++at;
    EXPECT_EQ(at, expected.size()) << output;
    // No the first time, Yes (the default button) the second: only the master is left.
    const std::string listing = ReadText(Path("plant.asc"));
    // The listing of the final export must hold only node 1.
    EXPECT_NE(listing.find("NodeCount=1\r\n"), std::string::npos);
    EXPECT_EQ(listing.find("Node=5\r\n"), std::string::npos);
    EXPECT_EQ(listing.find("Node=7\r\n"), std::string::npos);
}

// With 127 devices every node id is taken: the limit message comes before
// any node id is looked at, and the scenario goes on.
TEST_F(Netscript, DeviceLimitIsReportedBeforeTheNodeId)
{
    std::string scenario;
    // Nodes 1 to 127 fill every free node id, so the extra "device 5" would also fail the node-id
    // check.
    for (int node = 1; node <= 127; ++node) scenario += "device " + std::to_string(node) + " " + Fixture("slave.eds") + "\n";
    scenario += "device 5 " + Fixture("slave.eds") + "\n";
    scenario += "export " + Path("plant.dvx") + "\n";
    ASSERT_EQ(Run(scenario), 0) << errors;
    // No "not free" error, and exit status 0, prove that the limit box came first and the id was
    // never checked.
    EXPECT_EQ(Events(), (std::vector<std::string>{"box: Can not add more then 127 nodes", "export: ok"}));
    EXPECT_NE(ReadText(Path("plant.asc")).find("NodeCount=127\r\n"), std::string::npos);
}

// The sample PLC's EDS marks it NMT master by default. Whatever the order of
// adding, the network has one master, and it watches every slave.
TEST_F(Netscript, TheNmtMasterDoesNotDependOnTheOrderOfAdding)
{
    // Each case adds the same sample EDS files in a different order and lists the expected Node=
    // order and the master's watch lines.
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> devices;
        std::vector<std::string> nodes;  // the Node= lines in order: master first
        std::vector<std::string> masterLines;
    };
    // In 0x1016 values such as 0x00050258, node 5 sits above the low 16 bits, which hold 0x258 =
    // 600. With two PLCs, the one at node 3 stays master and node 1 is listed as a slave.
    const Case cases[] = {
        {"master added after its slave",
         {{5, "TARN_DIO16.eds"}, {1, "TARN_PLC_M1.eds"}},
         {"Node=1", "Node=5"},
         {" 0x1016 05 7/4  0x00050258", " 0x1F81 05 7/4  0x00000007"}},
        {"a second PLC at a lower node id",
         {{3, "TARN_PLC_M1.eds"}, {5, "TARN_DIO16.eds"}, {1, "TARN_PLC_M1.eds"}},
         {"Node=3", "Node=1", "Node=5"},
         {" 0x1016 01 7/4  0x00010258", " 0x1016 05 7/4  0x00050258", " 0x1F81 01 7/4  0x00000007",
          " 0x1F81 05 7/4  0x00000007"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string scenario;
        for (const auto& [node, file] : c.devices) scenario += "device " + std::to_string(node) + " " + Sample(file) + "\n";
        ASSERT_EQ(Run(scenario + "export " + Path("plant.dvx") + "\n"), 0) << errors;
        std::vector<std::string> nodes;
        std::vector<std::string> master;
        for (const std::string& line : Lines(ReadText(Path("plant.asc")))) {
            // Drops the '\r' that Lines keeps, so the comparisons below match without line ends.
            const std::string text = line.substr(0, line.find('\r'));
            // rfind(..., 0) == 0 tests that the line starts with "Node=".
            if (text.rfind("Node=", 0) == 0) nodes.push_back(text);
            // Only the first node listed is the master; 0x1F80 of every
            // other one says it is not.
            if (nodes.size() == 1 && (text.find("0x1F81") != std::string::npos || text.find("0x1016") != std::string::npos))
                master.push_back(text);
            if (nodes.size() > 1) EXPECT_EQ(text.find("0x1F80 00 7/4  0x00000001"), std::string::npos) << text;
        }
        EXPECT_EQ(nodes, c.nodes);
        EXPECT_EQ(master, c.masterLines);
        const std::vector<std::string> events = Events();
        const size_t setAsMaster = std::count_if(events.begin(), events.end(), [](const std::string& e) {
            return e.find("set as master.") != std::string::npos;
        });
        // Exactly one "set as master." log line across all adds, whatever the order.
        EXPECT_EQ(setAsMaster, 1u);
    }
}

// The master's heartbeat consumer (0x1016) and slave assignment (0x1F81)
// lines of a listing: those of the first device block.
std::vector<std::string> MasterWatchLines(const std::string& listing)
{
    // Counts Node= lines and keeps 0x1016 and 0x1F81 lines only while inside the first block.
    // Lines before the first Node= line count as block 0 and are skipped.
    std::vector<std::string> lines;
    int blocks = 0;
    for (const std::string& line : Lines(listing)) {
        const std::string text = line.substr(0, line.find('\r'));
        if (text.rfind("Node=", 0) == 0) ++blocks;
        if (blocks == 1 && (text.find("0x1016") != std::string::npos || text.find("0x1F81") != std::string::npos))
            lines.push_back(text);
    }
    return lines;
}

// The sample PLC has eight consumer heartbeat entries. Heartbeat slaves
// beyond them are watched through free ones, and a device that leaves is
// watched by no entry at all, wherever the entry is.
TEST_F(Netscript, ADeletedDeviceIsNoLongerWatched)
{
    struct Case {
        const char* name;
        std::string scenario;  // before the removal
        const char* removed;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    // In the first case the master's sub 01 was set by hand to watch node 5 with 0x00FA = 250,
    // besides the automatic entry at sub 05. Removing node 5 clears both entries.
    const Case cases[] = {
        {"watched twice, one entry from the heartbeat dialog",
         "device 1 " + Sample("TARN_PLC_M1.eds") + "\ndevice 5 " + Sample("TARN_DIO16.eds") +
             "\nset 1 0x1016 1 0x000500FA\n",
         "5",
         {" 0x1016 01 7/4  0x000500FA", " 0x1016 05 7/4  0x00050258", " 0x1F81 05 7/4  0x00000007"},
         {}},
        {"slaves beyond the master's entries",
         "device 1 " + Sample("TARN_PLC_M1.eds") + "\ndevice 9 " + Sample("TARN_DIO16.eds") + "\ndevice 10 " +
             Sample("TARN_DIO16.eds") + "\ndevice 11 " + Sample("TARN_DIO16.eds") + "\n",
         "10",
         {" 0x1016 01 7/4  0x00090258", " 0x1016 02 7/4  0x000A0258", " 0x1016 03 7/4  0x000B0258",
          " 0x1F81 09 7/4  0x00000007", " 0x1F81 0A 7/4  0x00000007", " 0x1F81 0B 7/4  0x00000007"},
         {" 0x1016 01 7/4  0x00090258", " 0x1016 03 7/4  0x000B0258", " 0x1F81 09 7/4  0x00000007",
          " 0x1F81 0B 7/4  0x00000007"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both exports come from one run: before.dvx is exported before the remove and after.dvx
        // after it, so each gives its own listing.
        ASSERT_EQ(Run(c.scenario + "export " + Path("before.dvx") + "\nremove " + c.removed + "\nexport " +
                      Path("after.dvx") + "\n"),
                  0)
            << errors;
        EXPECT_EQ(MasterWatchLines(ReadText(Path("before.asc"))), c.before);
        EXPECT_EQ(MasterWatchLines(ReadText(Path("after.asc"))), c.after);
    }
}

// Slave 5 transmits on one COB-ID to the master 1 and to slave 3.
TEST_F(Netscript, DeletingAConsumerKeepsTheRestOfItsConnection)
{
    // The master adds a mapping to its 0x1400 so it can consume. The connect line has no options,
    // so the COB-ID comes from the tool.
    const std::string network = MasterAndTwoSlaves() + "map 1 0x1400 0x1001 0\n"
                                                       "connect 5:0x1800 1:0x1400 3:0x1400\n";
    struct Case {
        const char* removed;
        bool connected;  // what is left of the connection exports valid COB-IDs
    };
    for (const Case& c : {Case{"3", true}, Case{"5", false}}) {
        SCOPED_TRACE(c.removed);
        ASSERT_EQ(Run(network + "remove " + c.removed + "\nexport " + Path("plant.dvx") + "\n"), 0) << errors;
        const std::string listing = ReadText(Path("plant.asc"));
        // 0x185 is the COB-ID the connection ends up with. A consumer still holds it only while
        // the producer, node 5, is left.
        EXPECT_EQ(listing.find(" 0x1400 01 7/4  0x00000185\r\n") != std::string::npos, c.connected) << listing;
        // Removing node 5 removes the producer's 0x1800 block with it.
        const bool producerLeft = std::string(c.removed) != "5";
        EXPECT_EQ(listing.find(" 0x1800 01 7/4  0x00000185\r\n") != std::string::npos, producerLeft) << listing;
        const std::vector<std::string> events = Events();
        // Only losing the producer logs the disconnection, and only once.
        EXPECT_EQ(std::count(events.begin(), events.end(), "log: Pdo disconnected"), c.connected ? 0 : 1);
    }
}

// Every road of a connection request can be taken from a script: the
// producer alone, consumers without producer, nothing at all.
TEST_F(Netscript, ConnectWithoutPartnerOrWithoutProducer)
{
    // Slave 5 also maps a receive object, so it can be a consumer in the third case.
    const std::string network = MasterAndTwoSlaves() + "map 5 0x1400 0x6200 1\n";
    const std::string question = "box: Do you want create PDO without partner?";
    struct Case {
        const char* lines;
        std::vector<std::string> expected;
    };
    // With no queued answer, the question box returns its default button, which is why the
    // unanswered cases connect. "connect -" with no consumers is refused before any question is
    // asked.
    const Case cases[] = {
        {"answer no\nconnect 5:0x1800\n", {question, "connect: refused"}},
        {"connect 5:0x1800\n", {question, "connect: ok cobid=0x185", "log: Pdo connected sucssessfully"}},
        {"connect - 3:0x1400 5:0x1400\n", {question, "connect: ok cobid=0x203", "log: Pdo connected sucssessfully"}},
        {"answer no\nconnect - 3:0x1400\n", {question, "connect: refused"}},
        {"connect -\n", {"box: Can not connect empty PDOs", "connect: refused"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ASSERT_EQ(Run(network + c.lines), 0) << errors;
        std::vector<std::string> events = Events();
        // The master's log line, a heartbeat line for each slave, the three maps.
        events.erase(events.begin(), events.begin() + 6);
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(Netscript, MalformedLineStopsTheScenario)
{
    const std::string scenario = "device 1 " + Fixture("master.eds") + "\n"
                                 "set 1 0x1017 0 150\n"
                                 "set 9 0x1017 0 150\n"
                                 "export " + Path("plant.dvx") + "\n";
    EXPECT_EQ(Run(scenario), 2);
    EXPECT_NE(errors.find("line 3"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(Path("plant.asc")));
    // Each line must stop the scenario: an unknown command, an unknown option, a bad hex digit,
    // month 13, connect with options but no PDO, and a "-" in a place other than the producer's.
    for (const char* bad : {"frobnicate 1\n", "option noSuchOption 1\n", "set 1 0x10zz 0 1\n", "clock 2007-13-01 10:00:00\n",
                            "connect cobid=1\n", "connect 0:0x1800 -\n", "answer maybe\n"})
        EXPECT_EQ(Run("device 1 " + Fixture("master.eds") + "\n" + bad), 2) << bad;
}

}  // namespace
