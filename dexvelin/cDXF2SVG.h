#pragma once
// The DXF-to-SVG converter library (libdexvelin.so): its one public class.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#define DEXVELIN_API __attribute__((visibility("default")))

// Converts an ASCII DXF drawing into an SVG file of a given size in centimetres. An object
// may convert any number of files, one at a time; each call starts afresh. Objects are
// independent: two threads may each use their own.
class DEXVELIN_API cDXF2SVG {
public:
    // Identity of the class.
    static constexpr const char* kProgId = "Dexvelin.cDXF2SVG";
    static constexpr const char* kClassId = "{1669C2FB-8F5C-4E18-8BA1-8BD1035C54EC}";
    static constexpr const char* kInterfaceId = "{FF715F8D-69A4-4C45-B355-83E0F4613FF0}";
    static constexpr const char* kTypeLibraryId = "{7F53DE20-9C4F-46C7-A2C1-AE3BE8CC1C7E}";
    static constexpr const char* kTypeLibraryName = "Dexvelin";
    static constexpr int kTypeLibraryMajor = 1;
    static constexpr int kTypeLibraryMinor = 0;
    static constexpr int32_t kTypeLibraryLocale = 0x409;
    static constexpr int32_t kConvertDispId = 0x60030006;
    static constexpr const char* kDescription = "Converts DXF to SVG";
    static constexpr const char* kFileVersion = "0.0.0.4";

    // Receives the description of a failed conversion.
    using ErrorHook = std::function<void(const std::string& description)>;

    cDXF2SVG();
    ~cDXF2SVG();
    cDXF2SVG(const cDXF2SVG&) = delete;
    cDXF2SVG& operator=(const cDXF2SVG&) = delete;

    // Reads sDXFFile and writes sSVGFile, WidthCm x HeightCm centimetres; true when the SVG
    // file was written completely. An existing sSVGFile is removed first. False without a
    // message when sDXFFile is empty, missing or empty, a size is 0 or sSVGFile is empty.
    // Any other failure gives false, lastError() and one call of the error hook, and leaves
    // no SVG file behind.
    bool ConvertDXF2SVG(const std::string& sDXFFile, const std::string& sSVGFile,
                        float WidthCm = 12.0f, float HeightCm = 12.0f);

    // Why the last conversion failed; empty after one that succeeded or failed silently.
    const std::string& lastError() const { return m_lastError; }
    // The entities of the last conversion's drawing that it did not draw (LWPOLYLINE, HATCH,
    // ELLIPSE, MTEXT, the ATTRIB texts of inserts, ...), by keyword with how many of each;
    // also after a failure, as far as the drawing was read. Empty when everything was drawn.
    const std::map<std::string, int64_t>& skippedEntities() const { return m_skipped; }
    // The same as lines "LWPOLYLINE: 157", by keyword.
    std::string skippedReport() const;
    // Default: one line on standard error. An empty hook reports nowhere.
    void SetErrorHook(ErrorHook hook);
    // Size of the display in pixels, from which the default stroke width follows; without one
    // (0 x 0, the default) lines are 0.001 drawing units wide.
    void SetDisplaySize(int32_t widthPx, int32_t heightPx);

private:
    void Fail(const std::string& description);

    std::string m_lastError;
    std::map<std::string, int64_t> m_skipped;
    ErrorHook m_errorHook;
    int32_t m_displayWidthPx = 0;
    int32_t m_displayHeightPx = 0;
};

// Creates an object of the class named progId ("Dexvelin.cDXF2SVG"); null for any other
// name. The caller owns the object (delete it, or use CreateDexvelinObject).
extern "C" DEXVELIN_API cDXF2SVG* DexvelinCreateObject(const char* progId);

inline std::unique_ptr<cDXF2SVG> CreateDexvelinObject(std::string_view progId) {
    return std::unique_ptr<cDXF2SVG>(DexvelinCreateObject(std::string(progId).c_str()));
}
