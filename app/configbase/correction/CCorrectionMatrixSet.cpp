/*
 * Computes a grid of lens-corrected points from two matrix files and writes it as two
 * tab-separated tables. LoadFile sorts each input by its file name and remembers its path; a
 * sampling file also sets the grid's size, extent, rotation and split. Apply needs both matrix
 * paths and a usable grid, so the files have to be loaded first. Both matrices pass through the
 * one m_lens, whose table is handed to the drawing device anew after each load.
 */
#include "app/configbase/correction/CCorrectionMatrixSet.h"

#include "core/devices/CCacheDC.h"
#include "core/devices/CLensCompensation.h"
#include "core/persist/CXmlLibWrapper.h"
#include "platform/sys/BoundedFile.h"

#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

namespace {

constexpr const char* kFirstMatrix = "matrix1.xml";
constexpr const char* kSecondMatrix = "matrix2.xml";
constexpr const char* kBothMatrices = "matrix.xml";
constexpr const char* kSamplingPoints = "samplingpoints.xml";
// One unit is 0.0001 mm, which is why WriteGrid prints four decimals.
constexpr int kUnitsPerMm = 10000;
// A sampling grid is a few hundred points a side; a file asking for more is refused
// rather than allocated.
constexpr int kMaxGridSide = 4096;

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// atoi and atof in the C locale's form: leading blanks, then as much of a number as there
// is; 0 for none.
const char* SkipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
        ++text;
    return text;
}

// from_chars leaves value untouched on failure, so text without a number and a number too large
// for int both give 0; "12px" gives 12.
int ReadInt(const char* text)
{
    text = SkipBlanks(text);
    if (*text == '+')
        ++text;
    int value = 0;
    std::from_chars(text, text + std::char_traits<char>::length(text), value);
    return value;
}

float ReadFloat(const char* text)
{
    text = SkipBlanks(text);
    if (*text == '+')
        ++text;
    double value = 0.0;
    std::from_chars(text, text + std::char_traits<char>::length(text), value);
    return static_cast<float>(value);
}

// Lets unique_ptr release the document through the library wrapper on every return path.
struct DocFree {
    void operator()(xmlDoc* doc) const { CXmlLibWrapper::FreeDoc(doc); }
};

void Report(std::string_view format, const std::string& path)
{
    // The loader's caller shows nothing; the texts go to the log.
    const std::size_t at = format.find("%s");
    // The format must contain "%s"; at + 2 steps over it to the text behind the path.
    std::cerr << format.substr(0, at) << path << format.substr(at + 2) << '\n';
}

}  // namespace

void CCorrectionMatrixSet::ClearPaths()
{
    m_strFirstMatrix.clear();
    m_strSecondMatrix.clear();
    m_strSamplingPoints.clear();
}

// Takes one file per call. Any failure clears the three remembered paths, including those of
// earlier successful calls, so loading has to start again.
bool CCorrectionMatrixSet::LoadFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        Report("Datei %s ist nicht vorhanden", path);
        ClearPaths();
        return false;
    }
    if (qx::CheckOutsideFile(path) != qx::OutsideFileError::None) {
        Report("Datei %s kann nicht geöffnet werden", path);
        ClearPaths();
        return false;
    }
    // Made absolute so that a bare file name also yields a folder. The file loaded last decides
    // where Apply writes.
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    m_strOutputFolder = full.parent_path().string();
    const std::string name = Lower(full.filename().string());
    if (name == kFirstMatrix) {
        m_strFirstMatrix = path;
    } else if (name == kSecondMatrix) {
        m_strSecondMatrix = path;
    } else if (name == kBothMatrices) {
        m_strFirstMatrix = path;
        m_strSecondMatrix = path;
    } else if (name == kSamplingPoints) {
        m_strSamplingPoints = path;
        // No result comes back from the reading; the numbers are judged only in Apply.
        ReadSamplingPoints(path);
    } else {
        Report("Unbekannter Dateiname %s", path);
        ClearPaths();
        return false;
    }
    return true;
}

void CCorrectionMatrixSet::ReadSamplingPoints(const std::string& path)
{
    std::unique_ptr<xmlDoc, DocFree> doc(CXmlLibWrapper::ParseFile(path.c_str()));
    if (!doc)
        return;
    // Reset first, so that a "row" from an earlier file does not outlive a file without the
    // attribute.
    m_strSplitMode = "column";
    xmlNode* root = CXmlLibWrapper::GetRootElement(doc.get());
    xmlNode* first = root ? CXmlLibWrapper::GetChildren(root) : nullptr;
    // Only the root's first child is considered. If it is no element, the numbers keep their
    // previous values.
    if (!first || first->type != XML_ELEMENT_NODE)
        return;
    // An attribute that is missing leaves its member as it was.
    auto read = [first](const char* attribute, auto apply) {
        qx::XmlText value(CXmlLibWrapper::GetProp(first, attribute));
        if (value)
            apply(value.get());
    };
    read("rows", [this](const char* v) { m_nRows = ReadInt(v); });
    read("columns", [this](const char* v) { m_nColumns = ReadInt(v); });
    read("xmax", [this](const char* v) { m_fXMax = ReadFloat(v); });
    read("ymax", [this](const char* v) { m_fYMax = ReadFloat(v); });
    read("headrotation", [this](const char* v) { m_fHeadRotation = ReadFloat(v); });
    read("matrixsplit", [this](const char* v) { m_strSplitMode = Lower(v) == "row" ? "row" : "column"; });
}

bool CCorrectionMatrixSet::LoadFirstMatrix()
{
    if (m_strFirstMatrix.empty())
        return false;
    m_lens.Load(m_strFirstMatrix);
    return true;
}

bool CCorrectionMatrixSet::LoadSecondMatrix()
{
    // The fallback name is also stored, so Apply finds a second path afterwards.
    if (m_strSecondMatrix.empty())
        m_strSecondMatrix = "Matrix2.xml";
    m_lens.Load(m_strSecondMatrix);
    return true;
}

bool CCorrectionMatrixSet::Apply()
{
    // The steps divide by rows - 1 and columns - 1.
    if (m_nRows < 2 || m_nColumns < 2 || m_nRows > kMaxGridSide || m_nColumns > kMaxGridSide ||
        m_strFirstMatrix.empty() || m_strSecondMatrix.empty())
        return false;
    // With an xmax of 50 mm and 11 columns: 500000 units doubled, divided by 10, is a step of
    // 100000 units or 10 mm.
    const long long dx = (static_cast<long long>(m_fXMax * kUnitsPerMm) * 2) / (m_nColumns - 1);
    const long long dy = (static_cast<long long>(m_fYMax * kUnitsPerMm) * 2) / (m_nRows - 1);
    // A step of 0 would keep the loops below from ever ending.
    if (dx <= 0 || dy <= 0)
        return false;
    const long long right = (m_nColumns - 1) * dx / 2;
    const long long left = -right;
    const long long top = (m_nRows - 1) * dy / 2;
    const long long bottom = -top;

    CLensCompensation& lens = m_lens;
    CCacheDC dc;
    // The device draws with the set's table, not the one it would look up itself.
    auto takeTable = [&] {
        bool identity = true;
        CLensCompensation::TablePtr table = lens.GetTable(identity);
        dc.SetLensTable(std::move(table), identity);
    };
    dc.m_ToTable.Rotate(m_fHeadRotation);
    // The inversion comes after the rotation so that it covers the angle as well.
    dc.m_FromTable.Rotate(m_fHeadRotation);
    dc.m_FromTable.Invert();
    if (!lens.Load(m_strFirstMatrix))
        return false;
    takeTable();

    // Indexed by column first, then row; WriteGrid reads it in the same order.
    std::vector<std::vector<int>> gridX(m_nColumns, std::vector<int>(m_nRows, 0));
    std::vector<std::vector<int>> gridY = gridX;
    auto compute = [&](long long x, long long y, int column, int row) {
        if (column < 0 || column >= m_nColumns || row < 0 || row >= m_nRows)
            return;
        int32_t cx = static_cast<int32_t>(x);
        int32_t cy = static_cast<int32_t>(y);
        dc.CompensatePoint(cx, cy);
        // Stores the point mirrored about its nominal position, which reverses the shift: if 1000
        // is compensated to 1010, the grid holds 990.
        gridX[column][row] = static_cast<int>(2 * x - cx);
        gridY[column][row] = static_cast<int>(2 * y - cy);
    };
    bool second = false;
    bool loaded = true;
    // Switches to the second matrix at most once, from inside the loops. The loading result is
    // kept in loaded and judged after them.
    auto takeSecond = [&] {
        if (second)
            return;
        second = true;
        loaded = lens.Load(m_strSecondMatrix);
        takeTable();
    };
    if (m_strSplitMode == "row") {
        int row = 0;
        for (long long y = top; y >= bottom; y -= dy, ++row) {
            // Rows run from the top down: those above the axis use the first matrix, the axis
            // itself and those below the second.
            if (y <= 0)
                takeSecond();
            int column = 0;
            for (long long x = left; x <= right; x += dx, ++column)
                compute(x, y, column, row);
        }
    } else if (m_strSplitMode == "column") {
        int column = 0;
        for (long long x = left; x <= right; x += dx, ++column) {
            // Columns left of the axis use the first matrix, the axis and those to its right the
            // second.
            if (x >= 0)
                takeSecond();
            int row = 0;
            for (long long y = bottom; y <= top; y += dy, ++row)
                compute(x, y, column, row);
        }
    }
    // Does nothing if a loop has already switched. Otherwise it loads the second matrix here, so a
    // file that fails to load still makes Apply fail before anything is written.
    takeSecond();
    if (!loaded)
        return false;
    // Coord_Y.txt is written only after Coord_X.txt has succeeded, so a failure can leave the
    // first file alone.
    return WriteGrid("Coord_X.txt", gridX) && WriteGrid("Coord_Y.txt", gridY);
}

bool CCorrectionMatrixSet::WriteGrid(const std::string& name, const std::vector<std::vector<int>>& grid) const
{
    std::string text;
    for (int row = 0; row < m_nRows; ++row) {
        for (int column = 0; column < m_nColumns; ++column) {
            char number[48];
            const double value = static_cast<double>(grid[column][row]) / kUnitsPerMm;
            // to_chars writes a decimal point whatever the locale; 12345 units become "1.2345".
            const auto result = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 4);
            text.append(number, result.ptr);
            text.push_back('\t');
        }
        text.push_back('\n');
    }
    const std::filesystem::path file =
        m_strOutputFolder.empty() ? std::filesystem::path(name) : std::filesystem::path(m_strOutputFolder) / name;
    // Binary mode keeps the line ends as a plain "\n" on Windows too.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the test, so that an error in writing out the buffer is noticed.
    out.flush();
    if (!out) {
        std::cerr << "correction grid: " << file.string() << " cannot be written\n";
        return false;
    }
    return true;
}
