/*
 * Runs each conversion through a new DxfConversion: read, measure if the header gave no extents,
 * write. Library and standard exceptions raised on the way become a false result, a stored message
 * and a call of the error hook.
 */
#include "dexvelin/cDXF2SVG.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "dexvelin/internal/DxfConversion.h"
#include "dexvelin/internal/ModGen.h"
#include "dexvelin/internal/RuntimeError.h"

namespace {

void ReportToStandardError(const std::string& description) {
    std::fprintf(stderr, "Dexvelin: %s\n", description.c_str());
}

// Both names reach one existing file (also through links or another spelling).
bool SameFile(const std::string& a, const std::string& b) {
    // Equal names count as the same file even when nothing exists under them.
    if (a == b) return true;
    struct stat sa {}, sb {};
    // stat follows links, so device and inode identify the file itself rather than its name.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

cDXF2SVG::cDXF2SVG() : m_errorHook(ReportToStandardError) {}

cDXF2SVG::~cDXF2SVG() = default;

void cDXF2SVG::SetErrorHook(ErrorHook hook) { m_errorHook = std::move(hook); }

// Only stored here; the next conversion copies both values into its options.
void cDXF2SVG::SetDisplaySize(int32_t widthPx, int32_t heightPx) {
    m_displayWidthPx = widthPx;
    m_displayHeightPx = heightPx;
}

std::string cDXF2SVG::skippedReport() const {
    std::string report;
    for (const auto& [kind, count] : m_skipped) {
        // The newline goes before every line but the first, so the report does not end in one.
        if (!report.empty()) report += '\n';
        report += kind + ": " + std::to_string(count);
    }
    return report;
}

void cDXF2SVG::Fail(const std::string& description) {
    // Stored before the hook runs, so the hook can already read lastError().
    m_lastError = description;
    if (m_errorHook) m_errorHook(description);
}

bool cDXF2SVG::ConvertDXF2SVG(const std::string& sDXFFile, const std::string& sSVGFile,
                              float WidthCm, float HeightCm) {
    using qx::dexvelin::RuntimeError;
    m_lastError.clear();
    m_skipped.clear();
    // Removing the output first would delete the drawing itself.
    if (!sDXFFile.empty() && !sSVGFile.empty() && SameFile(sDXFFile, sSVGFile)) {
        Fail("The SVG file \"" + sSVGFile + "\" is the DXF file");
        return false;
    }
    // Comes before the checks below, so a call they turn down does not leave an old SVG that looks
    // like its result.
    ModGen::RemoveFile(sSVGFile);
    if (sDXFFile.empty() || !ModGen::FileNotEmpty(sDXFFile)) return false;
    if (WidthCm == 0.0f || HeightCm == 0.0f) return false;

    qx::dexvelin::ConversionOptions options;
    options.displayWidthPx = m_displayWidthPx;
    options.displayHeightPx = m_displayHeightPx;
    try {
        qx::dexvelin::DxfConversion conversion(options);
        // What was not drawn is known as far as the drawing was read, also after a fault.
        struct KeepSkipped {
            qx::dexvelin::DxfConversion& conversion;
            std::map<std::string, int64_t>& skipped;
            // Runs when the inner block is left by return or by exception, while conversion still
            // exists, because keep is declared after it.
            ~KeepSkipped() { skipped = std::move(conversion.Skipped); }
        } keep{conversion, m_skipped};
        try {
            conversion.ReadDxfFile(sDXFFile);
            if (!conversion.ExtentsKnown) conversion.MeasureDrawing();
            return conversion.WriteSVG(sSVGFile, WidthCm, HeightCm);
        } catch (...) {
            // Removes the partly written SVG for any kind of exception, then lets the handlers
            // below report it.
            conversion.Abandon();
            throw;
        }
    } catch (const RuntimeError& e) {
        Fail(e.Description());
    } catch (const std::bad_alloc&) {
        // Has to precede std::exception, its base class, which would otherwise catch it.
        Fail(RuntimeError::DefaultDescription(qx::dexvelin::ErrorCode::OutOfMemory));
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    return false;
}

extern "C" cDXF2SVG* DexvelinCreateObject(const char* progId) {
    if (progId == nullptr || std::strcmp(progId, cDXF2SVG::kProgId) != 0) return nullptr;
    // Null can therefore also mean that memory ran out.
    return new (std::nothrow) cDXF2SVG();
}
