// EDS import of whole devices: the largest third-party files and generated
// files of growing size up to the 1,000,000-byte limit. The profile cache is
// dropped before every import, so each run parses its file as a first import
// does; the time per byte should stay flat as the files grow.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CanDevice.h"
#include "CanException.h"
#include "LogView.h"
#include "ProfileFile.h"

namespace {

// Every file under the corpus's eds folder with its size, largest first.
std::vector<std::pair<std::uintmax_t, std::filesystem::path>> CorpusFiles()
{
    const std::filesystem::path root = std::filesystem::path(DORVANE_CORPUS_DIR) / "eds";
    std::vector<std::pair<std::uintmax_t, std::filesystem::path>> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) return {};
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) files.emplace_back(it->file_size(ec), it->path());
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return files;
}

std::vector<std::filesystem::path> LargestCorpusFiles(size_t count)
{
    const auto files = CorpusFiles();
    std::vector<std::filesystem::path> out;
    for (size_t i = 0; i < files.size() && i < count; ++i) out.push_back(files[i].second);
    return out;
}

// A valid EDS of at most maxBytes bytes: the required sections, then
// manufacturer objects until the size is reached: records with eight
// sub-indexes and, every fourth, a plain variable.
std::string GenerateEds(size_t maxBytes)
{
    const std::string head =
        "[FileInfo]\r\nFileName=generated.eds\r\nEDSVersion=4.0\r\n\r\n"
        "[DeviceInfo]\r\nVendorName=Bench\r\nProductName=Generated device\r\n\r\n"
        "[MandatoryObjects]\r\nSupportedObjects=1\r\n1=0x1000\r\n\r\n"
        "[1000]\r\nParameterName=Device type\r\nObjectType=0x7\r\nDataType=0x0007\r\nAccessType=ro\r\n"
        "DefaultValue=0x00000191\r\nPDOMapping=0\r\n\r\n"
        "[OptionalObjects]\r\nSupportedObjects=0\r\n\r\n";
    auto var = [](const std::string& section, const std::string& name) {
        return "[" + section + "]\r\nParameterName=" + name +
               "\r\nObjectType=0x7\r\nDataType=0x0007\r\nAccessType=rw\r\nDefaultValue=0x00000000\r\n"
               "PDOMapping=1\r\nLowLimit=0x00000000\r\nHighLimit=0x7FFFFFFF\r\n\r\n";
    };
    std::string list;
    std::string objects;
    unsigned count = 0;
    for (unsigned index = 0x2000; index < 0x6000; ++index) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", index);
        std::string object;
        if (index % 4 != 3) {
            object = std::string("[") + hex + "]\r\nParameterName=Record " + hex +
                     "\r\nObjectType=0x9\r\nSubNumber=9\r\n\r\n[" + hex +
                     "sub0]\r\nParameterName=Highest sub-index supported\r\nObjectType=0x7\r\nDataType=0x0005\r\n"
                     "AccessType=ro\r\nDefaultValue=8\r\nPDOMapping=0\r\n\r\n";
            for (int sub = 1; sub <= 8; ++sub) {
                object += var(std::string(hex) + "sub" + std::to_string(sub), "Value " + std::to_string(sub));
            }
        } else {
            object = var(hex, std::string("Value ") + hex);
        }
        const std::string entry = std::to_string(count + 1) + "=0x" + hex + "\r\n";
        const size_t total = head.size() + 60 + list.size() + entry.size() + objects.size() + object.size();
        if (total > maxBytes) break;
        list += entry;
        objects += object;
        ++count;
    }
    return head + "[ManufacturerObjects]\r\nSupportedObjects=" + std::to_string(count) + "\r\n" + list + "\r\n" +
           objects;
}

std::string WriteTemp(const std::string& text, const std::string& name)
{
    const auto folder = std::filesystem::temp_directory_path() / ("dorvane-eds-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

void ImportFile(benchmark::State& state, const std::string& path)
{
    const auto bytes = std::filesystem::file_size(path);
    size_t entries = 0;
    for (auto _ : state) {
        ProfileFile::ClearCache();
        CCanDevice device(TRUE);
        try {
            device.ReloadEds(path);
        } catch (const CCanException& e) {
            state.SkipWithError(("import failed with code " + std::to_string(e.GetCode())).c_str());
            break;
        }
        entries = device.size();
        benchmark::DoNotOptimize(entries);
        GetLogView().Flush();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["entries"] = static_cast<double>(entries);
}

void BM_ImportGenerated(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    static std::map<size_t, std::string> paths;
    if (!paths.count(size)) paths[size] = WriteTemp(GenerateEds(size), "generated-" + std::to_string(size) + ".eds");
    ImportFile(state, paths[size]);
}
BENCHMARK(BM_ImportGenerated)->Arg(125000)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ImportLargestCorpusFile(benchmark::State& state)
{
    const auto files = LargestCorpusFiles(3);
    const size_t i = static_cast<size_t>(state.range(0));
    if (i >= files.size()) {
        state.SkipWithError("corpus not present");
        for (auto _ : state) {
        }
        return;
    }
    state.SetLabel(files[i].filename().string());
    ImportFile(state, files[i].string());
}
BENCHMARK(BM_ImportLargestCorpusFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Every corpus file imported into a fresh device, one after the other in one
// process, as a user opening a folder of vendor files would: rejected files
// count with their bytes, as their import reads them up to the rejection.
void BM_ImportWholeCorpus(benchmark::State& state)
{
    const auto files = CorpusFiles();
    if (files.empty()) {
        state.SkipWithError("corpus not present");
        for (auto _ : state) {
        }
        return;
    }
    std::uintmax_t bytes = 0;
    for (const auto& [size, path] : files) bytes += size;
    size_t loaded = 0;
    for (auto _ : state) {
        ProfileFile::ClearCache();
        loaded = 0;
        for (const auto& [size, path] : files) {
            CCanDevice device(TRUE);
            try {
                device.ReloadEds(path.string());
                ++loaded;
            } catch (const CCanException&) {
            }
            benchmark::DoNotOptimize(device.size());
        }
        GetLogView().Flush();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetLabel(std::to_string(files.size()) + " files");
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["loaded"] = static_cast<double>(loaded);
}
BENCHMARK(BM_ImportWholeCorpus)->Unit(benchmark::kMillisecond);

}  // namespace
