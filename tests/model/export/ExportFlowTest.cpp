// Where the export writes, what it asks, and what it says when it cannot.
#include <gtest/gtest.h>

#include <map>

#include "ChildProcess.h"
#include "ExportTestSupport.h"

using namespace exporttest;

namespace {

// Every test starts with a master on node 1 and a slave on node 5, so a successful export writes a
// listing, a stream file and two block files.
class ExportFlow : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        AddDevice("master.eds", 1);
        AddDevice("slave.eds", 5);
    }

    // Keeps the texts of the message boxes in the order they were shown, so a test can compare the
    // whole sequence.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes.shown) texts.push_back(box.text);
        return texts;
    }
};

TEST_F(ExportFlow, ProjectWithoutFileIsSavedIntoTheChosenFileFirst)
{
    // document.path is empty, so the export first asks for a project file. The chosen file is
    // saved as a copy while document.path stays empty, and the export files are named after that
    // file.
    dialog.answer = Path("line.dvx");
    ASSERT_TRUE(model.ExportNetwork());
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_EQ(dialog.extension, "dvx");
    EXPECT_EQ(dialog.filter, "Project files (*.dvx)|*.dvx|All files (*.*) | *.*||");
    EXPECT_EQ(document.savedCopies, (std::vector<std::string>{Path("line.dvx")}));
    EXPECT_TRUE(document.path.empty());
    for (const char* name : {"line.dvx", "line.asc", "line.bin", "line_1__ms.wld", "line_5__slv.wld"})
        EXPECT_TRUE(std::filesystem::exists(Path(name))) << name;
}

TEST_F(ExportFlow, CancelledDialogWritesNothing)
{
    // An empty answer counts as a cancel: the export returns false without saving, writing or
    // showing any box.
    dialog.answer.clear();
    EXPECT_FALSE(model.ExportNetwork());
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_TRUE(document.savedCopies.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ExportFlow, FailedProjectSaveWritesNoExportFiles)
{
    dialog.answer = Path("line.dvx");
    // When the project save fails, the export stops before it writes any export file.
    document.saveSucceeds = false;
    EXPECT_FALSE(model.ExportNetwork());
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(ExportFlow, ProjectWithFileIsNotAskedForNorSaved)
{
    // A project that already has a path skips both the dialog and the save.
    document.path = Path("plant.dvx");
    ASSERT_TRUE(model.ExportNetwork());
    EXPECT_EQ(dialog.asked, 0);
    EXPECT_TRUE(document.savedCopies.empty());
}

TEST_F(ExportFlow, DotInFolderNameKeepsFilesInTheProjectFolder)
{
    std::filesystem::create_directories(dir / "line.2");
    // The folder name contains a dot and the project name has none. The export files must still be
    // named plant.* inside line.2, not be cut at the folder's dot.
    document.path = Path("line.2/plant");
    ASSERT_TRUE(model.ExportNetwork());
    for (const char* name : {"line.2/plant.asc", "line.2/plant.bin", "line.2/plant_1__ms.wld", "line.2/plant_5__slv.wld"})
        EXPECT_TRUE(std::filesystem::exists(Path(name))) << name;
    EXPECT_FALSE(std::filesystem::exists(Path("line_5__slv.wld")));
}

TEST_F(ExportFlow, EveryUnwritableFileIsReportedByNameAndTheExportFails)
{
    // The folder does not exist, so every file fails. Each failure gets its own box, in the order
    // slave block, listing, stream, master block, followed by one summary box. All of them use the
    // hand icon.
    document.path = Path("missing/plant.dvx");
    EXPECT_FALSE(model.ExportNetwork());
    const std::vector<std::string> expected = {
        "Can't open/create file " + Path("missing/plant_5__slv.wld"),
        "Can't open/create file " + Path("missing/plant.asc"),
        "Can't open/create file " + Path("missing/plant.bin"),
        "Can't open/create file " + Path("missing/plant_1__ms.wld"),
        "Export failed: not every file could be written.",
    };
    EXPECT_EQ(BoxTexts(), expected);
    for (const auto& box : boxes.shown) EXPECT_EQ(box.style & MB_ICONMASK, MB_ICONHAND);
}

TEST_F(ExportFlow, FailedExportLeavesEarlierFilesWhole)
{
    document.path = Path("plant.dvx");
    ASSERT_TRUE(model.ExportNetwork());
    const std::string listing = ReadText(Path("plant.asc"));
    // A folder in the way of the stream file: that file fails, the others are written.
    std::filesystem::remove(Path("plant.bin"));
    std::filesystem::create_directory(Path("plant.bin"));
    EXPECT_FALSE(model.ExportNetwork());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Can't open/create file " + Path("plant.bin"),
                                                    "Export failed: not every file could be written."}));
    EXPECT_EQ(ReadText(Path("plant.asc")), listing);

    // Every file that is written at all fails part-way (the file system lets
    // no file grow past 16 bytes): each keeps its earlier bytes, and no
    // temporary file is left.
    std::filesystem::remove(Path("plant.bin"));
    ASSERT_TRUE(model.ExportNetwork());
    std::map<std::string, std::vector<BYTE>> before;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        before[entry.path().filename().string()] = ReadBytes(entry.path().string());
    ASSERT_EQ(before.size(), 4u);
    // The export runs under a 16-byte file size limit. Returning 2 separates a limit that could
    // not be set from the export's own result, where 1 means success and 0 means failure, and 0 is
    // expected.
    const int status = RunInChild([&] {
        if (!LimitFileSize(16)) return 2;
        return model.ExportNetwork() ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    std::map<std::string, std::vector<BYTE>> after;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        after[entry.path().filename().string()] = ReadBytes(entry.path().string());
    EXPECT_EQ(after, before);
    // These sizes show that at least two files are longer than the limit, so their unchanged
    // contents prove that a write failed part-way and did not replace the earlier file.
    EXPECT_GT(before["plant.asc"].size(), 16u);
    EXPECT_GT(before["plant_1__ms.wld"].size(), 16u);
}

}  // namespace
