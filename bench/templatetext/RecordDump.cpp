// Prints everything the plain reader makes of template texts: per path record
// its transform (exact bits), offset, parameters, layer, texts, item kind and
// box, the device calls its item draws and those the record itself makes
// (through its recording); per drawing path its layout. A change to how
// records are stored or laid out that must not change the result is checked by
// comparing this program's output before and after it.
//   qx_templatetext_record_dump <file or folder>...   (folders: every file, sorted)
// Without arguments, generated texts are dumped: text blocks of every anchor
// with lines of unequal widths and fields, and barcodes of every width. The
// clock stands still at one time, so that date and time fields print the same.
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Clock.h"
#include "core/persist/STLpIntVector.h"
#include "core/templatetext/CParser.h"
#include "tests/support/CallLogDC.h"
#include "tests/support/TestFonts.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Bits(float value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", std::bit_cast<std::uint32_t>(value));
    return text;
}

// Uids are made new on every read: each is shown by the order it first appears in.
std::string Uid(std::map<std::string, int>& uids, const char* text)
{
    if (text == nullptr)
        return "-";
    if (std::string_view(text).size() < 30)
        return text;
    const auto [at, added] = uids.emplace(text, static_cast<int>(uids.size()));
    return "uid" + std::to_string(at->second);
}

void DumpRecord(std::ostream& out, PPath& path, std::map<std::string, int>& uids)
{
    const CTransMatrix matrix = *path.GetMatrix();
    const CTransMatrix* m = &matrix;
    out << "record m=" << Bits(m->a11) << ',' << Bits(m->a12) << ',' << Bits(m->a21) << ',' << Bits(m->a22) << ','
        << Bits(m->tx) << ',' << Bits(m->ty) << " p=" << path.GetParameter().GetIndex() << '/'
        << path.GetSecondParameter().GetIndex() << " rep=" << path.GetRepeatCount() << " delay=" << path.GetLayerDelay()
        << " seq=" << path.GetLayerSequence() << " layer=" << Uid(uids, path.GetLayerUid())
        << " comp=" << Uid(uids, path.GetComponentName()) << " z=" << path.GetZOffset()
        << " cell=" << path.GetCellIndex() << '/' << path.GetCellCounter()
        << " texts=" << Uid(uids, std::string(path.GetTexts()[0]).c_str()) << '|' << path.GetTexts()[1]
        << " fill=" << (path.GetDrawOptions() != nullptr) << " off=" << Bits(path.GetOffset().x) << ','
        << Bits(path.GetOffset().y) << " proj=" << (m->GetProjection() != nullptr) << " state=" << path.IsChanged()
        << path.IsDrawn() << path.OwnsItem() << '\n';
    PPolygroup* item = path.GetItem();
    if (item == nullptr) {
        out << "  no item\n";
        return;
    }
    out << "  item kind=" << static_cast<int>(item->GetKind()) << " box=" << item->GetWidth() << 'x'
        << item->GetHeight() << " empty=" << item->IsEmpty() << '\n';
    qx::test::CCallLogDC device;
    item->Draw(&device, m, 0.0f, path.GetParameter(), path.GetSecondParameter());
    for (const std::string& line : device.Lines())
        out << "  " << line << '\n';
    // A copy (as marking orders take) draws the same.
    if (const auto copy = item->CopyByKind()) {
        qx::test::CCallLogDC again;
        copy->Draw(&again, m, 0.0f, path.GetParameter(), path.GetSecondParameter());
        if (again.Lines() != device.Lines())
            out << "  COPY DRAWS DIFFERENTLY\n";
    }
    // The record itself draws through its recording (with its offset); drawn
    // again it replays what it recorded.
    qx::test::CCallLogDC first;
    path.Draw(&first, nullptr, false, false);
    // Uids are shown by their order here too.
    const std::string uid(path.GetTexts()[0]);
    const std::string shown = Uid(uids, uid.c_str());
    for (std::string line : first.Lines()) {
        if (!uid.empty())
            for (std::size_t at = line.find(uid); at != std::string::npos; at = line.find(uid, at + shown.size()))
                line.replace(at, uid.size(), shown);
        out << "  rec " << line << '\n';
    }
    qx::test::CCallLogDC replay;
    path.Draw(&replay, nullptr, false, false);
    if (replay.Lines() != first.Lines())
        out << "  REPLAY DIFFERS\n";
}

void DumpDrawingPath(std::ostream& out, const PDrawingPath& d, std::map<std::string, int>& uids)
{
    const CTransMatrix& t = d.GetTransform();
    out << "drawing kind=" << static_cast<int>(d.GetPathKind()) << " records=" << d.GetRecordCount()
        << " t=" << Bits(t.a11) << ',' << Bits(t.a12) << ',' << Bits(t.a21) << ',' << Bits(t.a22) << ','
        << Bits(t.tx) << ',' << Bits(t.ty) << " end=" << Bits(d.GetEndPoint().x) << ',' << Bits(d.GetEndPoint().y)
        << " width=" << Bits(d.GetMeasuredWidth()) << " h=" << Bits(d.GetHeight())
        << " spacing=" << Bits(d.GetSpacing()) << " align=" << d.GetAlignment()
        << " state=" << d.GetMeasuredState();
    if (d.HasHeights()) {
        out << " heights=";
        for (int i = 0; i < d.GetHeightCount(); ++i)
            out << Bits(d.GetHeightAt(i)) << ';';
    }
    out << '\n';
    if (STLpIntVector* records = d.GetPaths())
        for (int i = 0; i < records->Count(); ++i)
            if (PPath* record = records->GetPtrAt<PPath>(i))
                DumpRecord(out, *record, uids);
}

void Dump(std::ostream& out, CPerDatabase& db, const std::string& name, const std::string& text)
{
    out << "== " << name << '\n';
    CParser reader(&db, text.c_str(), static_cast<int>(text.size()));
    try {
        reader.Parse();
    } catch (const CParser::Exception& e) {
        out << "error " << e.code << " line " << e.line << '\n';
    }
    std::map<std::string, int> uids;
    if (auto* paths = reader.GetPathList())
        for (auto& path : *paths)
            DumpRecord(out, *path, uids);
    if (auto* drawing = reader.GetDrawingPathList())
        for (auto& d : *drawing)
            DumpDrawingPath(out, *d, uids);
    float l = 0, r = 0, t = 0, b = 0;
    reader.GetExtent(l, r, t, b);
    out << "extent " << Bits(l) << ',' << Bits(r) << ',' << Bits(t) << ',' << Bits(b) << '\n';
}

std::vector<std::pair<std::string, std::string>> GeneratedTexts()
{
    std::vector<std::pair<std::string, std::string>> texts;
    const char* horizontal[] = {"HL", "HM", "HR", ""};
    const char* vertical[] = {"VT", "VM", "VB", ""};
    for (const char* h : horizontal)
        for (const char* v : vertical) {
            std::string t = "ABS(20,30) HEIGHT(3) BEG_TEXTCOMP(";
            t += std::string(h) + (h[0] && v[0] ? "," : "") + v + ") ";
            t += "\"a\" EOL \"wider line\" EOL Serial(\"0001\",\"9999\",1,1,zero,0,9) \" x\" EOL EOL "
                 "\"w\" Prompt(8,\"Lot\") EOL \"last and widest of all\" END_TEXTCOMP\n";
            t += "ABS(5,60) BEG_TEXTCOMP(" + std::string(h) + ") \"one\" END_TEXTCOMP\n";
            t += "ABS(50,60) SPACING(2) BEG_TEXTCOMP(" + std::string(h) + (h[0] && v[0] ? "," : "") + v +
                 ") HEIGHT(2) \"x\" EOL HEIGHT(5) \"yy\" EOL HEIGHT(1) \"zzz zzz\" END_TEXTCOMP\n";
            texts.push_back({std::string("block ") + h + v, t});
        }
    // Larger anchored blocks: widths rising, falling and mixed, heights,
    // spacing, fields, a fixed-width line, empty texts, text after the block.
    const char* anchors[] = {"HR,VT", "HR,VM", "HR,VB", "HM,VT", "HM,VM", "HM,VB", "HR", "HM"};
    const char* words[] = {"a", "bb", "ccc dd", "e", "ffffffff ff", "gg", "", "hhh hhh hhh"};
    for (const char* anchor : anchors)
        for (int order = 0; order < 3; ++order) {
            std::string t = "ABS(30,40) HEIGHT(3) SPACING(0.5) BEG_TEXTCOMP(" + std::string(anchor) + ")";
            for (int i = 0; i < 40; ++i) {
                const int k = order == 0 ? i : order == 1 ? 39 - i : (i * 17) % 40;
                std::string word(static_cast<std::size_t>(1 + k % 23), static_cast<char>('a' + k % 26));
                if (i > 0)
                    t += " EOL";
                if (i % 9 == 4)
                    t += " HEIGHT(" + std::to_string(2 + i % 3) + ")";
                if (i % 13 == 7)
                    t += " FIXED_WIDTH";
                t += " \"" + word + "\" \"" + words[i % 8] + "\"";
                if (i % 11 == 5)
                    t += " Serial(\"0001\",\"9999\",1,1,zero,0,9)";
                if (i % 7 == 3)
                    t += " Prompt(6,\"P" + std::to_string(i) + "\")";
            }
            t += " END_TEXTCOMP \"after\" EOL \"more\"\n";
            texts.push_back({std::string("large block ") + anchor + " " + std::to_string(order), t});
        }
    const char* widths[] = {"0.1", "0.13", "0.25", "0.3", "0.33", "0.37", "0.5", "0.77", "1"};
    for (const char* w : widths) {
        std::string t;
        t += "ABS(10,40) BC(EAN13," + std::string(w) + ",20,10,OFF,DOWN,ON,1.5) \"590123412345\"\n";
        t += "ABS(10,60) BC(BC39," + std::string(w) + ",10,10,OFF,DOWN,OFF,1.5,2.5) \"A17\" Serial(\"1\",\"9\",1,1,zero,0,9)\n";
        t += "ABS(10,80) BC(BC128," + std::string(w) + ",10,10,ON,DOWN,OFF,1.5,2,1) \"AB12\"\n";
        t += "ABS(10,90) BC(BC25I," + std::string(w) + ",10,10,ON,DOWN,OFF,1.5,2.7) \"1234\"\n";
        t += "ABS(10,95) BC(RSS14S," + std::string(w) + ",10,10,ON,NONE,OFF,1.5,0.5,off) \"1234567890123\"\n";
        texts.push_back({std::string("barcodes ") + w, t});
    }
    return texts;
}

}  // namespace

int main(int argc, char** argv)
{
    // Date and time fields show the clock: held still, two runs print the same.
    qx::ScopedFixedClock clock(1781000000);
    CPerDatabase db;
    qx::test::AddSlashFont(db);
    qx::test::AddTestLogo(db);
    std::ostream& out = std::cout;
    std::freopen("/dev/null", "w", stderr);
    if (argc < 2) {
        for (const auto& [name, text] : GeneratedTexts())
            Dump(out, db, name, text);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(argv[i])) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(argv[i]);
        }
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            Dump(out, db, file.filename().string(), text.str());
        }
    }
    return 0;
}
