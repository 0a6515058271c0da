// Real drawings: icons of Debian's icon themes, rewritten by an independent SVG reader
// (python3-svgelements, normalise.py) into the subset the import reads, with the mapped
// coordinates every segment must get. The logo conversion of each rewritten file must give
// those segments within 1 µm, and rsvg-convert must draw its primitives as it draws the
// rewritten file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/filemanager/svg/CSVGImporter.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "tests/app/filemanager/svg/SvgTestSupport.h"
#include "tests/support/barcode/SvgRaster.h"

namespace qx::test {
namespace {

constexpr int kPixels = 512;

struct Segment {
    char kind;  // 'V' or 'S'
    std::vector<double> values;
};

struct Contour {
    bool closed = false;
    std::vector<Segment> segments;
};

std::vector<Contour> ReadExpected(const std::string& path)
{
    std::vector<Contour> contours;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        std::istringstream words(line);
        words.imbue(std::locale::classic());
        std::string word;
        words >> word;
        Contour contour;
        contour.closed = word == "closed";
        while (words >> word) {
            Segment segment{word[0], {}};
            double v = 0;
            for (int i = 0; i < (segment.kind == 'V' ? 4 : 8) && words >> v; ++i)
                segment.values.push_back(v);
            contour.segments.push_back(segment);
        }
        contours.push_back(contour);
    }
    return contours;
}

std::vector<Contour> FromLogo(const CSVG2QXLogo& logo)
{
    std::vector<Contour> contours;
    const CGraphShape* shape = logo.GetShape();
    for (int i = 0; i < shape->GetPolygonCount(); ++i) {
        const CGraphPolygon* polygon = shape->GetPolygon(i);
        Contour contour;
        contour.closed = polygon->m_bClosed;
        for (int j = 0; j < polygon->GetPrimitiveCount(); ++j) {
            const CGraphPrimitive* primitive = polygon->GetPrimitive(j);
            if (const auto* v = dynamic_cast<const CGraphVector*>(primitive)) {
                contour.segments.push_back({'V', {v->X0(), v->Y0(), v->X1(), v->Y1()}});
            } else if (const auto* s = dynamic_cast<const CGraphSpline*>(primitive)) {
                Segment segment{'S', {}};
                for (int k = 0; k < 4; ++k) {
                    segment.values.push_back(s->GetPoint(k).x);
                    segment.values.push_back(s->GetPoint(k).y);
                }
                contour.segments.push_back(segment);
            } else {
                contour.segments.push_back({'?', {}});
            }
        }
        contours.push_back(contour);
    }
    return contours;
}

std::string Number(double v)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(6);
    out << std::fixed << v;
    return out.str();
}

// The contours as SVG paths in the file's units (µm / 1000, y down).
std::string PathsOf(const std::vector<Contour>& contours)
{
    std::string text;
    for (const Contour& contour : contours) {
        std::string d;
        for (const Segment& s : contour.segments) {
            if (d.empty())
                d = "M" + Number(s.values[0] / 1000) + " " + Number(-s.values[1] / 1000);
            d += s.kind == 'V' ? " L" : " C";
            for (std::size_t i = s.kind == 'V' ? 2 : 2; i < s.values.size(); i += 2)
                d += " " + Number(s.values[i] / 1000) + " " + Number(-s.values[i + 1] / 1000);
        }
        if (contour.closed)
            d += " Z";
        if (!d.empty())
            text += "<path d=\"" + d + "\"/>\n";
    }
    return text;
}

// The square view of the box at kPixels and the width of a one-pixel stroke in its units.
struct View {
    double x = 0, y = 0, size = 1;
    double Pixel() const { return size / kPixels; }
};

View ViewOf(const std::vector<Contour>& contours)
{
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Contour& contour : contours)
        for (const Segment& s : contour.segments)
            for (std::size_t i = 0; i + 1 < s.values.size(); i += 2) {
                x0 = std::min(x0, s.values[i] / 1000);
                x1 = std::max(x1, s.values[i] / 1000);
                y0 = std::min(y0, -s.values[i + 1] / 1000);
                y1 = std::max(y1, -s.values[i + 1] / 1000);
            }
    const double size = std::max(x1 - x0, y1 - y0) * 1.04 + 1e-3;
    return {(x0 + x1 - size) / 2, (y0 + y1 - size) / 2, size};
}

// Strokes only, one pixel wide (rsvg-convert draws no non-scaling strokes, so paths with a
// transform get their own width).
std::string Header(const View& view)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kPixels) + "\" height=\"" +
           std::to_string(kPixels) + "\" viewBox=\"" + Number(view.x) + " " + Number(view.y) + " " + Number(view.size) +
           " " + Number(view.size) + "\">\n<style>path{fill:none;stroke:#000;stroke-width:" + Number(view.Pixel()) +
           "}</style>\n";
}

// The rewritten file's paths, each "<path transform=\"matrix(a,b,c,d,e,f)\" ...", with a
// stroke width that the matrix scales back to one pixel on average (a non-uniform scale
// still makes it wider one way than the other).
std::string WithPixelStrokes(const std::string& paths, const View& view)
{
    std::istringstream lines(paths);
    std::string line;
    std::string out;
    const std::string lead = "<path transform=\"matrix(";
    while (std::getline(lines, line)) {
        if (line.rfind(lead, 0) == 0) {
            std::istringstream numbers(line.substr(lead.size()));
            numbers.imbue(std::locale::classic());
            double m[6] = {};
            char comma = 0;
            for (int i = 0; i < 6; ++i)
                numbers >> m[i] >> comma;
            const double scale = std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2]));
            if (scale > 0)
                line.insert(5, " style=\"stroke-width:" + Number(view.Pixel() / scale) + "\"");
        }
        out += line + "\n";
    }
    return out;
}

// Every inked pixel (thin strokes are grey).
std::vector<bool> InkMask(const GreyImage& image)
{
    std::vector<bool> mask(static_cast<std::size_t>(image.width) * image.height, false);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            mask[static_cast<std::size_t>(y) * image.width + x] = image.At(x, y) < 250;
    return mask;
}

std::vector<bool> Dilated(const std::vector<bool>& mask, int width, int height)
{
    std::vector<bool> out(mask.size(), false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!mask[static_cast<std::size_t>(y) * width + x])
                continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < width && ny < height)
                        out[static_cast<std::size_t>(ny) * width + nx] = true;
                }
        }
    return out;
}

std::vector<std::string> OracleFiles()
{
    std::vector<std::string> files;
    std::ifstream list(SourcePath("tests/app/filemanager/svg/oracle/files.txt"));
    std::string line;
    while (std::getline(list, line))
        if (!line.empty() && line[0] != '#')
            files.push_back(line);
    return files;
}

TEST(SvgOracleTest, IconsConvertAsAnIndependentReaderReadsThem)
{
    const std::vector<std::string> files = OracleFiles();
    ASSERT_EQ(files.size(), 20u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(std::filesystem::exists(file)) << "Debian packages adwaita-icon-theme, tango-icon-theme";
        TempDir dir;
        const std::string folder = dir.path().string();
        ASSERT_TRUE(RunForOutput(
            {"/usr/bin/python3", SourcePath("tests/app/filemanager/svg/oracle/normalise.py"), file, folder}))
            << "normalise.py failed (Debian package python3-svgelements)";
        const std::vector<Contour> expected = ReadExpected(folder + "/expected.txt");
        ASSERT_FALSE(expected.empty());

        CapturedErrors errors;
        RecordingLogo logo;
        CSVGImporter importer(folder + "/normalised.svg");
        int error = 0;
        ASSERT_TRUE(importer.Import(logo, error)) << error;
        EXPECT_EQ(errors.text, "");
        const std::vector<Contour> got = FromLogo(logo);
        ASSERT_EQ(got.size(), expected.size());
        bool close = true;
        for (std::size_t i = 0; i < got.size() && close; ++i) {
            SCOPED_TRACE("contour " + std::to_string(i));
            EXPECT_EQ(got[i].closed, expected[i].closed);
            ASSERT_EQ(got[i].segments.size(), expected[i].segments.size());
            for (std::size_t j = 0; j < got[i].segments.size(); ++j) {
                ASSERT_EQ(got[i].segments[j].kind, expected[i].segments[j].kind);
                ASSERT_EQ(got[i].segments[j].values.size(), expected[i].segments[j].values.size());
                for (std::size_t k = 0; k < got[i].segments[j].values.size(); ++k) {
                    const double d = std::fabs(got[i].segments[j].values[k] - expected[i].segments[j].values[k]);
                    EXPECT_LE(d, 1.0) << "segment " << j << " value " << k;
                    close = close && d <= 1.0;
                }
            }
        }

        // Both drawn by rsvg-convert: the rewritten file and our primitives.
        const View view = ViewOf(expected);
        std::string normalised = ReadAll(folder + "/normalised.svg");
        normalised.erase(0, normalised.find('\n') + 1);
        WriteAll(folder + "/expected.svg", Header(view) + WithPixelStrokes(normalised, view));
        WriteAll(folder + "/ours.svg", Header(view) + PathsOf(got) + "</svg>\n");
        std::string renderError;
        const auto wanted = RenderSvgFile(folder + "/expected.svg", renderError);
        const auto drawn = RenderSvgFile(folder + "/ours.svg", renderError);
        ASSERT_TRUE(wanted && drawn) << renderError;
        ASSERT_EQ(wanted->width, drawn->width);
        ASSERT_EQ(wanted->height, drawn->height);
        // Each drawing's ink against the other's ink widened by one pixel: the rewritten
        // file's strokes stay scaled by its non-uniform matrices (rsvg-convert draws no
        // non-scaling strokes), so the widths may differ where the lines are the same.
        const int w = wanted->width, h = wanted->height;
        const std::vector<bool> a = InkMask(*wanted);
        const std::vector<bool> b = InkMask(*drawn);
        const std::vector<bool> nearA = Dilated(a, w, h);
        const std::vector<bool> nearB = Dilated(b, w, h);
        std::size_t stroked = 0;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            stroked += a[i] || b[i];
            differing += (a[i] && !nearB[i]) || (b[i] && !nearA[i]);
        }
        ASSERT_GT(stroked, 0u);
        const bool alike = differing * 100 < stroked;
        EXPECT_TRUE(alike) << differing << " of " << stroked << " stroked pixels differ";
        if (!alike || !close) {
            const std::filesystem::path kept =
                std::filesystem::temp_directory_path() / ("qx-svg-oracle-" + std::to_string(getpid()));
            std::filesystem::create_directories(kept);
            const std::string stem = (kept / std::filesystem::path(file).stem()).string();
            for (const char* which : {"expected", "ours"})
                RunForOutput({"/usr/bin/rsvg-convert", "-b", "white", "-o", stem + "-" + which + ".png",
                              folder + "/" + which + ".svg"});
            std::filesystem::copy_file(folder + "/normalised.svg", stem + "-normalised.svg",
                                       std::filesystem::copy_options::overwrite_existing);
            ADD_FAILURE() << "images kept in " << kept.string();
        }
    }
}

}  // namespace
}  // namespace qx::test
