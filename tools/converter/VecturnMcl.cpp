/*
 * Reads a file of five-byte plot records into memory and writes its lines as Illustrator paths or
 * SVG polylines, with a copy of the SVG in the log. ConvertMcl goes over the records twice: first
 * for the extents and counters, which the page boxes and shifted coordinates need before a path
 * can be written, then for the paths. Both passes must move the current point in the same way, or
 * points would fall outside the box. Svg sends one text to the log and, when asked, to the output.
 * The statistics come last, just before the files are closed.
 */
#include "tools/converter/Vecturn.h"

#include "tools/common/ToolCommon.h"

#include <cerrno>
#include <new>
#include <string>

using qx::tools::EscapeXml;
using qx::tools::Fixed;

namespace {

// 72 points per inch divided by 25600 units per inch.
constexpr double kPointsPerUnit = 0.0028125;
constexpr double kMmPerUnit = 0.001;
constexpr double kUnitsPerInch = 25600.0;

// Record opcodes.
enum Opcode : int { MOVE_ABS = 1, MOVE_REL = 2, LINE_ABS = 3, LINE_REL = 4, PEN_SELECT = 5, EOMCL = 76 };

// One opcode byte followed by two signed 16-bit numbers, low byte first. For moves and lines they
// are x and y, as a position or as a distance from the current point.
struct Record {
    int op;
    int a;
    int b;
};

// The record at offset i; bytes past the data read as 0 (a short tail is never read beyond).
Record RecordAt(const std::vector<unsigned char>& d, size_t i)
{
    unsigned char r[5] = {0, 0, 0, 0, 0};
    for (size_t k = 0; k < 5 && i + k < d.size(); ++k)
        r[k] = d[i + k];
    // The cast through 16 bits restores the sign: the bytes 9C FF make 0xFF9C, which is -100.
    auto s16 = [](unsigned char lo, unsigned char hi) {
        return static_cast<int>(static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8))));
    };
    return {r[0], s16(r[1], r[2]), s16(r[3], r[4])};
}

// 32-bit current point: sums wrap as the machine's integers do, without undefined overflow.
int32_t Add(int32_t a, int b)
{
    // Relative records can add up without limit over a long file, while signed overflow would be
    // undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// printf's "%#2x" for an int.
std::string AltHex(int v)
{
    unsigned u = static_cast<unsigned>(v);
    if (u == 0)
        return " 0";
    static const char digits[] = "0123456789abcdef";
    std::string h;
    // Digits come out lowest first and are put in front: 76 gives "c", then "4c". A negative value
    // shows its 32-bit pattern, so -1 is "0xffffffff".
    for (; u; u >>= 4)
        h.insert(h.begin(), digits[u & 15]);
    return "0x" + h;
}

// printf's "%#4.f": no decimals, the point kept, at least four characters.
std::string WholeWithPoint(double v)
{
    // 5 gives "5." and is padded to "  5."; -12 gives "-12.", which already has four characters.
    std::string t = Fixed(v, 0) + ".";
    if (t.size() < 4)
        t.insert(0, 4 - t.size(), ' ');
    return t;
}

std::string Int(double v)
{
    // The cast cuts towards zero: 14.9 gives 14 and -0.5 gives 0.
    return std::to_string(static_cast<long long>(v));
}

}  // namespace

int Vecturn::ReadMcl(std::vector<unsigned char>& data)
{
    // Grows as the data arrives, up to the buffer size; a read that fills it is too much.
    size_t got = 0;
    // Starts with 65536 bytes and doubles when full, so a small file does not cost the whole
    // limit. A read of 0 bytes means the end or an error, which ferror tells apart below. A file
    // of exactly kBufferSize bytes is refused as well, since the loop stops there without knowing
    // whether more follows.
    while (got < kBufferSize) {
        try {
            if (data.size() == got)
                data.resize(std::min(kBufferSize, std::max<size_t>(got * 2, 1 << 16)));
        } catch (const std::bad_alloc&) {
            return Fail(kNoBuffer, "Unable to allocate file buffer " + std::to_string(kBufferSize) + " bytes.");
        }
        size_t n = std::fread(data.data() + got, 1, data.size() - got, m_pIn);
        got += n;
        if (n == 0)
            break;
    }
    if (std::ferror(m_pIn))
        return Fail(kReadFailed, "Read input file " + m_sInput + " failed.", errno);
    if (got >= kBufferSize)
        return Fail(kInputTooLarge,
                    "Input file exceeds size limit of " + std::to_string(kBufferSize) + " bytes.");
    // Cuts off the unused room, because both passes take data.size() as the end of the records.
    data.resize(got);
    return kOk;
}

// With toOutput set m_pOut must be open, which ConvertMcl sees to before its first call. The log
// may be missing.
void Vecturn::Svg(const std::string& text, bool toOutput)
{
    if (m_pSvgLog)
        std::fwrite(text.data(), 1, text.size(), m_pSvgLog);
    if (toOutput)
        std::fwrite(text.data(), 1, text.size(), m_pOut);
}

int Vecturn::ConvertMcl()
{
    // Replaces the factors and offsets given on the command line.
    m_dScaleX = m_dScaleY = 1.0;
    m_dOffsetX = m_dOffsetY = 0.0;
    // The box starts inside out, with its minimum above its maximum, so the first point of a line
    // replaces both values.
    m_nMinX = m_nMinY = 32000000;
    m_nMaxX = m_nMaxY = -32000000;
    m_nMoveAbs = m_nMoveRel = m_nLineAbs = m_nLineRel = 0;

    // The input is opened first, so that a wrong input name does not empty an existing output
    // file.
    m_pIn = m_sInput == "-" ? m_pStdIn : std::fopen(m_sInput.c_str(), "rb");
    if (!m_pIn)
        return Fail(kOpenInputFailed, "Open input file " + m_sInput + " failed.", errno);
    m_pOut = m_sOutput.empty() ? m_pStdOut : std::fopen(m_sOutput.c_str(), "wb");
    if (!m_pOut)
        return Fail(kOpenOutputFailed, "Open output file " + m_sOutput + " failed.", errno);
    std::vector<unsigned char> data;
    int rc = ReadMcl(data);
    if (rc != kOk)
        return rc;

    // First pass: extents and counters.
    bool unknown = false;
    m_nCurX = m_nCurY = 0;
    // Widens the box to take in the current point.
    auto extend = [this] {
        m_nMinX = std::min<int64_t>(m_nMinX, m_nCurX);
        m_nMaxX = std::max<int64_t>(m_nMaxX, m_nCurX);
        m_nMinY = std::min<int64_t>(m_nMinY, m_nCurY);
        m_nMaxY = std::max<int64_t>(m_nMaxY, m_nCurY);
    };
    // Indexed by opcode from 1 to 5. EOMCL is 76, far past the end, and so is named apart below.
    static const char* const kNames[] = {"", "MOVE_ABS", "MOVE_REL", "LINE_ABS", "LINE_REL", "PEN_SELECT"};
    for (size_t i = 0; i < data.size(); i += 5) {
        const Record r = RecordAt(data, i);
        switch (r.op) {
        case MOVE_ABS: m_nCurX = r.a; m_nCurY = r.b; ++m_nMoveAbs; break;
        case MOVE_REL: m_nCurX = Add(m_nCurX, r.a); m_nCurY = Add(m_nCurY, r.b); ++m_nMoveRel; break;
        // Extending before and after the step takes in both ends of a line, while a move alone
        // does not widen the box. A move to 100,200 and a relative line of 50,-20 give x from 100
        // to 150 and y from 180 to 200.
        case LINE_ABS: extend(); m_nCurX = r.a; m_nCurY = r.b; extend(); ++m_nLineAbs; break;
        case LINE_REL: extend(); m_nCurX = Add(m_nCurX, r.a); m_nCurY = Add(m_nCurY, r.b); extend(); ++m_nLineRel; break;
        case PEN_SELECT: case EOMCL: break;
        default:
            // The scan goes on, so a verbose run lists the other unknown records too; the failure
            // comes after the loop, before anything is written to the output. The continue also
            // skips the name lookup, whose table has no entry for such an opcode.
            unknown = true;
            if (m_bVerbose)
                Message("Unknown Command: Opcode: " + std::to_string(r.op) + " (" + AltHex(r.op) + "), Data " +
                        std::to_string(r.a) + " (" + AltHex(r.a) + ") " + std::to_string(r.b) + " (" +
                        AltHex(r.b) + ")");
            continue;
        }
        if (m_bVerbose)
            Message(std::string(r.op == EOMCL ? "EOMCL" : kNames[r.op]) + " " + std::to_string(r.a) + " " +
                    std::to_string(r.b));
    }
    if (unknown)
        return Fail(kUnknownMclCommand, "Unknown MCL commands detected.");
    // Both end units count: x from 100 to 150 is 51 wide.
    m_nWidth = m_nMaxX - m_nMinX + 1;
    m_nHeight = m_nMaxY - m_nMinY + 1;

    const bool ai = m_nOutputFormat == kAI;
    const bool svgOut = m_nOutputFormat == kSVG;
    const long long lines = m_nLineAbs + m_nLineRel;
    // An SVG run gets its paths in the log at any size; an AI run with 5000 lines or more logs the
    // frame of the drawing without them.
    const bool svgLogPaths = !ai || lines < kSvgLogLineLimit;
    // Read once, so that the places where they are written in one run agree.
    const std::string date = qx::tools::DateText();
    const std::string time = qx::tools::TimeText();
    const std::string author(qx::tools::kAuthorText);

    auto put = [this](const std::string& s) { std::fwrite(s.data(), 1, s.size(), m_pOut); };
    const double k = kPointsPerUnit;
    if (ai) {
        // The page size is the plain distance, without the extra unit in m_nWidth: 25600 units
        // give 72 points.
        const double w = static_cast<double>(m_nMaxX - m_nMinX) * k;
        const double h = static_cast<double>(m_nMaxY - m_nMinY) * k;
        const std::string box = "0 0 " + Int(w) + " " + Int(h);
        const std::string hiBox = Fixed(0, 4) + " " + Fixed(0, 4) + " " + Fixed(w, 4) + " " + Fixed(h, 4);
        // The paths are shifted to start at 0, so these values keep where the drawing lay before.
        const double ox1 = m_nMinX * k, oy1 = m_nMinY * k, ox2 = m_nMaxX * k, oy2 = m_nMaxY * k;
        put("%!PS-Adobe-3.0\n"
            "%%Creator: Adobe Illustrator(TM) for Windows, version 4.0\n"
            "%%BoundingBox: " + box + "\n%%HiResBoundingBox: " + hiBox + "\n"
            "%%TemplateBox: " + box + "\n%%HiResTemplateBox: " + hiBox + "\n"
            "%%EndComments\n%%BeginProlog\n%%EndProlog\n%%BeginSetup\n%%EndSetup\n%%BeginData 6 Lines\n"
            "%%Generator: Vecturn.exe Version: " + std::string(kVersion) + ", " + kDate + "\n"
            "%%Author: " + author + "\n"
            "%%InputFile: " + m_sInput + "\n"
            "%%TimeStamp: " + date + " " + time + "\n"
            "%%OriginalBoundingBox: " + Int(ox1) + " " + Int(oy1) + " " + Int(ox2) + " " + Int(oy2) + "\n"
            "%%OriginalHiResBoundingBox: " + Fixed(ox1, 4) + " " + Fixed(oy1, 4) + " " + Fixed(ox2, 4) + " " +
            Fixed(oy2, 4) + "\n"
            "%%Enddata\n0 0 0 0 k\n1 1 1 0 K\n0.01 w\n");
    }

    const double mm = kMmPerUnit;
    auto sx = [&](int32_t x) { return Fixed(static_cast<double>(x - m_nMinX) * mm, 4); };
    // SVG counts y downwards, so the axis is turned over. With y from 180 to 200 the height is 21:
    // y 200 becomes 1 unit, or "0.0010", and y 180 becomes 21 units, or "0.0210".
    auto sy = [&](int32_t y) { return Fixed(static_cast<double>(m_nHeight + m_nMinY - y) * mm, 4); };
    auto ax = [&](int32_t x) { return Fixed(static_cast<double>(x - m_nMinX) * k, 4); };
    // PostScript counts y upwards, so here the lowest point is simply moved to 0.
    auto ay = [&](int32_t y) { return Fixed(static_cast<double>(y - m_nMinY) * k, 4); };

    // Escaped once and used for the symbol's id and for the reference to it at the end; the two
    // must match or the drawing does not show.
    const std::string input = EscapeXml(m_sInput);
    Svg(SvgHeader() + "<title> Logo " + input + " </title>\n" +
            "<desc> ConvertMCL Version " + kVersion + ", " + kDate + " by " + EscapeXml(author) +
            " converted this logo (file: " + input + ") into SVG format (file: " + EscapeXml(m_sOutput) +
            ") on " + date + " " + time + " </desc>\n" +
            "<symbol id=\"" + input + "\" viewBox=\"" + Fixed(0, 4) + " " + Fixed(0, 4) + " " +
            Fixed(static_cast<double>(m_nWidth) * mm, 4) + " " + Fixed(static_cast<double>(m_nHeight) * mm, 4) +
            "\">\n",
        svgOut);

    // Second pass: paths. A line with no path begun starts one at the current point, so that
    // neither file gets a point outside a path.
    m_nCurX = m_nCurY = 0;
    // aiMove and svgStart hold a path start that is not written yet. It goes out with the first
    // line after it, so of several moves in a row just the last counts, and a move at the very end
    // leaves no empty path.
    std::string aiMove, svgStart, aiText;
    bool aiFirst = true, svgOpen = false;
    const bool svgPaths = svgLogPaths || svgOut;
    for (size_t i = 0; i < data.size(); i += 5) {
        const Record r = RecordAt(data, i);
        const bool line = r.op == LINE_ABS || r.op == LINE_REL;
        if (r.op != MOVE_ABS && r.op != MOVE_REL && !line)
            continue;
        // This must run before the current point is updated, since the path has to begin where the
        // line starts, not where it ends.
        if (line) {
            if (ai && aiFirst && aiMove.empty())
                aiMove = ax(m_nCurX) + " " + ay(m_nCurY) + " m\n";
            if (svgPaths && !svgOpen && svgStart.empty())
                svgStart = "<polyline  points=\" " + sx(m_nCurX) + "," + sy(m_nCurY) + " ";
        }
        if (r.op == MOVE_ABS || r.op == LINE_ABS) {
            m_nCurX = r.a;
            m_nCurY = r.b;
        } else {
            m_nCurX = Add(m_nCurX, r.a);
            m_nCurY = Add(m_nCurY, r.b);
        }
        if (!line) {
            if (ai)
                aiMove = ax(m_nCurX) + " " + ay(m_nCurY) + " m\n";
            if (svgPaths)
                svgStart = "<polyline  points=\" " + sx(m_nCurX) + "," + sy(m_nCurY) + " ";
            continue;
        }
        if (ai) {
            if (!aiMove.empty()) {
                // "S" strokes the path before it; ahead of the first path there is nothing to
                // stroke.
                if (!aiFirst)
                    aiText += "S\n";
                aiText += aiMove;
                aiMove.clear();
                aiFirst = false;
            }
            aiText += Fixed(static_cast<double>(m_nCurX - m_nMinX) * k, 4);
            aiText += ' ';
            aiText += Fixed(static_cast<double>(m_nCurY - m_nMinY) * k, 4);
            aiText += " L\n";
            // Written out in pieces of a little over 65536 characters, so that a large file does
            // not build up in memory a second time.
            if (aiText.size() > (1 << 16)) {
                put(aiText);
                aiText.clear();
            }
        }
        if (svgPaths) {
            std::string t;
            // A new start first ends the polyline that is still open. The line from 100,200 to
            // 150,180 gives the points "0.0000,0.0010 0.0500,0.0210".
            if (!svgStart.empty()) {
                if (svgOpen)
                    t = "\"/>\n";
                t += svgStart;
                svgStart.clear();
                svgOpen = true;
            }
            t += sx(m_nCurX) + "," + sy(m_nCurY) + " ";
            Svg(t, svgOut);  // the AI run reaches here only while the log takes paths
        }
    }
    // Writes what the last flush left, strokes the last path and ends the file.
    if (ai)
        put(aiText + "S\n%%Trailer\n%%EOF\n");
    // Grows with the longer side, so that lines look alike at any drawing size: 20000 units give
    // 0.05.
    const double strokeWidth = static_cast<double>(std::max(m_nWidth, m_nHeight)) * 0.0000025;
    // Ends the last polyline if one was begun, then places the symbol. The position and the
    // translation have opposite signs, the translation being rounded to whole numbers: a left edge
    // of 5000 units gives x="5.0000" and a shift of " -5.".
    Svg(std::string(svgOpen ? "\"/>\n" : "") + "</symbol>\n" + "<use x=\"" + Fixed(m_nMinX * mm, 4) +
            "\" y=\"" + Fixed(-m_nMinY * mm, 4) + "\" width=\"400\" height=\"400\" transform=\"translate(" +
            WholeWithPoint(-m_nMinX * mm) + "," + WholeWithPoint(m_nMinY * mm) + ")\" xlink:href=\"#" + input +
            "\" fill=\"none\" stroke=\"black\" stroke-width=\"" + Fixed(strokeWidth, 4) + "\" />\n</svg>\n",
        svgOut);

    // Must come before the files are closed, because in CGI mode Row writes into m_pOut.
    Statistics(data.size());
    return CloseFiles();
}

// Reports the members the first pass filled, so it has to run after that pass.
void Vecturn::Statistics(std::size_t fileSize)
{
    // Counted from the start of Run, so opening the logs and parsing are included.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
    const double mm = kMmPerUnit;
    Row(kName, std::string("Version ") + kVersion + ", " + kDate + ", Author: " + std::string(qx::tools::kAuthorText));
    Row("Statistics", "");
    Row("Input File", m_sInput);
    // Empty when the output goes to the standard output.
    Row("Output File", m_sOutput);
    Row("Date/Time", qx::tools::DateText() + " " + qx::tools::TimeText());
    Row("Total execution time", std::to_string(ms.count()) + " milliseconds");
    Row("Input file size", std::to_string(fileSize) + " bytes");
    Row("Nb. relative moves", std::to_string(m_nMoveRel));
    Row("Nb. absolute moves", std::to_string(m_nMoveAbs));
    Row("Nb. relative lines", std::to_string(m_nLineRel));
    Row("Nb. absolute lines", std::to_string(m_nLineAbs));
    // The sum of the four counters plus one; PEN_SELECT records are not in it.
    Row("Total mcl commands", std::to_string(m_nMoveRel + m_nMoveAbs + m_nLineRel + m_nLineAbs + 1));
    const double w = static_cast<double>(m_nWidth), h = static_cast<double>(m_nHeight);
    Row("Logo dimensions", Fixed(w * mm, 4) + " x " + Fixed(h * mm, 4) + " mm (" + Fixed(w / kUnitsPerInch, 4) +
                               " x " + Fixed(h / kUnitsPerInch, 4) + " inches)");
    // The corner with the lowest x and y, in the coordinates of the input before the shift.
    const double x = static_cast<double>(m_nMinX), y = static_cast<double>(m_nMinY);
    Row("Original position", Fixed(x * mm, 4) + " , " + Fixed(y * mm, 4) + " mm (" + Fixed(x / kUnitsPerInch, 4) +
                                 " x " + Fixed(y / kUnitsPerInch, 4) + " inches)");
}
