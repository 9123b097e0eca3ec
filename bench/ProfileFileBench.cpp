// Profile-file reading: parsing whole EDS files and looking keys up in them.
// An EDS import reads a file key by key, so parsing must be linear in the file
// size and each lookup constant time on average, whatever the number of keys.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ProfileFile.h"

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The largest file under the corpus's eds folder, or an empty path.
std::filesystem::path LargestCorpusFile()
{
    const std::filesystem::path root = std::filesystem::path(DORVANE_CORPUS_DIR) / "eds";
    std::error_code ec;
    std::filesystem::path best;
    std::uintmax_t bestSize = 0;
    if (!std::filesystem::is_directory(root, ec)) return best;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const auto size = it->file_size(ec);
        if (!ec && size > bestSize) {
            bestSize = size;
            best = it->path();
        }
    }
    return best;
}

// EDS-like text: object sections with the usual keys, sub-index sections for
// every other object, until the text has the given number of keys or bytes.
struct Generated {
    std::string text;
    std::vector<std::pair<std::string, std::string>> keys;  // section, key
};

Generated GenerateEds(size_t maxKeys, size_t maxBytes)
{
    static const char* const names[] = {"ParameterName", "ObjectType", "DataType",  "AccessType",
                                        "DefaultValue",  "PDOMapping", "LowLimit", "HighLimit"};
    static const char* const values[] = {"\"Manufacturer specific object\"", "0x7", "0x0007", "rw",
                                         "0x00000000", "0", "0x00000001", "0x7FFFFFFF"};
    Generated g;
    g.text = "[FileInfo]\r\nFileName=generated.eds\r\n[DeviceInfo]\r\nVendorName=Bench\r\n";
    char section[32];
    for (unsigned n = 0; g.keys.size() < maxKeys && g.text.size() < maxBytes; ++n) {
        const unsigned index = 0x2000 + n / 4;
        if (n % 4 == 0) {
            std::snprintf(section, sizeof section, "%04X", index);
        } else {
            std::snprintf(section, sizeof section, "%04Xsub%X", index, n % 4 - 1);
        }
        g.text += "[";
        g.text += section;
        g.text += "]\r\n";
        for (size_t k = 0; k < 8 && g.keys.size() < maxKeys; ++k) {
            g.text += names[k];
            g.text += "=";
            g.text += values[k];
            g.text += "\r\n";
            g.keys.emplace_back(section, names[k]);
        }
        g.text += "\r\n";
    }
    if (g.text.size() > maxBytes) g.text.resize(maxBytes);
    return g;
}

void BM_ParseLargestCorpusFile(benchmark::State& state)
{
    const auto path = LargestCorpusFile();
    if (path.empty()) {
        state.SkipWithError("corpus not present");
        return;
    }
    const std::string text = ReadText(path);
    state.SetLabel(path.filename().string() + ", " + std::to_string(text.size()) + " bytes");
    for (auto _ : state) {
        auto file = ProfileFile::FromText(text);
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLargestCorpusFile)->Unit(benchmark::kMillisecond);

void BM_ParseGenerated(benchmark::State& state)
{
    const Generated g = GenerateEds(SIZE_MAX, static_cast<size_t>(state.range(0)));
    state.SetLabel(std::to_string(g.text.size()) + " bytes, " + std::to_string(g.keys.size()) + " keys");
    for (auto _ : state) {
        auto file = ProfileFile::FromText(g.text);
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g.text.size()));
}
BENCHMARK(BM_ParseGenerated)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Lookups of keys picked at random (upper-cased, as the readers ask) in files
// of growing key counts: the time per lookup should not grow with the file.
void BM_Lookup(benchmark::State& state)
{
    const Generated g = GenerateEds(static_cast<size_t>(state.range(0)), SIZE_MAX);
    const auto file = ProfileFile::FromText(g.text);
    std::mt19937 rng(7);
    std::vector<std::pair<std::string, std::string>> queries;
    for (int i = 0; i < 4096; ++i) {
        auto q = g.keys[rng() % g.keys.size()];
        for (auto& c : q.first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (auto& c : q.second) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        queries.push_back(std::move(q));
    }
    state.SetLabel(std::to_string(g.keys.size()) + " keys");
    size_t i = 0;
    for (auto _ : state) {
        const auto& q = queries[i++ & 4095];
        benchmark::DoNotOptimize(file->Find(q.first, q.second));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Lookup)->Arg(1000)->Arg(10000)->Arg(100000);

// The call the readers make: file status check, cache hit, lookup, copy.
void BM_GetPrivateProfileStringCached(benchmark::State& state)
{
    const Generated g = GenerateEds(static_cast<size_t>(state.range(0)), SIZE_MAX);
    const auto path = std::filesystem::temp_directory_path() / "dorvane_profile_bench.eds";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << g.text;
    }
    const std::string pathText = path.string();
    std::mt19937 rng(7);
    state.SetLabel(std::to_string(g.keys.size()) + " keys");
    for (auto _ : state) {
        const auto& q = g.keys[rng() % g.keys.size()];
        benchmark::DoNotOptimize(GetPrivateProfileString(q.first, q.second, "___", 256, pathText));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    std::filesystem::remove(path);
    ProfileFile::ClearCache();
}
BENCHMARK(BM_GetPrivateProfileStringCached)->Arg(10000)->Arg(100000);

}  // namespace
