// Every third-party EDS and DCF file of the corpus either loads or is
// rejected with a logged message, without a crash or a sanitizer report.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>

#include "EdsTestFile.h"
#include "LogCapture.h"

using namespace edstest;

TEST(Corpus, EveryFileLoadsOrIsRejectedWithAMessage)
{
    const std::filesystem::path folder = std::filesystem::path(DORVANE_CORPUS_DIR) / "eds";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;

    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    int loaded = 0;
    std::map<std::string, int> rejected;  // by last logged message (or code)
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        LogCapture log;
        CCanDevice device;
        device.SetNodeId(10);
        const int code = ImportCode(device, path);
        std::vector<std::string> problems;
        for (const auto& row : log.Rows()) {
            if (row.record.message.rfind("-> ", 0) != 0) problems.push_back(row.record.message);
        }
        if (code == 0) {
            ++loaded;
            EXPECT_GT(device.size(), 0u);
            EXPECT_EQ(device.GetImportFlag(), 0u);
            EXPECT_EQ(device.GetEdsPath(), path);
        } else if (code == 502) {
            ASSERT_FALSE(problems.empty()) << "rejected without a message";
            EXPECT_FALSE(problems.back().empty());
            EXPECT_TRUE(device.empty());  // nothing of the rejected file stays
            ++rejected[problems.back()];
        } else {
            EXPECT_EQ(code, 501);
            ++rejected["code " + std::to_string(code)];
        }
    }
    std::cout << "corpus: " << files.size() << " files, " << loaded << " loaded\n";
    for (const auto& [message, count] : rejected) std::cout << "  rejected " << count << ": " << message << "\n";
    // Most real files are good ones.
    EXPECT_GT(loaded, static_cast<int>(files.size()) / 2);
}
