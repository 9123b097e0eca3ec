// The repository browser's header reader and folder scan, on small files
// written here and on the real EDS files of the shared corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "EdsRepository.h"
#include "TestTemp.h"

namespace fs = std::filesystem;

namespace {

// Each test passes its own name, and any earlier contents are removed first, so a test never sees
// files left by an earlier run or by another test.
fs::path FreshDir(const std::string& name)
{
    const fs::path dir = ProcessTempDir() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void Write(const fs::path& path, const std::string& text)
{
    // Binary mode writes the text byte for byte, so the CRLF and LF line ends under test reach the
    // file unchanged.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The keys are in mixed case, and the description keeps a double blank and a trailing blank. Lines
// says 11 while only three LineN keys follow, and a second [DeviceInfo] after [1000] carries a
// vendor that must not replace the first one.
const char* const kHeader =
    "[FileInfo]\r\n"
    "FileName=io.eds\r\n"
    "Description=Digital  IO block \r\n"
    "[DeviceInfo]\r\n"
    "vendorname=Acme Automation\r\n"
    "ProductName=IO 16\r\n"
    "productnumber=0x10\r\n"
    "RevisionNumber=3\r\n"
    "[Comments]\r\n"
    "Lines=11\r\n"
    "Line1=first line\r\n"
    "Line2=second\r\n"
    "Line10=tenth\r\n"
    "[1000]\r\n"
    "[DeviceInfo]\r\n"
    "VendorName=Too late\r\n";

}  // namespace

TEST(EdsHeaderReader, ReadsKeysInAnyCaseAndKeepsValuesWithoutLineEnds)
{
    const fs::path dir = FreshDir("hdr1");
    Write(dir / "io.eds", kHeader);
    __eds_info__ record;
    // A value set before the call shows that reading overwrites the record's fields.
    record.description = "stale";
    // The return value is the vendor name, the same text that is stored in the record.
    EXPECT_EQ(ReadEdsHeader((dir / "io.eds").string(), record), "Acme Automation");
    EXPECT_EQ(record.edsPath, (dir / "io.eds").string());
    EXPECT_EQ(record.vendorName, "Acme Automation");
    EXPECT_EQ(record.productName, "IO 16");
    EXPECT_EQ(record.productNumber, "0x10");
    EXPECT_EQ(record.revision, "3");
    EXPECT_EQ(record.description, "Digital  IO block ");
    // "Lines=" adds nothing; the text after "=" of every line, also from line 10 on.
    EXPECT_EQ(record.comment, "first line\r\nsecond\r\ntenth\r\n");
    // No .bmp lies beside io.eds, so the bitmap path stays empty.
    EXPECT_EQ(record.bitmapPath, "");
}

TEST(EdsHeaderReader, LinesOnlyEndedByLfAndAFinalLineWithoutEnd)
{
    const fs::path dir = FreshDir("hdr2");
    Write(dir / "a.eds", "[DeviceInfo]\nVendorName=LF Vendor\nProductName=Last");
    __eds_info__ record;
    EXPECT_EQ(ReadEdsHeader((dir / "a.eds").string(), record), "LF Vendor");
    EXPECT_EQ(record.productName, "Last");
}

TEST(EdsHeaderReader, KeysOutsideTheirSectionOrWithBlanksAreNotRead)
{
    const fs::path dir = FreshDir("hdr3");
    Write(dir / "a.eds", "[FileInfo]\nVendorName=wrong section\n[DeviceInfo]\nVendorName = Spaced\n");
    __eds_info__ record;
    // The vendor key inside [DeviceInfo] has blanks around "=", and the other one sits in
    // [FileInfo], so no vendor is found.
    EXPECT_EQ(ReadEdsHeader((dir / "a.eds").string(), record), "");

    // A module's section after [DeviceInfo] has keys of the same names.
    Write(dir / "b.eds",
          "[DeviceInfo]\nVendorName=V\nProductName=Coupler\n[M1ModuleInfo]\nProductName=Module\n"
          "[1000]\nDescription=object\n[FileInfo]\nDescription=File\n");
    // The record is reused; [M1ModuleInfo] and [1000] repeat key names, yet only [DeviceInfo]
    // gives the product and [FileInfo] the description, though [FileInfo] comes last.
    EXPECT_EQ(ReadEdsHeader((dir / "b.eds").string(), record), "V");
    EXPECT_EQ(record.productName, "Coupler");
    EXPECT_EQ(record.description, "File");
}

TEST(EdsHeaderReader, BitmapBesideTheFileAndMissingFile)
{
    const fs::path dir = FreshDir("hdr4");
    Write(dir / "dev.eds", "[DeviceInfo]\nVendorName=V\n");
    Write(dir / "dev.bmp", "BM");
    __eds_info__ record;
    // The bitmap is found by the EDS file's stem with a .bmp extension in the same folder.
    ReadEdsHeader((dir / "dev.eds").string(), record);
    EXPECT_EQ(record.bitmapPath, (dir / "dev.bmp").string());

    __eds_info__ missing;
    // A missing file gives an empty vendor but still records the path that was asked for.
    EXPECT_EQ(ReadEdsHeader((dir / "none.eds").string(), missing), "");
    EXPECT_EQ(missing.edsPath, (dir / "none.eds").string());
}

TEST(EdsRepositoryScan, GroupsByExactVendorAndSkipsFilesWithoutOne)
{
    const fs::path dir = FreshDir("scan1");
    Write(dir / "b.eds", "[DeviceInfo]\nVendorName=Acme\nProductName=B\n");
    Write(dir / "a.EDS", "[DeviceInfo]\r\nVendorName=Acme\r\nProductName=A\r\n");
    Write(dir / "c.eds", "[DeviceInfo]\nVendorName=ACME\n");
    Write(dir / "d.eds", "[DeviceInfo]\nProductName=no vendor\n");
    Write(dir / "e.txt", "[DeviceInfo]\nVendorName=Not an EDS\n");
    Write(dir / "f.eds", "[DeviceInfo]\nVendorName=TARN Systems\n");
    Write(dir / "g.eds", "[DeviceInfo]\nVendorName= tarn second \n");
    fs::create_directories(dir / "sub.eds");

    const EdsRepositoryScan scan = ScanEdsRepository(dir.string());
    // Four groups: Acme with a and b, ACME, TARN Systems and " tarn second ". d.eds has no vendor,
    // e.txt has the wrong extension and sub.eds is a folder, so none of them is listed.
    ASSERT_EQ(scan.vendors.size(), 4u);
    EXPECT_EQ(scan.vendors[0].vendor, "Acme");
    ASSERT_EQ(scan.vendors[0].files.size(), 2u);
    EXPECT_EQ(scan.vendors[0].files[0].productName, "A");  // upper-case extension listed, name order
    EXPECT_EQ(scan.vendors[0].files[1].productName, "B");
    EXPECT_EQ(scan.vendors[1].vendor, "ACME");
    EXPECT_EQ(scan.vendors[2].vendor, "TARN Systems");
    // Vendor text keeps its blanks at both ends; here the groups come in the order of their files
    // a, c, f and g.
    EXPECT_EQ(scan.vendors[3].vendor, " tarn second ");
    EXPECT_EQ(scan.preselect, 3);  // the last vendor naming TARN

    // Tree order ignores case; equal names keep their scan order.
    const std::vector<int> order = SortedVendorOrder(scan);
    std::vector<std::string> names;
    for (int i : order) names.push_back(scan.vendors[i].vendor);
    // The leading blank sorts " tarn second " before every letter, and Acme stays ahead of ACME
    // because the two compare equal.
    EXPECT_EQ(names, (std::vector<std::string>{" tarn second ", "Acme", "ACME", "TARN Systems"}));
}

TEST(EdsRepositoryScan, EmptyOrMissingFolderGivesNoVendors)
{
    const fs::path dir = FreshDir("scan2");
    // An empty folder gives no vendors and a preselect of -1.
    EXPECT_TRUE(ScanEdsRepository(dir.string()).vendors.empty());
    EXPECT_EQ(ScanEdsRepository(dir.string()).preselect, -1);
    // A missing folder is no error, just an empty scan.
    EXPECT_TRUE(ScanEdsRepository((dir / "missing").string()).vendors.empty());
}

TEST(EdsRepositoryScan, FolderGivenWithTrailingSeparator)
{
    const fs::path dir = FreshDir("scan3");
    Write(dir / "x.eds", "[DeviceInfo]\nVendorName=V\n");
    const EdsRepositoryScan scan = ScanEdsRepository(dir.string() + "/");
    ASSERT_EQ(scan.vendors.size(), 1u);
    // The trailing separator is not doubled when a file name is joined to the folder.
    EXPECT_EQ(scan.vendors[0].files[0].edsPath, dir.string() + "/x.eds");
}

TEST(EdsRepositoryScan, SampleLibraryPreselectsTheProgramsOwnVendor)
{
    // The sample library in the source tree must list exactly six files, and one of its vendors
    // must be preselected.
    const EdsRepositoryScan scan = ScanEdsRepository(std::string(DORVANE_SOURCE_DIR) + "/CanOpen/EDS");
    ASSERT_FALSE(scan.vendors.empty());
    ASSERT_GE(scan.preselect, 0);
    size_t files = 0;
    for (const auto& v : scan.vendors) files += v.files.size();
    EXPECT_EQ(files, 6u);
}

TEST(EdsRepositoryScan, CorpusVendorsCarryNoLineEndCharacters)
{
    const fs::path corpus = fs::path(DORVANE_CORPUS_DIR) / "eds";
    // The corpus is optional; without it the test is skipped, not failed.
    if (!fs::exists(corpus)) GTEST_SKIP() << "corpus not present: " << corpus;
    size_t listed = 0;
    // The recursive iterator yields only entries below the corpus root, so each subfolder is
    // scanned on its own and the root itself is not.
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        if (!entry.is_directory()) continue;
        const EdsRepositoryScan scan = ScanEdsRepository(entry.path().string());
        std::set<std::string> seen;
        for (const auto& vendor : scan.vendors) {
            EXPECT_EQ(vendor.vendor.find_first_of("\r\n"), std::string::npos) << vendor.vendor;
            // No vendor group may appear twice within one scan.
            EXPECT_TRUE(seen.insert(vendor.vendor).second);
            for (const auto& file : vendor.files) {
                EXPECT_EQ(file.productName.find('\r'), std::string::npos) << file.edsPath;
                EXPECT_EQ(file.description.find('\r'), std::string::npos) << file.edsPath;
                ++listed;
            }
        }
    }
    // A corpus scan that lists almost nothing fails here.
    EXPECT_GT(listed, 50u);
}

TEST(EdsRepositoryFolderRule, StartPathDecidesBetweenStoredAndDefault)
{
    const std::string stored = "/data/eds";
    EXPECT_EQ(DefaultRepositoryFolder("/opt/dorvane"), "/opt/dorvane/EDS/");
    // With an empty start path the stored folder wins when there is one; otherwise the default is
    // used.
    EXPECT_EQ(RepositoryFolder("", &stored, "/opt/dorvane"), "/data/eds");
    EXPECT_EQ(RepositoryFolder("", nullptr, "/opt/dorvane"), "/opt/dorvane/EDS/");
    // A non-empty start path gives the default even when a folder is stored, and a base that ends
    // in a separator gets no second one.
    EXPECT_EQ(RepositoryFolder("/data/eds/dev.eds", &stored, "/opt/dorvane/"), "/opt/dorvane/EDS/");
}
