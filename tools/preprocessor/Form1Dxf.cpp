/*
 * Turns a DXF or DWG drawing into the SVG beside the output. DxfPath copies the input under the
 * output's base name, brings a DWG to DXF with the outside converter, draws the DXF into a .tsvg
 * with the built-in or the outside converter, and lets Vecturn write the final .svg. The dwg2dxf
 * and dxf2svg nodes of the parameter file select the outside program. m_bConverterResult carries
 * success from step to step, and ReadDxfExtents must fill m_dDxfExtents before the outside scale
 * is worked out from them.
 */
#include "tools/preprocessor/Form1.h"

#include "core/persist/AsciiChars.h"
#include "core/persist/ImportConverter.h"
#include "dexvelin/cDXF2SVG.h"
#include "tools/common/ToolCommon.h"
#include "tools/preprocessor/internal/TextTools.h"

#include <cmath>
#include <cstdio>
#include <fstream>

using qx::tools::Fixed;

using qx::tools::internal::OutputBase;
using qx::tools::internal::Trim;

namespace {

}  // namespace

void Form1::DxfPath(const std::string& kindUpper)
{
    // One spelling for the copies: lower case.
    std::string kind = qx::LowerAscii(kindUpper);
    const std::string base = OutputBase(m_sOutput);
    m_Log.Line("Copy " + kindUpper + " input file " + m_sInput + " to " + base + "." + kind);
    m_bConverterResult = Copy(m_sInput, base + "." + kind);
    const std::string dxf = base + ".dxf";
    const std::string tsvg = base + ".tsvg";
    const std::string svg = base + ".svg";
    std::vector<std::pair<std::string, std::string>> options;
    bool builtIn = false;

    if (m_bConverterResult && kind == "dwg") {
        m_Log.Line("Attempt convert DWG to DXF " + base + ".dwg -> " + dxf);
        if (!NodeOptions("ImportParameter/dwg2dxf", options)) {
            m_Log.Line("Internal DXF->SVG converter cannot handle DWG file format");
            m_bConverterResult = false;
        } else if (m_Setup.dxfConverter.empty()) {
            m_Log.Line("No external DWG/DXF converter program configured");
            m_bConverterResult = false;
        } else {
            m_Log.Line("Start external DWG->DXF converter " + base + ".dwg to " + dxf);
            std::vector<std::string> argv = {m_Setup.dxfConverter};
            for (const auto& [name, text] : options) {
                argv.push_back("/" + name);
                argv.push_back(text);
            }
            argv.push_back(base + ".dwg");
            RunAndWait(argv);
            std::rename((base + ".dwg").c_str(), dxf.c_str());
            // Has to follow the rename, because ReadDxfExtents below opens the file by this
            // ending.
            kind = "dxf";
        }
    }
    if (m_bConverterResult) {
        // The result is not needed: extents that are not found stay 0, the built-in converter does
        // not use them, and the outside branch stops when both sides are 0.
        ReadDxfExtents(base + "." + kind);
        // NodeOptions appends, so without this the DWG options would also go to the second
        // converter.
        options.clear();
        if (!NodeOptions("ImportParameter/dxf2svg", options)) {
            m_Log.Line("Start internal DXF->SVG converter " + dxf + " to " + tsvg);
            std::unique_ptr<cDXF2SVG> converter = CreateDexvelinObject(cDXF2SVG::kProgId);
            m_bConverterResult = converter && converter->ConvertDXF2SVG(dxf, tsvg, 12.0f, 12.0f);
            // What it did not draw, for the log and for the window that imports the drawing.
            const std::string skipped = converter ? converter->skippedReport() : std::string();
            if (!skipped.empty()) {
                m_Log.Line("Entities not drawn:\n" + skipped);
                std::ofstream(qx::ImportSkippedReportPath(m_sOutput), std::ios::binary | std::ios::trunc)
                    << skipped << '\n';
            }
            // The built-in converter already draws at its own scale: the post-processing keeps it.
            builtIn = true;
        } else {
            m_Log.Line("Start external DXF/DWG->SVG converter " + dxf + " to " + tsvg);
            const double dx = m_dDxfExtents[2] - m_dDxfExtents[0];
            const double dy = m_dDxfExtents[3] - m_dDxfExtents[1];
            const double m = std::max(std::fabs(dx), std::fabs(dy));
            if (m_Setup.dxfConverter.empty()) {
                m_Log.Line("No external DWG/DXF converter program configured");
                m_bConverterResult = false;
            } else if (!(m > 0) || !std::isfinite(m)) {
                m_Log.Line("Drawing extents are zero: no scale for the converter");
                m_bConverterResult = false;
            } else {
                // Scales the drawing so that its longer side is at most 67108864, with 127 as the
                // upper limit of the factor. A side of 1000 gets 127, as 67108.864 is above it; a
                // side of 1000000 gets 67.108864.
                m_dScaleK = std::min(67108864.0 / m, 127.0);
                std::vector<std::string> argv = {m_Setup.dxfConverter};
                for (const auto& [name, text] : options) {
                    argv.push_back("/" + name);
                    argv.push_back(text);
                }
                for (std::string a : {std::string("/w"), Fixed(dx * m_dScaleK, 7), std::string("/h"),
                                      Fixed(dy * m_dScaleK, 7), dxf, tsvg})
                    argv.push_back(a);
                RunAndWait(argv);
                // Vecturn reads the .tsvg and writes the .svg, so a drawing found under .svg is
                // moved to .tsvg first. Without one the rename fails and the .tsvg stays as it is.
                std::rename(svg.c_str(), tsvg.c_str());
                m_bConverterResult = true;
            }
        }
    }
    if (!m_bConverterResult) {
        m_Log.Line("DXF/DWG->SVG converter returned FALSE!!!!!");
        std::fputs("Eposculp: DXF/DWG->SVG conversion failed, see the log\n", stderr);
        return;
    }
    m_Log.Line("DXF/DWG->SVG converter returned OK");
    // After the built-in converter there is no k: the wrapper keeps its drawing as it is.
    const double scale = builtIn ? 1.0 : 1 / m_dScaleK;
    const double tx = builtIn ? 0.0 : m_dScaleK * m_dDxfExtents[0];
    const double ty = builtIn ? 0.0 : m_dScaleK * m_dDxfExtents[1];
    RunAndWait({m_Setup.vecturn, "-m", "EXE", "-fi", "SVG", "-fo", "SVG", "-sx", Fixed(scale, 7), "-sy",
                Fixed(scale, 7), "-tx", Fixed(tx, 7), "-ty", Fixed(ty, 7), "-i", tsvg, "-o", svg});
}

bool Form1::ReadDxfExtents(const std::string& file)
{
    m_Log.Line("CheckDXFBBox('" + file + "') started....");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        m_Log.Line("CheckDXFBBox('" + file + "') failed on open or read file");
        return false;
    }
    bool min = false, max = false, measurement = false;
    double factor = 1.0;
    std::string line, code, value;
    auto pair = [&](double& target) {
        if (!std::getline(in, code) || !std::getline(in, value))
            return false;
        target = qx::tools::LeadingNumber(Trim(value));
        return true;
    };
    while (!(min && max && measurement) && std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.rfind("$EXTMIN", 0) == 0) {
            min = pair(m_dDxfExtents[0]) && pair(m_dDxfExtents[1]);
        } else if (t.rfind("$EXTMAX", 0) == 0) {
            max = pair(m_dDxfExtents[2]) && pair(m_dDxfExtents[3]);
        } else if (t.rfind("$MEASUREMENT", 0) == 0) {
            double v = 1;
            measurement = pair(v);
            // $MEASUREMENT 0 stands for inches, so 25.4 brings the extents to millimetres; other
            // values leave them.
            factor = measurement && v == 0 ? 25.4 : 1.0;
        }
    }
    // Applied after the loop, because $MEASUREMENT may stand before or after the extents.
    if (factor != 1.0)
        for (double& e : m_dDxfExtents)
            e *= factor;
    if (min && max && measurement) {
        m_Log.Line("CheckDXFBBox('" + file + "') found BBox( " + LogNumber(m_dDxfExtents[0]) + "," +
                   LogNumber(m_dDxfExtents[1]) + " - " + LogNumber(m_dDxfExtents[2]) + "," +
                   LogNumber(m_dDxfExtents[3]) + ") ...done");
        return true;
    }
    m_Log.Line("CheckDXFBBox('" + file + "')" + (min ? "" : " !!! $EXTMIN not found !!! ") +
               (max ? "" : " !!! $EXTMAX not found !!! ") + (measurement ? "" : " !!! $MEASUREMENT not found !!! ") +
               "  ...failed");
    return false;
}
