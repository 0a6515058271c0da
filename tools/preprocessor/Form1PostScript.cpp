/*
 * Edits PostScript files by their %% comment lines. ScanBoundingBox puts the boxes it reads into a
 * slot of m_Boxes, and ReplaceBoundingBox later writes slots 1 and 2 into a copy, so both slots
 * must be scanned first. ConvertToDosLineEnds rewrites a file in place, while WriteEpsHeader and
 * WriteEpsTrailer build a new file from others. LineReader accepts each kind of line end and the
 * writers put out CR LF. The %%Author line from DataBlockHead is also what ScanBoundingBox takes
 * as the sign of a file that went through here before.
 */
#include "tools/preprocessor/Form1.h"

#include "core/persist/Clock.h"
#include "tools/common/ToolCommon.h"
#include "tools/preprocessor/internal/TextTools.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

using qx::tools::Fixed;

using qx::tools::internal::OutputBase;
using qx::tools::internal::Trim;

namespace {

// Reads lines ending at CR, LF or CR LF.
class LineReader {
public:
    explicit LineReader(const std::string& path) : m_in(path, std::ios::binary) {}
    bool ok() const { return static_cast<bool>(m_in.is_open()); }
    // Blank lines and a last line without an end count as lines; false comes only when nothing is
    // left. "a", CR LF, LF, "b" gives "a", an empty line and "b".
    bool Next(std::string& line)
    {
        line.clear();
        int c;
        bool any = false;
        while ((c = m_in.get()) != EOF) {
            any = true;
            if (c == '\n')
                return true;
            if (c == '\r') {
                if (m_in.peek() == '\n')
                    m_in.get();
                return true;
            }
            line += static_cast<char>(c);
        }
        return any;
    }
    bool failed() const { return m_in.bad(); }

private:
    std::ifstream m_in;
};

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool StartsWithNoCase(const std::string& s, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char a = s[i], b = prefix[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

// Four blank-separated numbers.
bool FourNumbers(const std::string& text, double v[4])
{
    std::string t = Trim(text);
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t'))
            ++pos;
        size_t end = t.find_first_of(" \t", pos);
        std::string word = t.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!qx::tools::ParseNumber(word, v[i]))
            return false;
        pos = end == std::string::npos ? t.size() : end;
    }
    return Trim(t.substr(pos)).empty();
}

// The integer preceded by a blank when not negative and followed by a blank.
std::string BoxInteger(int v)
{
    return (v < 0 ? "" : " ") + std::to_string(v) + " ";
}

const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                               "August", "September", "October", "November", "December"};

}  // namespace

// Opens a data block that the caller has to finish. The announced 6 lines are the four written
// here after %%BeginData plus the two box lines of the caller, who then adds %%EndData; a line
// more or less needs a new count.
std::string Form1::DataBlockHead()
{
    struct tm t {};
    GetCurrentLocalTime(t);
    auto two = [](int v) { return std::string(1, char('0' + v / 10 % 10)) + char('0' + v % 10); };
    return "%%BeginData 6 Lines\r\n"
           "%%Generator: Eposculp.exe Version: " + std::string(kVersion) + ", " + kDate + "\r\n"
           "%%Author: " + std::string(qx::tools::kAuthorText) + "\r\n"
           "%%InputFile: " + m_sInput + "\r\n"
           "%%TimeStamp: " + kMonths[(t.tm_mon % 12 + 12) % 12] + ", " + two(t.tm_mday) + " " +
           std::to_string(t.tm_year + 1900) + " " + two(t.tm_hour) + ":" + two(t.tm_min) + ":" + two(t.tm_sec) + "\r\n";
}

// slot must be 0 to 4. Each way out leaves the slot either filled or reset, so nothing of an
// earlier scan stays in it. For a bitmap no line is read and the slot ends up empty. When a box
// comment occurs more than once the last one counts.
bool Form1::ScanBoundingBox(const std::string& file, int slot)
{
    BoxSlot& s = m_Boxes[slot];
    m_Log.Line("CheckBBox('" + file + "') started....");
    LineReader in(file);
    auto failed = [&] {
        s = BoxSlot{};
        m_Log.Line("CheckBBox('" + file + "') failed on open or read file");
        return false;
    };
    if (!in.ok())
        return failed();
    bool box = false, hi = false, ok = true;
    double b[4] = {0, 0, 0, 0}, h[4] = {0, 0, 0, 0};
    std::string line;
    const std::string author = "%%Author: " + std::string(qx::tools::kAuthorText);
    while (!m_bIsBitmap && ok && in.Next(line)) {
        if (StartsWith(line, "%%BoundingBox:")) {
            if (Trim(line.substr(14)) == "(atend)")  // the real one follows at the end
                continue;
            double v[4];
            if (!FourNumbers(line.substr(14), v))
                return failed();
            for (int i = 0; i < 4; ++i) {
                // Tested before the cast, since converting a double outside the range of int16_t
                // is undefined. The cast cuts fractions off: 611.9 becomes 611.
                if (v[i] < -32768 || v[i] > 32767)
                    return failed();
                b[i] = static_cast<int16_t>(v[i]);
            }
            box = true;
            m_Log.Line("CheckBBox: '%%BoundingBox:' found (" + std::to_string(int(b[0])) + " " + std::to_string(int(b[1])) +
                       " " + std::to_string(int(b[2])) + " " + std::to_string(int(b[3])) + ")");
        } else if (StartsWith(line, "%%HiResBoundingBox:")) {
            if (Trim(line.substr(19)) == "(atend)")
                continue;
            if (!FourNumbers(line.substr(19), h))
                return failed();
            hi = true;
            m_Log.Line("CheckBBox: '%%HiResBoundingBox:' found (" + Fixed(h[0], 4) + " " + Fixed(h[1], 4) + " " +
                       Fixed(h[2], 4) + " " + Fixed(h[3], 4) + ")");
        } else if (StartsWith(line, author.c_str())) {
            m_bPreprocessed = true;
        } else if (line.find("Execution stack:") != std::string::npos) {
            m_Log.Line("CheckBBox: 'PostScript Interpreter Failed");
            // An interpreter's error dump means that the page was not finished, so a box found
            // further up is discarded as well.
            ok = false;
        }
    }
    if (in.failed())
        return failed();
    // A box of four zeros counts as none, and a high-resolution box alone is not enough.
    if (!ok || !box || (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0)) {
        s = BoxSlot{};
    } else {
        s.found = true;
        for (int i = 0; i < 4; ++i) {
            s.box[i] = static_cast<int16_t>(b[i]);
            s.hiRes[i] = hi ? h[i] : b[i];
        }
    }
    m_Log.Line("CheckBBox('" + file + "') exiting....");
    return s.found;
}

// Writes to the output name plus "4" and renames that over the file at the end, so a failure on
// the way leaves the file as it was. m_sOutput must be set before.
void Form1::ConvertToDosLineEnds(const std::string& file)
{
    m_Log.Line("ConvertDos('" + file + "')...");
    const auto started = std::chrono::steady_clock::now();
    const std::string temp = m_sOutput + "4";
    auto error = [&](const std::string& step) {
        m_Log.Line("ConvertDos('" + file + "') error on: " + step + " err:" + std::strerror(errno) + " ... exiting");
    };
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return error("open('" + file + "') for Binay Read");
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return error("open('" + temp + "') for Binay Write");
    }
    // Every CR, LF or CR LF ends a line; each line gets CR LF, the last one too.
    static char buffer[1 << 16];
    std::string block;
    block.reserve(sizeof buffer * 2 + 2);
    long long lines = 0;
    // Both flags outlive a block: a CR at the end of one buffer and the LF at the start of the
    // next are still one line end.
    bool afterCr = false, open = false, ok = true;
    size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        block.clear();
        for (size_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            // The CR before it has already written the CR LF. "a", CR, "b", LF, CR LF, "c" comes
            // out as four lines.
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                block += "\r\n";
                ++lines;
                open = false;
            } else {
                block += c;
                open = true;
            }
        }
        ok = std::fwrite(block.data(), 1, block.size(), out) == block.size();
    }
    if (open) {
        ok = ok && std::fwrite("\r\n", 1, 2, out) == 2;
        ++lines;
    }
    // fread gives 0 at the end and on an error; ferror tells them apart, and it must be asked
    // before fclose.
    const bool readOk = !std::ferror(in);
    std::fclose(in);
    if (!ok || !readOk) {
        std::fclose(out);
        unlink(temp.c_str());
        return error(readOk ? "Get / Put('" + temp + "') " : "Get / Put('" + file + "') ");
    }
    // Buffered bytes are written here, so a full disk may show only now; the file must not be
    // replaced before this has worked.
    if (std::fclose(out) != 0) {
        unlink(temp.c_str());
        return error("Close('" + temp + "')");
    }
    m_Log.Line("ConvertDos ... " + std::to_string(lines) + " lines processed....done (execution time: " +
               LogNumber(Seconds(started)) + " seconds)");
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        unlink(temp.c_str());
        return error("FileCopy('" + temp + "', '" + file + "')");
    }
}

// Copies source to target and puts the data block behind %%EndSetup. The boxes are collected on
// the way, so only those above that line get in; a missing one leaves an empty line, which keeps
// the count of 6. The two names must be different files, as opening target empties it.
void Form1::WriteEpsHeader(const std::string& source, const std::string& target)
{
    const auto started = std::chrono::steady_clock::now();
    LineReader in(source);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!in.ok() || !out) {
        m_Log.Line("OrigBBox: File Error");
        return;
    }
    std::string line, box, hiBox;
    while (in.Next(line)) {
        if (StartsWithNoCase(line, "%%BoundingBox:"))
            box = "%%OriginalBoundingBox:" + line.substr(14);
        else if (StartsWithNoCase(line, "%%HiResBoundingBox:"))
            hiBox = "%%OriginalHiResBoundingBox:" + line.substr(19);
        out << line << "\r\n";
        if (StartsWith(Trim(line), "%%EndSetup")) {
            m_Log.Line("writing..." + box);
            m_Log.Line("writing..." + hiBox);
            out << DataBlockHead() << box << "\r\n" << hiBox << "\r\n%%EndData\r\n";
        }
    }
    m_Log.Line("OrigBBox: OK (execution time: " + LogNumber(Seconds(started)) + " seconds)");
}

void Form1::WriteEpsTrailer(const std::string& prolog, const std::string& body, const std::string& target)
{
    std::vector<std::string> lines;
    {
        LineReader in(body);
        std::string line;
        while (in.Next(line))
            lines.push_back(line);
    }
    // Opened only after the body has been read whole, so target may be the body's own file; it
    // must not be the prolog, which is read later.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << "%!PS-Adobe-3.0 EPSF-3.0\r\n";
    // The header runs to "%%EndSetup"; a body without one has no header to drop, and all of
    // it is drawn.
    size_t setupEnd = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (StartsWith(lines[i], "%%EndSetup")) {
            setupEnd = i;
            break;
        }
    for (size_t i = 0; i < setupEnd; ++i)
        if (StartsWith(lines[i], "%%BoundingBox:") || StartsWith(lines[i], "%%HiResBoundingBox:"))
            out << lines[i] << "\r\n";
    {
        LineReader in(prolog);
        std::string line;
        if (!in.ok())
            m_Log.Line("Prolog " + prolog + " not found");
        while (in.Next(line))
            out << line << "\r\n";
    }
    const size_t from = setupEnd == lines.size() ? 0 : setupEnd + 1;
    for (size_t i = from; i < lines.size(); ++i) {
        if (StartsWith(lines[i], "%%Trailer") || StartsWith(lines[i], "%%PageTrailer"))
            break;
        out << lines[i] << "\r\n";
    }
    // These names are looked up when the file is run, so the prolog or the body has to define
    // annotatepage and the four procedure sets.
    out << "%%PageTrailer\r\ngsave annotatepage grestore showpage\r\n%%Trailer\r\n"
           "Adobe_Illustrator_AI5 /terminate get exec\r\nAdobe_ColorImage_AI6 /terminate get exec\r\n"
           "Adobe_cshow /terminate get exec\r\nAdobe_level2_AI5 /terminate get exec\r\n%%EOF\r\n";
}

// Slot 1 is written as the new box and slot 2 as the original one, both without a look at found,
// so an empty slot gives zeros. As in WriteEpsHeader, target must not be source.
void Form1::ReplaceBoundingBox(const std::string& source, const std::string& target)
{
    const auto started = std::chrono::steady_clock::now();
    m_Log.Line("CopyBBox(\"" + source + "\", \"" + target + "\") started....");
    LineReader in(source);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!in.ok() || !out) {
        m_Log.Line("CopyBBox: File Error");
        return;
    }
    const BoxSlot& n = m_Boxes[1];
    const BoxSlot& o = m_Boxes[2];
    auto ints = [](const BoxSlot& s) {
        // BoxInteger adds its own blanks, so 0 0 612 792 is written with three blanks between the
        // numbers; FourNumbers skips such runs.
        return BoxInteger(s.box[0]) + " " + BoxInteger(s.box[1]) + " " + BoxInteger(s.box[2]) + " " + BoxInteger(s.box[3]);
    };
    auto his = [](const BoxSlot& s) {
        return Fixed(s.hiRes[0], 4) + " " + Fixed(s.hiRes[1], 4) + " " + Fixed(s.hiRes[2], 4) + " " + Fixed(s.hiRes[3], 4);
    };
    bool replaced = false;
    std::string line;
    while (in.Next(line)) {
        if (StartsWith(line, "%%BoundingBox:")) {
            const std::string box = "%%BoundingBox: " + ints(n);
            const std::string hi = "%%HiResBoundingBox: " + his(n);
            m_Log.Line("writing..." + box);
            m_Log.Line("writing..." + hi);
            out << box << "\r\n" << hi << "\r\n";
            replaced = true;
            continue;
        }
        // The old high-resolution line goes because a new one is written with %%BoundingBox;
        // keeping it would leave two.
        if (StartsWith(line, "%%HiResBoundingBox:") || StartsWith(line, "%%Creator:"))
            continue;
        out << line << "\r\n";
        if (StartsWith(Trim(line), "%%EndSetup")) {
            const std::string box = "%%OriginalBoundingBox: " + ints(o);
            const std::string hi = "%%OriginalHiResBoundingBox: " + his(o);
            m_Log.Line("writing..." + box);
            m_Log.Line("writing..." + hi);
            out << DataBlockHead() << box << "\r\n" << hi << "\r\n%%EndData\r\n";
        }
    }
    // Closing writes out the buffer, so the test below also sees an error that comes up only then.
    out.close();
    if (!out)
        m_Log.Line("CopyBBox: File Error");
    else if (replaced)
        m_Log.Line("CopyBBox: OK (BBox replacement) (execution time: " + LogNumber(Seconds(started)) + " seconds)");
    else
        m_Log.Line("CopyBBox: %%BoundingBox not found");
}
