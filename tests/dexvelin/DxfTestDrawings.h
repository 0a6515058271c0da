/*
 * Builds small DXF drawings as text for the tests and splits CR LF text into lines. A DXF file is
 * a run of pairs, a group code on one line and its value on the next. The helpers all end up in
 * the string overload of G, which appends to one buffer and returns the builder, so calls can be
 * chained. Nothing checks order or nesting: the caller opens and closes sections and blocks, and
 * may leave a drawing incomplete on purpose.
 */
#pragma once
#include <charconv>
#include <string>
#include <vector>

namespace qx::test {

// Builds DXF text group by group, lines ended by LF.
class DxfText {
public:
    DxfText& G(int code, const std::string& value) {
        m_text += std::to_string(code) + "\n" + value + "\n";
        return *this;
    }
    // std::to_chars gives the shortest text that reads back as the same double, whatever the
    // locale: 0.5 becomes "0.5" even under a decimal comma.
    DxfText& G(int code, double value) {
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        return G(code, std::string(buffer, end));
    }
    DxfText& Line(double x1, double y1, double x2, double y2, int colour = -1,
                  const std::string& layer = "0") {
        G(0, "LINE").G(8, layer);
        // A negative colour leaves group 62 out; 0 and 256 are written.
        if (colour >= 0) G(62, std::to_string(colour));
        return G(10, x1).G(20, y1).G(11, x2).G(21, y2);
    }
    DxfText& Extents(double x1, double y1, double x2, double y2) {
        return G(9, "$EXTMIN").G(10, x1).G(20, y1).G(9, "$EXTMAX").G(10, x2).G(20, y2);
    }
    DxfText& Section(const std::string& name) { return G(0, "SECTION").G(2, name); }
    DxfText& EndSection() { return G(0, "ENDSEC"); }
    DxfText& Layer(const std::string& name, int colour) {
        return G(0, "LAYER").G(2, name).G(70, "0").G(62, std::to_string(colour));
    }
    DxfText& Block(const std::string& name, double baseX = 0, double baseY = 0) {
        return G(0, "BLOCK").G(8, "0").G(2, name).G(70, "0").G(10, baseX).G(20, baseY);
    }
    DxfText& EndBlock() { return G(0, "ENDBLK"); }
    DxfText& Insert(const std::string& block, double x, double y, double scale = 1,
                    double rotation = 0, int colour = -1) {
        G(0, "INSERT").G(8, "0").G(2, block).G(10, x).G(20, y);
        if (scale != 1) G(41, scale).G(42, scale);
        if (rotation != 0) G(50, rotation);
        if (colour >= 0) G(62, std::to_string(colour));
        return *this;
    }
    DxfText& Eof() { return G(0, "EOF"); }
    const std::string& str() const { return m_text; }

private:
    std::string m_text;
};

// The lines of a text ended by CR LF (the last, unended piece included).
inline std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A lone LF ends no line: "a\r\nb" gives "a" and "b", "a\r\n" only "a".
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace qx::test
