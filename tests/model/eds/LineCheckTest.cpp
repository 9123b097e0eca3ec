// The checks that run before any section is read: file size, section names
// and the line-by-line syntax check.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>

#include "ChildProcess.h"
#include "EdsTestFile.h"
#include "LogCapture.h"

using namespace edstest;

namespace {

// One case of the syntax check: the file text, the code the import must give, and the single
// non-progress row expected with its line column.
struct LineCase {
    const char* name;
    std::string text;
    int code;               // 0: the file loads
    std::string message;    // the one problem logged (empty: none)
    std::string line;       // its "Line" column
};

// A key line of exactly n characters.
std::string KeyLine(size_t n)
{
    std::string line = "Description=";
    // n must be at least 12, the length of "Description="; KeyLine(256) pads with 244 x's.
    line.append(n - line.size(), 'x');
    return line;
}

std::vector<LineCase> LineCases()
{
    const std::string ok = MinimalEds();
    return {
        {"minimal file loads", ok, 0, "", ""},
        // Brackets in a value are part of the value; in a key name, or in a
        // line that is neither a header nor a key line, they are refused.
        {"value with an opening bracket", MinimalEds("[2000]\nParameterName=a[1]\n"), 0, "", ""},
        {"value with a closing bracket only", MinimalEds("[2000]\nParameterName=a]1\n"), 0, "", ""},
        {"value with a unit in brackets", MinimalEds("[2000]\nParameterName=Speed [rpm]\n"), 0, "", ""},
        {"value with blanks inside brackets", MinimalEds("[2000]\nParameterName=x [ 1 ]\n"), 0, "", ""},
        {"key name with brackets", MinimalEds("[2000]\nName[1]=3\n"), 502,
         "Illegal position of section name Name[1]=3 .", "27"},
        {"key name with a closing bracket", MinimalEds("[2000]\nName]=3\n"), 502,
         "Incorrect brackets in section Name]=3 . ", "27"},
        {"header text after a key", MinimalEds("[2000]\nx[1000]\n"), 502,
         "Illegal position of section name x[1000] .", "27"},
        {"equals sign inside a header", MinimalEds("[2000 ]=x\n"), 502, "Incorrect brackets in section [2000 ]=x . ",
         "26"},
        {"header without closing bracket", MinimalEds("[2000\n"), 502, "Incorrect brackets in section [2000 . ", "26"},
        {"blank before the closing bracket", MinimalEds("[2000 ]\n"), 502, "Incorrect brackets in section [2000 ] . ", "26"},
        {"blank after the opening bracket is fine", MinimalEds("[ 2000]\nParameterName=x\n"), 0, "", ""},
        {"comment after leading blanks is skipped", MinimalEds("   ; [not a section\n"), 0, "", ""},
        {"line without equals sign", MinimalEds("[2000]\nParameterName\n"), 502, "Incorrect format line 27", "27"},
        {"256 characters", MinimalEds("[2000]\n" + KeyLine(256) + "\n"), 502, "String 27 longer then 255 chars", "27"},
        {"255 characters pass", MinimalEds("[2000]\n" + KeyLine(255) + "\n"), 0, "", ""},
        {"same header twice after folding", MinimalEds("[A]B\nx=1\n[AB]\ny=1\n"), 502, "Duplicate section [AB] . ", "28"},
        {"headers differing in case", MinimalEds("[dummyusage]\n[DummyUsage]\n"), 502, "Duplicate section DUMMYUSAGE . ",
         " "},
        {"last line a header without newline", MinimalEds("[Comments]"), 0, "", ""},
        {"last line a header with newline", MinimalEds("[Comments]\n"), 0, "", ""},
        {"CR LF line ends", [] {
             // Every "\n" of the minimal file becomes "\r\n", and the file must still load with no
             // problem logged.
             std::string t = MinimalEds();
             std::string crlf;
             for (char c : t) {
                 if (c == '\n') crlf += '\r';
                 crlf += c;
             }
             return crlf;
         }(),
         0, "", ""},
        // A long comment is one line: the line numbers after it stay right.
        {"comment of 400 characters", "; " + std::string(398, 'c') + "\n" + MinimalEds("[2000]\nParameterName\n"), 502,
         "Incorrect format line 28", "28"},
        {"no FileInfo", "[DeviceInfo]\n[MandatoryObjects]\nSupportedObjects=0\n", 502, "Section FileInfo not found.", " "},
        {"no DeviceInfo", "[FileInfo]\n[MandatoryObjects]\nSupportedObjects=0\n", 502, "Section DeviceInfo not found.",
         " "},
        {"no MandatoryObjects", "[FileInfo]\n[DeviceInfo]\n", 502, "Section MandatoryObjects not found.", " "},
        {"empty file", "", 502, "Section FileInfo not found.", " "},
    };
}

}  // namespace

// Each case gets its own file and a fresh device. Progress rows starting with "-> " are dropped,
// and what remains must be that case's message, line column and file path.
TEST(LineCheck, EachCaseLogsItsMessageWithTheLineAndGivesItsCode)
{
    for (const LineCase& c : LineCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteEds(c.text, "lines");
        LogCapture log;
        CCanDevice device;
        EXPECT_EQ(ImportCode(device, path), c.code);

        std::vector<LogCapture::Row> problems;
        for (const auto& row : log.Rows()) {
            if (row.record.message.rfind("-> ", 0) != 0) problems.push_back(row);
        }
        // An empty expected message means the import must log no problem at all.
        if (c.message.empty()) {
            EXPECT_TRUE(problems.empty()) << problems.front().record.message;
        } else {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].record.message, c.message);
            EXPECT_EQ(problems[0].record.line, c.line);
            EXPECT_EQ(problems[0].record.file, path);
        }
    }
}

TEST(LineCheck, HeaderWithLeadingBlankNamesTheSectionWithoutIt)
{
    const std::string path = WriteEds(MinimalEds("[ 2000]\nParameterName=x\n"), "lines");
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, path), 0);
    EXPECT_EQ(device.GetEdsLines().at("2000"), "26");
    EXPECT_EQ(device.GetEdsLines().at("FILEINFO"), "1");
}

TEST(LineCheck, SizeLimitIsOneMillionBytes)
{
    // Padding with comment lines keeps the file valid up to the limit.
    auto padded = [](size_t size) {
        std::string text = MinimalEds();
        std::string pad = "; " + std::string(97, 'p') + "\n";  // 100 bytes
        while (text.size() + pad.size() <= size) text += pad;
        // The loop adds 100-byte pad lines while they still fit, and the closing comment fills the
        // gap exactly with ";", size - length - 2 letters q and a newline. For example, a 40-byte
        // gap becomes ";" plus 38 q's plus "\n".
        text += ";" + std::string(size - text.size() - 2, 'q') + "\n";
        return text;
    };
    // The exact file sits on the one-million-byte limit and must load; one byte more gives 502 and
    // a size row carrying the path and a blank line column.
    const std::string exact = padded(1000000);
    const std::string over = padded(1000001);
    ASSERT_EQ(exact.size(), 1000000u);
    ASSERT_EQ(over.size(), 1000001u);

    CCanDevice device;
    EXPECT_EQ(ImportCode(device, WriteEds(exact, "size")), 0);

    const std::string path = WriteEds(over, "size");
    LogCapture log;
    CCanDevice other;
    EXPECT_EQ(ImportCode(other, path), 502);
    const auto rows = log.Rows();
    ASSERT_EQ(rows.size(), 2u);  // the start entry, then the rejection
    EXPECT_EQ(rows[1].record.message, "File " + path + " too big (bigger then 1Mb)");
    EXPECT_EQ(rows[1].record.line, " ");
}

// A missing path and a folder must both give 501 with only progress rows; the third file has every
// permission bit cleared.
TEST(LineCheck, FilesThatCannotBeOpenedGive501WithoutMessage)
{
    const std::string folder = TempFolder().string();
    const std::string missing = folder + "/does-not-exist.eds";
    const std::string unreadable = WriteEds(MinimalEds(), "noread");
    ::chmod(unreadable.c_str(), 0);
    const bool canStillRead = std::ifstream(unreadable).is_open();  // true when running as root

    for (const std::string& path : {missing, folder}) {
        SCOPED_TRACE(path);
        LogCapture log;
        CCanDevice device;
        EXPECT_EQ(ImportCode(device, path), 501);
        // Any message not starting with "-> " fails the case, since an unopenable file must log no
        // problem row.
        for (const auto& message : log.Messages()) EXPECT_EQ(message.rfind("-> ", 0), 0u) << message;
    }
    // Returns 0 when all checks hold, 1 when the code is not 501 and 2 when a problem row was
    // logged, so the child's status tells which check failed.
    auto importUnreadable = [&unreadable] {
        LogCapture log;
        CCanDevice device;
        if (ImportCode(device, unreadable) != 501) return 1;
        for (const auto& message : log.Messages())
            if (message.rfind("-> ", 0) != 0) return 2;
        return 0;
    };
    // Root reads every file: then the case runs in a child that gives root up.
    constexpr int kNotRun = 77;
    const int status = !canStillRead ? importUnreadable() : RunInChild([&] {
        const gid_t nobody = 65534;
        // setgroups and setgid must come before setuid, because after switching to an unprivileged
        // user the process may no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) return kNotRun;
        // If the file is still readable without root, the case cannot be tried and reports
        // kNotRun.
        if (std::ifstream(unreadable).is_open()) return kNotRun;
        return importUnreadable();
    });
    ::chmod(unreadable.c_str(), 0644);
    // kNotRun differs from the 0, 1 and 2 importUnreadable returns, so a skip is never mistaken
    // for a result.
    if (status == kNotRun) GTEST_SKIP() << "root could not take an unprivileged user: the unreadable file was not tried";
    EXPECT_EQ(status, 0);
}
