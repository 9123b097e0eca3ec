// The repository browser's scan: a folder of generated EDS files of about
// 30 KB each, every one with its [Comments] section at the end, so the
// header reader cannot stop early and reads each file whole. The time should
// grow linearly with the number of files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "EdsRepository.h"

namespace {

// Vendor names repeat every 37 files (file 40 gets Vendor 3), while product names stay unique per
// file.
std::string GenerateFile(int n)
{
    std::string text = "[FileInfo]\r\nFileName=dev" + std::to_string(n) +
                       ".eds\r\nDescription=Generated device for the repository scan\r\n\r\n"
                       "[DeviceInfo]\r\nVendorName=Vendor " + std::to_string(n % 37) +
                       "\r\nProductName=Device " + std::to_string(n) +
                       "\r\nProductNumber=0x1234\r\nRevisionNumber=0x00010002\r\n\r\n";
    // Sections are appended until the text reaches 30000 characters, so it overshoots by at most
    // one section; indexes count up from 0x2000.
    for (unsigned index = 0x2000; text.size() < 30000; ++index) {
        // One section with two hex indexes fits easily in 256 bytes; snprintf would truncate a
        // longer one rather than overrun.
        char section[256];
        std::snprintf(section, sizeof section,
                      "[%X]\r\nParameterName=Manufacturer value %X\r\nObjectType=0x7\r\nDataType=0x0007\r\n"
                      "AccessType=rw\r\nDefaultValue=0\r\nPDOMapping=1\r\n\r\n",
                      index, index);
        text += section;
    }
    // Appended after the size loop, so each file ends slightly above 30000 bytes.
    text += "[Comments]\r\nLines=2\r\nLine1=Generated for the scan benchmark\r\nLine2=second line\r\n";
    return text;
}

std::filesystem::path MakeFolder(int files)
{
    // The process id and the file count in the name keep concurrent runs and the two sizes in
    // separate folders.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("dorvane_repo_bench_" + std::to_string(::getpid()) + "_" +
                                       std::to_string(files));
    std::filesystem::create_directories(dir);
    for (int i = 0; i < files; ++i) {
        std::ofstream out(dir / ("dev" + std::to_string(i) + ".eds"), std::ios::binary);
        out << GenerateFile(i);
    }
    return dir;
}

void BM_RepositoryScan(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    // The files are written before the timed loop, so only the scan is measured.
    const std::filesystem::path dir = MakeFolder(files);
    size_t listed = 0;
    for (auto _ : state) {
        EdsRepositoryScan scan = ScanEdsRepository(dir.string());
        listed = 0;
        // Summing over the vendors gives the total listed; when every file is read it equals the
        // argument.
        for (const auto& vendor : scan.vendors) listed += vendor.files.size();
        benchmark::DoNotOptimize(scan);
    }
    std::uintmax_t bytes = 0;
    // The bytes are measured on disk after the runs, over every file in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) bytes += entry.file_size();
    state.counters["files"] = static_cast<double>(listed);
    // The divisor comes from Arg below (100 or 1000), so it is never zero.
    state.counters["bytes_per_file"] = static_cast<double>(bytes) / files;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RepositoryScan)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
