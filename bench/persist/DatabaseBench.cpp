// Store and restore of a synthetic database of about 70 MB (thousands of
// templates as text records, large binary records), in memory, as a plain file
// and as a gzip file, beside raw zlib deflate/inflate of the same bytes.
#include "core/persist/CDBFile.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CTextString.h"
#include "core/persist/Database.h"
#include "core/persist/IOInterfaces.h"
#include "core/persist/GzFile.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <zlib.h>

namespace {

// Measures storing and restoring one shared synthetic database through memory, plain files and
// gzip files, with bare zlib calls as the yardstick. The fixture holds the database, its stored
// stream, a gzip copy of that stream and a temporary folder; the benchmarks reach it through
// Data(), which builds it on first use. Write benchmarks start from the database, read benchmarks
// from the stream or its gzip copy. Report() then gives them all the same byte count per pass, so
// their rates can be compared directly.
constexpr int kTemplates = 6000;        // about 4 KiB of template text each
constexpr int kBinaryRecords = 48;      // 1 MiB each
constexpr std::size_t kBinarySize = 1 << 20;

// Appends whole lines until the text reaches 4000 bytes, so the result ends on a complete line and
// runs slightly over.
std::string TemplateText(int i, std::mt19937& random)
{
    std::string text;
    // The last pass starts below 4000 bytes and adds fewer than 100, so 4200 is enough to avoid
    // growing the string.
    text.reserve(4200);
    int line = 0;
    while (text.size() < 4000) {
        text += "TEXT " + std::to_string(random() % 100000) + "," + std::to_string(random() % 100000) +
                ",\"Job " + std::to_string(i) + " line " + std::to_string(line++) + "\",FONT=STAND-1L,H=" +
                std::to_string(2000 + random() % 3000) + "\r\n";
        // The counter has already moved on here, so a barcode line follows the text lines numbered
        // 6, 13, 20 and so on.
        if (line % 7 == 0)
            text += "BARCODE 128," + std::to_string(random() % 90000) + ",\"" + std::to_string(random()) + "\"\r\n";
    }
    return text;
}

std::string BinaryRecord(std::mt19937& random)
{
    // Bitmap-like: runs of equal bytes with noise, as 1-bit images and glyph tables look.
    std::string bytes(kBinarySize, '\0');
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Run lengths go from 1 to 64 bytes.
        const std::size_t run = 1 + random() % 64;
        // One run in four takes a random byte; the others are split evenly between 0xff and 0,
        // which leaves data that compresses well but not trivially.
        const char value = static_cast<char>(random() % 4 == 0 ? random() : (random() % 2 ? 0xff : 0));
        // The second condition cuts the last run short, so the record keeps exactly its given
        // size.
        for (std::size_t k = 0; k < run && i < bytes.size(); ++k)
            bytes[i++] = value;
    }
    return bytes;
}

struct Fixture {
    Database db;
    std::string stream;
    std::string gzip;
    std::filesystem::path folder;

    Fixture()
    {
        // The fixed seed repeats the same random sequence in every run, which keeps timings
        // comparable between runs. The one generator is passed on through all records, so changing
        // the number of templates also changes the binary data.
        std::mt19937 random(20240612);
        for (int i = 0; i < kTemplates; ++i) {
            auto* text = new CTextString(&db);
            text->SetText(TemplateText(i, random));
            db.InsertEntry(text, "Template", ("Job " + std::to_string(i)).c_str(), false);
        }
        for (int i = 0; i < kBinaryRecords; ++i) {
            auto* bytes = new CTextString(&db);
            bytes->SetText(BinaryRecord(random));
            db.InsertEntry(bytes, "Logo", ("Bitmap " + std::to_string(i)).c_str(), false);
        }
        COStream os;
        if (!db.Store(os, true))
            throw std::runtime_error("store failed");
        // The stream is kept as input for the restore and read benchmarks and as the size that
        // Report() uses.
        stream = os.GetString();
        gzip = Deflate(stream);

        // mkdtemp replaces the X characters in place, so it needs a writable string, and the
        // changed string is the folder's real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        folder = pattern;
    }
    ~Fixture()
    {
        // The error code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Compresses in a single call: the output is sized by deflateBound for the whole input, so
    // Z_FINISH can complete without a loop, and is then cut down to the bytes produced.
    static std::string Deflate(const std::string& in)
    {
        z_stream z{};
        // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer in
        // place of its own.
        deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        std::string out(deflateBound(&z, in.size()), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    }

    // Needs the unpacked size from the caller, because the output buffer is not grown; the
    // benchmark passes the length of the original stream.
    static std::string Inflate(const std::string& in, std::size_t size)
    {
        z_stream z{};
        // The window bits must ask for the gzip wrapper here too, to match Deflate().
        inflateInit2(&z, 15 + 16);
        std::string out(size, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        inflate(&z, Z_FINISH);
        out.resize(z.total_out);
        inflateEnd(&z);
        return out;
    }
};

// A local static is built once, by whichever benchmark asks first, so running only some of the
// benchmarks works as well. It is destroyed at program exit, which removes the folder.
Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

// Counts the uncompressed stream size for each pass, even where a gzip file is read or written, so
// a rate means database bytes per second and not file bytes.
void Report(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Data().stream.size()));
    state.counters["stream_MB"] = static_cast<double>(Data().stream.size()) / 1e6;
}

void BM_StoreToMemory(benchmark::State& state)
{
    for (auto _ : state) {
        COStream os;
        Data().db.Store(os, true);
        benchmark::DoNotOptimize(os.GetCount());
    }
    Report(state);
}

void BM_RestoreFromMemory(benchmark::State& state)
{
    for (auto _ : state) {
        // A new database for each pass means nothing is left from the one before; its destruction
        // falls inside the timed loop as well.
        Database db;
        CIStream is(Data().stream);
        if (!db.Restore(is, true, true))
            state.SkipWithError("restore failed");
    }
    Report(state);
}

void BM_WritePlainFile(benchmark::State& state)
{
    const std::string path = (Data().folder / "plain.ydb").string();
    for (auto _ : state) {
        // The stream writes straight to the device it is handed, without first collecting the
        // database in a string. The result of Store becomes the result of the whole write.
        const bool ok = qx::WriteFileAtomically(path, false, [](POutInterface& device) {
            COStream os(device);
            return Data().db.Store(os, false);
        });
        if (!ok)
            state.SkipWithError("write failed");
    }
    Report(state);
}

void BM_WriteGzipFile(benchmark::State& state)
{
    const std::string path = (Data().folder / "packed.gz").string();
    for (auto _ : state)
        if (!CDBFile::WriteDatabase(Data().db, path, true))
            state.SkipWithError("write failed");
    Report(state);
}

// Shared by the plain and the gzip case. Nothing is unpacked here, so for a gzip file ReadFile has
// to deliver the plain stream that Restore expects.
void ReadAndRestore(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        std::string bytes;
        Database db;
        if (!CDBFile::ReadFile(path.c_str(), bytes))
            state.SkipWithError("read failed");
        CIStream is(bytes);
        if (!db.Restore(is, true, true))
            state.SkipWithError("restore failed");
    }
    Report(state);
}

void BM_ReadPlainFile(benchmark::State& state)
{
    const std::string path = (Data().folder / "read-plain.ydb").string();
    // Written before the loop, so only reading is timed. The file name differs from that of the
    // write benchmark, which keeps the two independent.
    qx::WriteBytesAtomically(path, false, Data().stream);
    ReadAndRestore(state, path);
}

void BM_ReadGzipFile(benchmark::State& state)
{
    const std::string path = (Data().folder / "read-packed.gz").string();
    // These bytes come from the fixture's own Deflate() and not from CDBFile::WriteDatabase.
    qx::WriteBytesAtomically(path, false, Data().gzip);
    ReadAndRestore(state, path);
}

void BM_ZlibDeflate(benchmark::State& state)
{
    // Each pass also pays for allocating and zero-filling the output string.
    for (auto _ : state)
        benchmark::DoNotOptimize(Fixture::Deflate(Data().stream).size());
    Report(state);
}

void BM_ZlibInflate(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Fixture::Inflate(Data().gzip, Data().stream.size()).size());
    Report(state);
}

}  // namespace

BENCHMARK(BM_StoreToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlainFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlainFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteGzipFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGzipFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
