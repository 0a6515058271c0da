#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The console vector converter: wraps an SVG drawing into a scale-and-translate group and
// turns MCL files into Illustrator or SVG files. Beside the output it writes an HTML log and
// an SVG log; failures end the run with a negative code (the exit status is its low byte).
class Vecturn {
public:
    static constexpr const char* kName = "Vecturn";
    static constexpr const char* kVersion = "1.3.0";
    static constexpr const char* kDate = "February 25, 2006";
    static constexpr std::size_t kBufferSize = 33554432;
    // From this many line records on, an MCL-to-AI run keeps its polylines out of the SVG log.
    static constexpr long long kSvgLogLineLimit = 5000;

    enum Code : int {
        kOk = 0,
        kLogFailed = -1,
        kUnknownInputFormat = -31001,
        kUnknownOutputFormat = -31002,
        kNoInputFormat = -31003,
        kNoOutputFormat = -31004,
        kNoInputFile = -31005,
        kNoOutputFile = -31006,
        kNoMode = -31007,
        kUnknownMode = -31008,
        kUnknownParameter = -31009,
        kNoBuffer = -31010,
        kInputTooLarge = -31011,
        kReadFailed = -31012,
        kCloseInputFailed = -31013,
        kCloseOutputFailed = -31014,
        kUnknownMclCommand = -31015,
        kOpenInputFailed = -31016,
        kOpenOutputFailed = -31017,
        kVersionFileFailed = -31019,
        kMissingValue = -31020,
    };

    enum Format : int { kNone = 0, kAI = 1, kSVG = 2, kPS = 3, kEPS = 4, kPDF = 5, kHPGL = 6, kMCL = 7, kDXF = 8 };

    // The standard streams of the run; tests pass their own.
    explicit Vecturn(std::FILE* in = stdin, std::FILE* out = stdout, std::FILE* err = stderr);
    ~Vecturn();
    Vecturn(const Vecturn&) = delete;
    Vecturn& operator=(const Vecturn&) = delete;

    // args[0] is the program name. Returns the run's code.
    int Run(const std::vector<std::string>& args);

private:
    static constexpr int kDone = 1;  // Parse: nothing left to do

    // Command line and logs (Vecturn.cpp).
    int Parse(const std::vector<std::string>& args);
    int OpenLogs(const std::string& outputPath);
    void Message(const std::string& text);
    void Row(const std::string& key, const std::string& value);
    void Help();
    int Fail(int code, const std::string& message, int error = 0, bool commandLine = false);
    int CloseHtmlLog();

    // Conversions.
    int WrapSvg();  // VecturnSvg.cpp
    int ConvertMcl();  // VecturnMcl.cpp
    int ReadMcl(std::vector<unsigned char>& data);
    void Statistics(std::size_t fileSize);
    void Svg(const std::string& text, bool toOutput);
    std::string SvgHeader() const;
    int CloseFiles();

    std::FILE* m_pStdIn;
    std::FILE* m_pStdOut;
    std::FILE* m_pStdErr;
    std::chrono::steady_clock::time_point m_start;

    int m_nMode = 0;  // 0 EXE, 1 CGI
    bool m_bVerbose = false;
    bool m_bFlat = false;
    int m_nInputFormat = kNone;
    int m_nOutputFormat = kNone;
    bool m_bModeGiven = false;
    bool m_bInputGiven = false;
    bool m_bOutputGiven = false;
    double m_dScaleX = 0, m_dScaleY = 0, m_dOffsetX = 0, m_dOffsetY = 0;
    std::string m_sInput;
    std::string m_sOutput;  // empty: the standard output
    std::string m_sCommandLine;

    std::FILE* m_pHtmlLog = nullptr;
    std::FILE* m_pSvgLog = nullptr;
    std::FILE* m_pIn = nullptr;
    std::FILE* m_pOut = nullptr;

    // MCL state.
    int32_t m_nCurX = 0, m_nCurY = 0;
    int64_t m_nMinX = 0, m_nMinY = 0, m_nMaxX = 0, m_nMaxY = 0;
    int64_t m_nWidth = 0, m_nHeight = 0;
    long long m_nMoveAbs = 0, m_nMoveRel = 0, m_nLineAbs = 0, m_nLineRel = 0;
};
