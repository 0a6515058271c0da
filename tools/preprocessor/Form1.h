#pragma once
#include "tools/preprocessor/EposculpLog.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class IProcessRunner;
struct _xmlDoc;
struct _xmlNode;

// Where the pre-processor finds its files and the outside programs. Program paths are
// absolute; nothing is looked up in PATH.
struct EposculpSetup {
    std::string logPath;
    // The first of these that exists is read (the data root's rewritten copy first).
    std::vector<std::string> parameterFiles;
    std::string setupAi;
    std::string vecturn;
    std::string gs = "/usr/bin/gs";
    std::string identify = "/usr/bin/identify";
    std::string convert = "/usr/bin/convert";
    std::string potrace = "/usr/bin/potrace";
    // The outside DWG/DXF converter; none by default.
    std::string dxfConverter;

    // The installed layout around the program folder toolDir.
    static EposculpSetup ForInstallation(const std::string& toolDir);
};

// One found bounding box.
struct BoxSlot {
    bool found = false;
    int16_t box[4] = {0, 0, 0, 0};
    double hiRes[4] = {0, 0, 0, 0};
};

// The import pre-processor: turns a drawing or image into a file the marking software
// imports (traced or documented AI, SVG for DXF and DWG, AI for MCL). The run state lives
// here; a run is linear and ends the program.
class Form1 {
public:
    static constexpr const char* kName = "Eposculp";
    static constexpr const char* kVersion = "1.10.3";
    static constexpr const char* kDate = "October 16, 2006";

    enum Mode : int { kNoMode = -1, kPlotAi = 0, kPixelTrace = 1, kPlainAi = 2 };

    // Creates the log at once; the run starts with Run.
    Form1(EposculpSetup setup, IProcessRunner& runner);
    ~Form1();
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // args[0] is the program; then the options, the input and the output name. Returns the
    // exit status: 0 when the output file exists (or for the version request), else 1.
    int Run(const std::vector<std::string>& args);

    // The PostScript and DXF steps, also for tests.
    bool ScanBoundingBox(const std::string& file, int slot);
    bool ReadDxfExtents(const std::string& file);
    void ConvertToDosLineEnds(const std::string& file);
    void WriteEpsHeader(const std::string& source, const std::string& target);
    void WriteEpsTrailer(const std::string& prolog, const std::string& body, const std::string& target);
    void ReplaceBoundingBox(const std::string& source, const std::string& target);
    // Runs one program; the log keeps the argument vector, quoted, as the batch line.
    int RunAndWait(const std::vector<std::string>& argv, const std::string& stdoutFile = {},
                   const std::string& stderrFile = {});

    // Run state, readable by tests.
    int m_nMode = kNoMode;
    double m_dThreshold = -1;
    int m_nSizeKind = 0;
    double m_dTargetWidth = 0, m_dTargetHeight = 0;
    double m_dResolution = 0;
    std::string m_sInput, m_sOutput;
    bool m_bIsBitmap = false;
    bool m_bPreprocessed = false;
    double m_dDxfExtents[4] = {0, 0, 0, 0};
    BoxSlot m_Boxes[5];
    bool m_bConverterResult = false;
    double m_dScaleK = 0;

private:
    bool LoadParameters();
    bool ReadOptions(const std::string& options);
    bool RefuseSharedNames();
    void CleanUp();
    void DxfPath(const std::string& kind);  // Form1Dxf.cpp
    void MclPath();
    void RasterPath(const std::string& letters);  // Form1Raster.cpp
    bool WriteGeometry(const std::string& ai, const std::string& geo);
    int Density(int density, double width, double height);
    // " /name text" style options of a node's children: (name, text) pairs, document order.
    _xmlNode* Select(const char* xpath);
    bool NodeOptions(const char* xpath, std::vector<std::pair<std::string, std::string>>& out);
    void Stop();
    bool Copy(const std::string& from, const std::string& to);
    std::string DataBlockHead();
    double Seconds(std::chrono::steady_clock::time_point since) const;

    EposculpSetup m_Setup;
    IProcessRunner& m_Runner;
    EposculpLog m_Log;
    _xmlDoc* m_pParameters = nullptr;
    std::chrono::steady_clock::time_point m_start;
    std::string m_sResult;  // the file whose presence means success
};

// The first line of an identify output: "width height format" (leading blanks skipped).
// False when the two numbers are not there.
bool ParseGeometryLine(const std::string& line, double& width, double& height, std::string& format);
