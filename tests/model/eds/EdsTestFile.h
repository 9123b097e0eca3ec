#pragma once
// Small EDS files for the import tests, written to a temporary folder. Each
// file gets a name of its own, so the profile reader's cache never serves an
// older text for a path.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CanDevice.h"
#include "CanException.h"
#include "LogCapture.h"

namespace edstest {

inline std::filesystem::path TempFolder()
{
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("dorvane-eds-tests-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

// Writes text (bytes as given) to a new file and returns its path.
inline std::string WriteEds(const std::string& text, const std::string& stem = "test")
{
    static std::atomic<int> counter{0};
    const auto path = TempFolder() / (stem + "-" + std::to_string(++counter) + ".eds");
    std::ofstream out(path, std::ios::binary);
    out << text;
    return path.string();
}

// The three sections every EDS needs, one object and empty optional and
// manufacturer lists; extra is appended (with its own line ends).
inline std::string MinimalEds(const std::string& extra = {}, const std::string& deviceInfo = {})
{
    return "[FileInfo]\n"
           "FileName=test.eds\n"
           "\n"
           "[DeviceInfo]\n"
           "VendorName=Test vendor\n"
           "ProductName=Test device\n" +
           deviceInfo +
           "\n"
           "[MandatoryObjects]\n"
           "SupportedObjects=1\n"
           "1=0x1000\n"
           "\n"
           "[1000]\n"
           "ParameterName=Device type\n"
           "ObjectType=0x7\n"
           "DataType=0x0007\n"
           "AccessType=ro\n"
           "DefaultValue=0x00000191\n"
           "PDOMapping=0\n"
           "\n"
           "[OptionalObjects]\n"
           "SupportedObjects=0\n"
           "\n"
           "[ManufacturerObjects]\n"
           "SupportedObjects=0\n"
           "\n" +
           extra;
}

// The code of the CCanException the import throws, 0 when it succeeds.
inline int ImportCode(CCanDevice& device, const std::string& path)
{
    try {
        device.ReloadEds(path);
    } catch (const CCanException& e) {
        return e.GetCode();
    }
    return 0;
}

inline std::string SampleEds(const std::string& name) { return std::string(DORVANE_SOURCE_DIR) + "/CanOpen/EDS/" + name; }
inline std::string FixtureEds(const std::string& name) { return std::string(DORVANE_FIXTURES_DIR) + "/eds/" + name; }

// The messages of an import without its two progress entries ("-> ...").
inline std::vector<std::string> Problems(LogCapture& log)
{
    std::vector<std::string> out;
    for (const auto& m : log.Messages()) {
        if (m.rfind("-> ", 0) != 0) out.push_back(m);
    }
    return out;
}

}  // namespace edstest
