// Real drawings: icons of Debian's icon themes, rewritten by an independent SVG reader
// (python3-svgelements, normalise.py) into the subset the import reads, with the mapped
// coordinates every segment must get. The logo conversion of each rewritten file must give
// those segments within 1 µm, and rsvg-convert must draw its primitives as it draws the
// rewritten file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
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

// --- real icons as they stand ---------------------------------------------------------------

constexpr int kIconPixels = 128;

// Real icons as the file manager's import gets them, root size and viewBox included, as logo
// and as template, laid beside rsvg-convert's drawing of the same file's outlines.
// Adwaita's symbolic icons write relative commands with H, V, S and A; the Tango ones
// absolute C, L and A with strokes. (Icons with rect, text, use or image elements lose
// those in a logo, which converts none; the import names them.)
const char* const kRealIcons[] = {
    "/usr/share/icons/Adwaita/scalable/actions/edit-find-symbolic.svg",
    "/usr/share/icons/Adwaita/scalable/actions/edit-cut-symbolic.svg",
    "/usr/share/icons/Adwaita/scalable/emotes/face-tired-symbolic.svg",
    "/usr/share/icons/Adwaita/scalable/status/weather-few-clouds-symbolic.svg",
    "/usr/share/icons/Adwaita/scalable/devices/media-optical-bd-symbolic.svg",
    "/usr/share/icons/Adwaita/scalable/status/battery-level-100-symbolic.svg",
    "/usr/share/icons/Tango/scalable/actions/appointment-new.svg",
    "/usr/share/icons/Tango/scalable/actions/go-next.svg",
    "/usr/share/icons/Tango/scalable/actions/edit-undo.svg",
    "/usr/share/icons/Tango/scalable/apps/internet-web-browser.svg",
};

// The file with its root's width, height and viewBox replaced by a square view of kIconPixels
// (the import reads user units as they are, so the reference must show them alike), and a
// style that draws every shape as its outline, one pixel wide, unfilled and opaque: what
// rsvg-convert reads of the file's geometry, to lay beside our contours.
std::string AsOutlinesInView(const std::string& svg, const View& view)
{
    const std::size_t root = svg.find("<svg");
    const std::size_t end = root == std::string::npos ? root : svg.find('>', root);
    if (end == std::string::npos)
        return svg;
    std::string tag = svg.substr(root, end - root);
    for (const char* name : {" width=", " height=", " viewBox="}) {
        for (std::size_t at = tag.find(name); at != std::string::npos; at = tag.find(name)) {
            const char quote = tag[at + std::strlen(name)];
            const std::size_t close = tag.find(quote, at + std::strlen(name) + 1);
            tag.erase(at, close == std::string::npos ? std::string::npos : close + 1 - at);
        }
    }
    tag += " width=\"" + std::to_string(kIconPixels) + "\" height=\"" + std::to_string(kIconPixels) +
           "\" viewBox=\"" + Number(view.x) + " " + Number(view.y) + " " + Number(view.size) + " " +
           Number(view.size) + "\"";
    const std::string style = "<style>*{fill:none !important;stroke:#000 !important;stroke-width:" +
                              Number(view.size / kIconPixels) +
                              " !important;opacity:1 !important;stroke-opacity:1 !important;"
                              "stroke-dasharray:none !important;filter:none !important}</style>";
    return svg.substr(0, root) + tag + ">" + style + svg.substr(end + 1);
}

// The template text's Line and Polygon statements (millimetres, y up) as contours; false
// when it holds another statement (these icons are paths only).
bool ContoursOfText(const std::string& text, std::vector<Contour>& contours)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const bool polygon = line.rfind("Polygon(", 0) == 0;
        if (!polygon && line.rfind("Line(", 0) != 0)
            return false;
        std::string points = line.substr(line.find('(') + 1);
        points.erase(points.rfind(')'));
        std::vector<double> values;
        for (char& c : points)
            if (c == ',' || c == ':')
                c = ' ';
        std::istringstream numbers(points);
        numbers.imbue(std::locale::classic());
        double v = 0;
        while (numbers >> v)
            values.push_back(v * 1000.0);
        Contour contour;
        contour.closed = polygon;
        for (std::size_t i = 2; i + 1 < values.size(); i += 2)
            contour.segments.push_back({'V', {values[i - 2], values[i - 1], values[i], values[i + 1]}});
        contours.push_back(contour);
    }
    return true;
}

// Of the reference's lines, the share ours pass within two pixels of, and of ours, the
// share within two pixels of the reference's.
struct Match {
    double referenceFound = 0, oursOnReference = 0;
};

Match Compare(const GreyImage& reference, const GreyImage& ours)
{
    const int w = reference.width, h = reference.height;
    const std::vector<bool> a = InkMask(reference);
    const std::vector<bool> b = InkMask(ours);
    const std::vector<bool> nearA = Dilated(Dilated(a, w, h), w, h);
    const std::vector<bool> nearB = Dilated(Dilated(b, w, h), w, h);
    std::size_t inA = 0, found = 0, inB = 0, onA = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        inA += a[i];
        found += a[i] && nearB[i];
        inB += b[i];
        onA += b[i] && nearA[i];
    }
    return {inA ? double(found) / inA : 0.0, inB ? double(onA) / inB : 0.0};
}

TEST(SvgOracleTest, RealIconsImportAsRsvgDrawsThem)
{
    for (const char* file : kRealIcons) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(std::filesystem::exists(file)) << "Debian packages adwaita-icon-theme, tango-icon-theme";
        CapturedErrors errors;
        RecordingLogo logo;
        int error = 0;
        ASSERT_TRUE(CSVGImporter(file).Import(logo, error)) << error;
        EXPECT_EQ(logo.DescribeUnread(), "");
        RecordingLang lang;
        ASSERT_TRUE(CSVGImporter(file).Import(lang, error)) << error;
        EXPECT_EQ(lang.DescribeUnread(), "");
        EXPECT_EQ(errors.text.find("SVG ERROR"), std::string::npos) << errors.text;

        const std::vector<Contour> logoContours = FromLogo(logo);
        ASSERT_FALSE(logoContours.empty());
        std::vector<Contour> textContours;
        ASSERT_TRUE(ContoursOfText(lang.GetOutput(), textContours)) << lang.GetOutput();
        ASSERT_FALSE(textContours.empty());

        TempDir dir;
        const View view = ViewOf(logoContours);
        WriteAll(dir.file("reference.svg"), AsOutlinesInView(ReadAll(file), view));
        std::string header = Header(view);
        header.replace(header.find(std::to_string(kPixels)), std::to_string(kPixels).size(), std::to_string(kIconPixels));
        header.replace(header.find(std::to_string(kPixels)), std::to_string(kPixels).size(), std::to_string(kIconPixels));
        WriteAll(dir.file("logo.svg"), header + PathsOf(logoContours) + "</svg>\n");
        WriteAll(dir.file("template.svg"), header + PathsOf(textContours) + "</svg>\n");
        std::string renderError;
        const auto reference = RenderSvgFile(dir.file("reference.svg"), renderError);
        ASSERT_TRUE(reference) << renderError;
        for (const char* which : {"logo", "template"}) {
            SCOPED_TRACE(which);
            const auto ours = RenderSvgFile(dir.file(std::string(which) + ".svg"), renderError);
            ASSERT_TRUE(ours) << renderError;
            ASSERT_EQ(ours->width, reference->width);
            ASSERT_EQ(ours->height, reference->height);
            const Match match = Compare(*reference, *ours);
            EXPECT_GE(match.referenceFound, 0.98) << "of rsvg-convert's lines, ours miss the rest";
            EXPECT_GE(match.oursOnReference, 0.98) << "of our lines, the rest lie where rsvg-convert draws none";
            const bool alike = match.referenceFound >= 0.98 && match.oursOnReference >= 0.98;
            if (!alike || std::getenv("QX_KEEP_ICONS")) {
                const std::string stem = (std::filesystem::temp_directory_path() /
                                          ("qx-icon-" + std::filesystem::path(file).stem().string()))
                                             .string();
                RunForOutput({"/usr/bin/rsvg-convert", "-b", "white", "-o", stem + "-reference.png",
                              dir.file("reference.svg")});
                RunForOutput({"/usr/bin/rsvg-convert", "-b", "white", "-o", stem + "-" + which + ".png",
                              dir.file(std::string(which) + ".svg")});
                std::cout << file << " " << which << ": found " << match.referenceFound << ", on reference "
                          << match.oursOnReference << ", images " << stem << "-*.png\n";
            }
        }
    }
}

}  // namespace
}  // namespace qx::test
