/*
 * Rewraps an SVG document in a header, title and transform group of its own. WrapSvg() opens both
 * streams, takes the input into memory up to kBufferSize, drops its opening part and writes the
 * rest inside the group. CloseFiles() then ends the streams held in m_pIn, m_pOut and m_pSvgLog,
 * and its result becomes that of the whole run.
 */
#include "tools/converter/Vecturn.h"

#include "tools/common/ToolCommon.h"

#include <cerrno>
#include <string>

using qx::tools::EscapeXml;
using qx::tools::Fixed;

// Leaves the svg element open; the input's own "</svg>", copied by WrapSvg(), closes it.
std::string Vecturn::SvgHeader() const
{
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\n"
           "<!DOCTYPE svg SYSTEM \"../XML_Schema/svg10.dtd\">\n"
           "<svg width=\"100%\" height=\"100%\" xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n";
}

// Reads at most kBufferSize bytes of f.
static bool ReadAtMost(std::FILE* f, std::string& text, std::size_t limit)
{
    char chunk[65536];
    while (text.size() < limit) {
        // With a limit of 100000 the first pass asks for 65536 bytes and the second for 34464.
        size_t want = std::min(sizeof chunk, limit - text.size());
        size_t got = std::fread(chunk, 1, want, f);
        text.append(chunk, got);
        // A short read means end of file or an error; only ferror() tells them apart.
        if (got < want)
            return !std::ferror(f);
    }
    // The limit was reached; whatever follows in the stream stays unread and this counts as
    // success.
    return true;
}

int Vecturn::WrapSvg()
{
    m_pIn = m_sInput == "-" ? m_pStdIn : std::fopen(m_sInput.c_str(), "rb");
    if (!m_pIn)
        return Fail(kOpenOutputFailed, "Open output file " + m_sInput + " failed.", errno);
    m_pOut = m_sOutput.empty() ? m_pStdOut : std::fopen(m_sOutput.c_str(), "wb");
    if (!m_pOut)
        return Fail(kOpenOutputFailed, "Open output file " + m_sOutput + " failed.", errno);

    std::string text;
    if (!ReadAtMost(m_pIn, text, kBufferSize))
        return Fail(kReadFailed, "Read input file " + m_sInput + " failed.", errno);

    const size_t svg = text.find("<svg");
    const size_t tagEnd = svg == std::string::npos ? svg : text.find('>', svg);
    const size_t end = text.find("</svg>");
    if (tagEnd != std::string::npos && end != std::string::npos) {
        size_t content = tagEnd + 1;
        size_t desc = text.find("</desc>", content);
        // 7 is the length of "</desc>", so the content starts just behind it.
        if (desc != std::string::npos)
            content = desc + 7;
        // SVG applies the rightmost transform first: with scale 2 and offset 3, x = 1 becomes (1 +
        // 3) * 2 = 8.
        std::string head = SvgHeader() + "<title> Logo " + EscapeXml(m_sInput) + " </title>\n" +
                           "<g transform=\"scale(" + Fixed(m_dScaleX, 7) + "," + Fixed(m_dScaleY, 7) +
                           "), translate(" + Fixed(m_dOffsetX, 7) + "," + Fixed(m_dOffsetY, 7) + ")\">\n";
        std::fwrite(head.data(), 1, head.size(), m_pOut);
        // The content ends at "</svg>"; when "</desc>" lies beyond it, nothing is left of it.
        if (content < end)
            std::fwrite(text.data() + content, 1, end - content, m_pOut);
        std::fputs("</g>\n", m_pOut);
        std::fwrite(text.data() + end, 1, text.size() - end, m_pOut);
    }
    return CloseFiles();
}

int Vecturn::CloseFiles()
{
    if (m_pIn && m_pIn != m_pStdIn && std::fclose(m_pIn) != 0) {
        m_pIn = nullptr;
        return Fail(kCloseInputFailed, "Close input file " + m_sInput + " failed.", errno);
    }
    m_pIn = nullptr;
    std::FILE* out = m_pOut;
    m_pOut = nullptr;
    // Standard output is flushed but stays open. Buffered data may only fail to be written here,
    // so the result of the flush or close has to be checked.
    const bool outOk = out == m_pStdOut ? std::fflush(out) == 0 && !std::ferror(out) : std::fclose(out) == 0;
    if (!outOk)
        return Fail(kCloseOutputFailed, "Close output file " + m_sOutput + " failed.", errno);
    if (m_pSvgLog) {
        std::FILE* log = m_pSvgLog;
        m_pSvgLog = nullptr;
        if (std::fclose(log) != 0)
            return Fail(kCloseOutputFailed, "Close output file " + m_sOutput + " failed.", errno);
    }
    return kOk;
}
