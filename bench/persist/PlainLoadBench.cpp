// Loading a plain database file beside fread of the same file into a new block:
// text-only records (templates) and mixed ones (templates with bitmap-like binary
// records). The two take turns, each timed by the thread's CPU clock (a wait for a
// core on a loaded machine counts for neither); the counters are the medians of the
// turns and their ratio.
#include "core/persist/CDBFile.h"
#include "core/persist/COStream.h"
#include "core/persist/CTextString.h"
#include "core/persist/Database.h"
#include "core/persist/GzFile.h"
#include "core/persist/IOInterfaces.h"
#include "bench/support/ThreadClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string RecordTemplateText(int i, std::mt19937& random)
{
    std::string text;
    text.reserve(4200);
    int line = 0;
    while (text.size() < 4000) {
        text += "TEXT " + std::to_string(random() % 100000) + "," + std::to_string(random() % 100000) + ",\"Job " +
                std::to_string(i) + " line " + std::to_string(line++) + "\",FONT=STAND-1L,H=" +
                std::to_string(2000 + random() % 3000) + "\r\n";
        if (line % 7 == 0)
            text += "BARCODE 128," + std::to_string(random() % 90000) + ",\"" + std::to_string(random()) + "\"\r\n";
    }
    return text;
}

std::string BinaryRecord(std::mt19937& random, std::size_t size)
{
    // Bitmap-like: runs of equal bytes with noise.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t run = 1 + random() % 64;
        const char value = static_cast<char>(random() % 4 == 0 ? random() : (random() % 2 ? 0xff : 0));
        for (std::size_t k = 0; k < run && i < bytes.size(); ++k)
            bytes[i++] = value;
    }
    return bytes;
}

// A plain database file of `templates` text records and `binaries` 256 KiB records.
class DatabaseFile {
public:
    DatabaseFile(int templates, int binaries)
    {
        std::mt19937 random(20240612);
        Database db;
        for (int i = 0; i < templates; ++i) {
            auto* text = new CTextString(&db);
            text->SetText(RecordTemplateText(i, random));
            db.InsertEntry(text, "Template", ("Job " + std::to_string(i)).c_str(), false);
        }
        for (int i = 0; i < binaries; ++i) {
            auto* bytes = new CTextString(&db);
            bytes->SetText(BinaryRecord(random, 256 * 1024));
            db.InsertEntry(bytes, "Logo", ("Bitmap " + std::to_string(i)).c_str(), false);
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "qxbench-load-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_folder = pattern;
        m_path = (m_folder / "plain.ydb").string();
        const bool ok = qx::WriteFileAtomically(m_path, false, [&](POutInterface& device) {
            COStream os(device);
            return db.Store(os, true);
        });
        if (!ok)
            throw std::runtime_error("write failed");
        m_size = std::filesystem::file_size(m_path);
    }
    ~DatabaseFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    const std::string& Path() const { return m_path; }
    std::size_t Size() const { return m_size; }

private:
    std::filesystem::path m_folder;
    std::string m_path;
    std::size_t m_size = 0;
};

double Median(std::vector<double>& v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void LoadBesideFread(benchmark::State& state, const DatabaseFile& file)
{
    std::vector<double> ours, theirs;
    using Clock = qx::bench::ThreadClock;
    for (auto _ : state) {
        // The database goes after the turn: only the load is timed.
        auto db = std::make_unique<Database>();
        const auto t0 = Clock::now();
        std::string error;
        if (!CDBFile::ReadDatabase(*db, file.Path(), &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto t1 = Clock::now();
        {
            // fread into a block of its own, as a reader of the file needs one.
            std::unique_ptr<char[]> buffer(new char[file.Size()]);
            std::FILE* f = std::fopen(file.Path().c_str(), "rb");
            const std::size_t n = f ? std::fread(buffer.get(), 1, file.Size(), f) : 0;
            if (f)
                std::fclose(f);
            benchmark::DoNotOptimize(buffer.get());
            benchmark::DoNotOptimize(n);
        }
        const auto t2 = Clock::now();
        db.reset();
        ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        theirs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double a = Median(ours), b = Median(theirs);
    state.counters["ours_ms"] = a;
    state.counters["fread_ms"] = b;
    state.counters["ratio"] = b > 0 ? a / b : 0;
    state.counters["file_MB"] = static_cast<double>(file.Size()) / 1e6;
}

void BM_LoadTextOnlyBesideFread(benchmark::State& state)
{
    static const DatabaseFile file(6000, 0);
    LoadBesideFread(state, file);
}
BENCHMARK(BM_LoadTextOnlyBesideFread)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_LoadMixedBesideFread(benchmark::State& state)
{
    static const DatabaseFile file(3000, 48);
    LoadBesideFread(state, file);
}
BENCHMARK(BM_LoadMixedBesideFread)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
