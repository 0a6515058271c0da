/*
 * Turns a drawing or bitmap into an Illustrator file by way of a BMP raster that potrace traces.
 * RasterPath makes a working copy of the input, reads its size from a one-line geometry file
 * (written by ImageMagick for bitmaps, by WriteGeometry for drawings) and derives the size of the
 * trace in inches. It then lists the outside commands with their redirections and runs them in
 * order, since later steps read what earlier ones wrote. Drawings in plain mode and input found
 * already preprocessed leave before any tracing.
 */
#include "tools/preprocessor/Form1.h"

#include "core/persist/AsciiChars.h"
#include "core/persist/CXmlLibWrapper.h"
#include "tools/common/ToolCommon.h"
#include "tools/preprocessor/internal/TextTools.h"

#include <cmath>
#include <cstdio>
#include <fstream>

using qx::tools::Fixed;

using qx::tools::internal::OutputBase;
using qx::tools::internal::Trim;

namespace {

bool OneOf(const std::string& s, std::initializer_list<const char*> list)
{
    for (const char* l : list)
        if (s == l)
            return true;
    return false;
}

// Ghostscript and ImageMagick read '%' in output names as a page-number template.
std::string EscapePercent(const std::string& path)
{
    std::string out;
    for (char c : path)
        out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}

// A path a program cannot take for an option, a response file or a format prefix.
std::string Arg(const std::string& path)
{
    // "-o.ai" becomes "./-o.ai"; an absolute or empty path stays as it is.
    return path.empty() || path[0] == '/' ? path : "./" + path;
}

}  // namespace

// Lowers the density d so that a drawing of width by height inches stays near the pixel budget; a
// density that fits is returned unchanged. For 10 by 10 inches at 600 the raster would have
// 36,000,000 pixels against 10,485,760, so d is divided by the root of their ratio, about 1.853,
// and gives 324. Rounding to the nearest can leave the result slightly above the budget.
int Form1::Density(int d, double width, double height)
{
    long long budget = 10485760;  // the pixel budget
    if (xmlNodePtr node = Select("proc/trc_size")) {
        qx::XmlText text(CXmlLibWrapper::GetContent(node));
        double units = 0;
        // The setting counts in units of 1048576 pixels; text that is no number, a value not above
        // zero or a product beyond 2147483647 leaves the default budget.
        if (text && qx::tools::ParseNumber(text.get(), units) && units > 0 && units * 1048576 <= 2147483647.0)
            budget = static_cast<long long>(units * 1048576);
    }
    // In 64 bits: a large drawing at a high density passes 32 bits.
    const long long p = static_cast<long long>(std::nearbyint(width)) * static_cast<long long>(std::nearbyint(height)) *
                        static_cast<long long>(d) * d;
    if (budget < p)
        d = static_cast<int>(std::nearbyint(d / std::sqrt(static_cast<double>(p) / static_cast<double>(budget))));
    return d;
}

// Writes the geometry line RasterPath reads back: width, height and the word PS, or a line
// starting with "Error:" that makes it stop. Slot 2 must have been scanned from ai before the
// call.
bool Form1::WriteGeometry(const std::string& ai, const std::string& geo)
{
    // Vector input: the size in points from its box, else from Ghostscript's bbox device.
    // ImageMagick is not asked: Debian's policy keeps it away from PostScript.
    BoxSlot box = m_Boxes[2];
    if (!box.found) {
        const std::string bbox = m_sOutput + "0";
        // The bbox device reports on standard error, hence the file in the third argument.
        RunAndWait({m_Setup.gs, "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=bbox", Arg(ai)}, {}, bbox);
        ScanBoundingBox(bbox, 3);
        box = m_Boxes[3];
        // Slot 3 is only borrowed for this scan and is emptied again.
        m_Boxes[3] = BoxSlot{};
    }
    std::ofstream out(geo, std::ios::binary | std::ios::trunc);
    if (!box.found)
        out << "Error: no bounding box in " << ai << "\n";
    else
        out << Fixed(box.hiRes[2] - box.hiRes[0], 4) << ' ' << Fixed(box.hiRes[3] - box.hiRes[1], 4) << " PS\n";
    return static_cast<bool>(out);
}

void Form1::RasterPath(const std::string& letters)
{
    m_Log.Line("Input file extension: " + letters);
    const std::string ai = m_sOutput + ".ai";
    const std::string cpy = m_sOutput + ".cpy";
    const std::string geo = m_sOutput + ".geo";
    const std::string bmp = m_sOutput + ".bmp";
    const std::string out1 = m_sOutput + "1", out2 = m_sOutput + "2", out3 = m_sOutput + "3";

    // In pixel-trace mode every input counts as a bitmap, whatever its extension. The comparison
    // is case-sensitive, so letters has to arrive in upper case.
    const bool vector = m_nMode != kPixelTrace && !OneOf(letters, {"BMP", "JPG", "GIF", "TIF", "PNG"});
    if (vector) {
        m_bIsBitmap = false;
        if (!Copy(m_sInput, cpy))
            return;
        ConvertToDosLineEnds(cpy);
        if (m_nMode == kPlainAi) {
            WriteEpsHeader(cpy, m_sOutput);
            return;
        }
        WriteEpsTrailer(m_Setup.setupAi, cpy, ai);
    } else {
        m_bIsBitmap = true;
        if (!Copy(m_sInput, ai))
            return;
    }
    const bool inputIsBitmap = m_bIsBitmap;
    ScanBoundingBox(ai, 2);
    if (m_bPreprocessed) {
        std::rename(ai.c_str(), m_sOutput.c_str());
        m_Log.Line("AI file already preprocesed");
        return;
    }

    if (inputIsBitmap)  // all frames print on one line: the first one only
        RunAndWait({m_Setup.identify, "-format", "%w %h %m", EscapePercent(Arg(ai)) + "[0]"}, geo);
    else
        WriteGeometry(ai, geo);
    std::string first;
    {
        std::ifstream in(geo, std::ios::binary);
        std::getline(in, first);
    }
    size_t lead = first.find_first_not_of(' ');
    first = lead == std::string::npos ? std::string() : first.substr(lead);
    // WriteGeometry's failure line is caught here, before the parser sees it; the leading blanks
    // had to go first for this prefix test.
    if (first.rfind("Error:", 0) == 0) {
        m_Log.Line("'Error: detected in geo file. Execution terminated");
        m_Log.Line("Preprocessor1 start failed: " + first);
        return;
    }
    double w = 0, h = 0;
    std::string format;
    // Written as !(w > 0) so that a NaN is refused too; the divisions below rely on both sizes
    // being positive.
    if (!ParseGeometryLine(first, w, h, format) || !(w > 0) || !(h > 0)) {
        m_Log.Line("ERROR: no image size in " + geo + ": " + first);
        return;
    }

    // Size in inches (25.6 mm to the inch, as the MCL units count). A bitmap outside pixel
    // tracing has no target size: potrace then takes its own (72 dpi).
    double width = 0, height = 0;
    bool sized = true;
    if (inputIsBitmap && m_nMode != kPixelTrace) {
        sized = false;
        m_Log.Line("Bitmap without a target size: traced at its own size");
    } else if (inputIsBitmap && m_nSizeKind == 0) {
        if (!(m_dTargetWidth > 0) || !(m_dTargetHeight > 0)) {
            m_Log.Line("ERROR: target size must not be zero");
            return;
        }
        // Fits the image into the target box and keeps its proportions: the relatively wider one
        // takes the full width, otherwise the full height. A 200 by 100 image in a 51.2 by 51.2
        // target has r = 2 and R = 1, so it becomes 2 by 1 inches.
        const double r = w / h, R = m_dTargetWidth / m_dTargetHeight;
        if (r > R) {
            width = m_dTargetWidth / 25.6;
            height = width / r;
        } else {
            height = m_dTargetHeight / 25.6;
            width = r * height;
        }
    } else if (inputIsBitmap) {
        if (!(m_dResolution > 0)) {
            m_Log.Line("ERROR: resolution must not be zero");
            return;
        }
        width = w / m_dResolution;
        height = h / m_dResolution;
    } else {
        // Geometry of a drawing is in points, 72 to the inch: 144 points give 2 inches.
        width = w / 72;
        height = h / 72;
    }
    const std::string fmt = qx::UpperAscii(format);
    // These are ImageMagick's format names as identify prints them, so JPEG and TIFF here, not the
    // extensions JPG and TIF tested above.
    const bool formatIsBitmap = OneOf(fmt, {"BMP", "JPEG", "GIF", "TIFF", "PNG"});

    // Step 1: a BMP raster for potrace.
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> redirects;  // "" or ">file" / "2>file"
    if (fmt == "BMP" || fmt == "BMP3") {
        // Only logged here; the copy itself is made just before the commands run.
        m_Log.Line("Batch file command: copy \"" + ai + "\" \"" + bmp + "\"");
    } else if (inputIsBitmap || formatIsBitmap) {
        lines.push_back({m_Setup.convert, EscapePercent(Arg(ai)) + "[0]", "bmp3:" + EscapePercent(Arg(bmp))});
    } else {
        std::vector<std::pair<std::string, std::string>> cnv;
        if (!NodeOptions("ImportParameter/cnv", cnv)) {
            m_Log.Line("ERROR: no \"cnv\" node in the import parameters: the drawing cannot be rasterised");
            return;
        }
        // Ghostscript rasterises in place of convert: "density" becomes its resolution; the
        // other "cnv" options are ImageMagick's and have no Ghostscript counterpart.
        int density = 72;
        for (const auto& [name, text] : cnv) {
            if (qx::UpperAscii(name) == "DENSITY") {
                double d = 0;
                // An unreadable or out-of-range density falls back to 72 and a fraction is cut
                // off, so 300.7 gives 300. The pixel budget is applied to the result.
                density = qx::tools::ParseNumber(text, d) && d > 0 && d < 100000 ? static_cast<int>(d) : 72;
                density = Density(density, width, height);
            } else {
                m_Log.Line("Raster option -" + name + " " + text + " not used");
            }
        }
        lines.push_back({m_Setup.gs, "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-dEPSCrop", "-sDEVICE=bmpmono",
                         "-r" + std::to_string(density), "-sOutputFile=" + EscapePercent(bmp), Arg(ai)});
    }
    // redirects runs parallel to lines, so every command added from here on needs its own entry,
    // an empty one for none.
    redirects.resize(lines.size());

    // Step 2: potrace.
    std::vector<std::string> trace = {m_Setup.potrace};
    std::vector<std::pair<std::string, std::string>> trc;
    if (!NodeOptions("ImportParameter/trc", trc))
        m_Log.Line("No \"trc\" node in the import parameters: potrace runs with its defaults");
    bool hasWidth = false, hasHeight = false;
    for (const auto& [name, text] : trc) {
        hasWidth |= name == "width";
        hasHeight |= name == "height";
        trace.push_back("--" + name);
        // A threshold of zero or more replaces the value of a listed blacklevel option; without
        // that option in the node it is not passed on.
        if (name == "blacklevel" && m_dThreshold >= 0)
            trace.push_back(Fixed(m_dThreshold, 7));
        else if (!text.empty())
            trace.push_back(text);
    }
    // A width or height from the node takes precedence over the computed one, each on its own.
    if (sized && !hasWidth) {
        trace.push_back("--width");
        trace.push_back(Fixed(width, 4));
    }
    if (sized && !hasHeight) {
        trace.push_back("--height");
        trace.push_back(Fixed(height, 4));
    }
    for (std::string a : {std::string("-o"), Arg(out1), Arg(bmp)})
        trace.push_back(a);
    lines.push_back(trace);
    redirects.push_back("");
    // Steps 3 and 4: the traced box, and the trace as an Illustrator file.
    lines.push_back({m_Setup.gs, "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=bbox", Arg(out1)});
    redirects.push_back("2>" + out2);
    // ps2ai.ps writes the Illustrator text to standard output, so this step redirects that stream
    // while the box step before it redirects standard error.
    lines.push_back({m_Setup.gs, "-q", "-dSAFER", "-dNODISPLAY", "-dNOPAUSE", "-dBATCH", "ps2ai.ps", Arg(out1)});
    redirects.push_back(">" + out3);

    m_Log.Line("Starting Runshell batch PostScriptImport.bat....");
    const auto started = std::chrono::steady_clock::now();
    // Has to precede the loop: for BMP input no convert step is listed, and potrace reads this
    // file.
    if (fmt == "BMP" || fmt == "BMP3")
        Copy(ai, bmp);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& r = redirects[i];
        if (r.rfind("2>", 0) == 0)
            RunAndWait(lines[i], {}, r.substr(2));
        else if (r.rfind(">", 0) == 0)
            RunAndWait(lines[i], r.substr(1));
        else
            RunAndWait(lines[i]);
    }
    m_bIsBitmap = false;
    m_Log.Line("Runshell batch OK (execution time: " + LogNumber(Seconds(started)) + " seconds)");

    ConvertToDosLineEnds(out2);
    ConvertToDosLineEnds(out3);
    // The result is written only if the traced box can be read from out2; otherwise this path
    // produces no output file.
    if (ScanBoundingBox(out2, 1)) {
        m_Log.Line("-dBBox apparently successful ()");
        ReplaceBoundingBox(out3, m_sOutput);
    }
}
