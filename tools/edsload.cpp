// Loads EDS files into fresh devices and prints one summary line per file:
//   path <TAB> ok|code <TAB> entries <TAB> rx PDOs <TAB> tx PDOs <TAB> modules
//        <TAB> network-variable segments <TAB> logged problems
// With -v the logged messages of each file follow its line, indented.
// Exit status 0 unless the tool itself fails.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "CanDevice.h"
#include "CanException.h"
#include "LogView.h"

namespace {

// Collects the rows the log service hands out while a file is loaded.
class RowCollector : public ILogRowSink {
public:
    void AddRow(const LogRecord& record, int) override { rows.push_back(record); }
    void ClearRows() override {}
    std::vector<LogRecord> rows;
};

bool IsProgressEntry(const LogRecord& record)
{
    return record.message == "-> Start Parsing EDS File" || record.message == "-> Parsing EDS File complete";
}

}  // namespace

int main(int argc, char** argv)
{
    bool verbose = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-v") {
            verbose = true;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: edsload [-v] file.eds...\n");
        return 2;
    }

    RowCollector collector;
    GetLogView().Flush();
    GetLogView().AttachSink(&collector);
    int status = 0;
    for (const std::string& path : files) {
        collector.rows.clear();
        CCanDevice device(TRUE);
        std::string result = "ok";
        try {
            device.ReloadEds(path);
        } catch (const CCanException& e) {
            result = std::to_string(e.GetCode());
        } catch (const std::exception& e) {
            result = std::string("error: ") + e.what();
            status = 1;
        }
        GetLogView().Flush();
        int problems = 0;
        for (const LogRecord& row : collector.rows) {
            if (!IsProgressEntry(row)) ++problems;
        }
        std::printf("%s\t%s\t%zu\t%d\t%d\t%zu\t%zu\t%d\n", path.c_str(), result.c_str(), device.size(),
                    device.CountPdos(0), device.CountPdos(1), device.GetModules().size(), device.GetNetVars().size(),
                    problems);
        if (verbose) {
            for (const LogRecord& row : collector.rows) {
                if (IsProgressEntry(row)) continue;
                std::printf("\t%s\t%s\n", row.line.c_str(), row.message.c_str());
            }
        }
    }
    GetLogView().DetachSink(&collector);
    std::fflush(stdout);
    return status;
}
