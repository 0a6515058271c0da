#pragma once
#include <chrono>
#include <string>
#include <string_view>

// Runs the outside converters that turn drawings into importable files: pstoedit for
// PostScript, EPS and PDF, our import pre-processor for everything else. The
// programs start with an argument vector (no shell); options are split at blanks and
// every path is one argument.

// Converts the file at path into "<temp folder>/<outName>". 0 and path replaced by
// the output file on success; -1 and path unchanged otherwise. An empty output means
// Ghostscript is missing: the message sink is told so.
int RunImportConverter(std::string& path, std::string_view outName);

// Writes options as "pstoedit/aiimport.cmd" under the data root, converts, and
// deletes the command file again whatever happens; the result of RunImportConverter.
int RunImportConverterScript(std::string& path, std::string_view outName,
                             std::string_view options);

namespace qx {

// The report the import pre-processor leaves beside its output (the output's name with
// ".skipped" for its extension): what the drawing held that its conversion did not draw,
// one kind a line ("LWPOLYLINE: 157"). No file when nothing was left out.
std::string ImportSkippedReportPath(const std::string& output);
// The report beside that output, at most 64 KiB of it; empty when there is none.
std::string ReadImportSkippedReport(const std::string& output);

// Where the converters are found. Empty fields mean the default: the program
// folder's "pstoedit/<name>", then "<name>" in PATH, for "pstoedit" and "Eposculp".
struct ConverterSetup {
    std::string pstoedit;
    std::string preprocessor;
    std::chrono::milliseconds timeout{300000};
};

// Replaces the converter set-up for the whole process (tests, installations with
// other paths). ConverterSetup{} restores the defaults.
void SetConverterSetup(ConverterSetup setup);

}  // namespace qx
