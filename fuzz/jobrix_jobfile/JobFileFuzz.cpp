// The job file reader on arbitrary input, as ImportJobXml reads a file: it fails only with its
// own error, and a job it read is written again in a form that reads back to the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "jobrix/FlexGrid.h"
#include "jobrix/GridColumns.h"
#include "jobrix/internal/JobFileFormat.h"
#include "jobrix/internal/Xml.h"

namespace {

using namespace qx::jobrix;

void SetUpHeader(FlexGrid& grid) {
    for (int col = 0; col < grid.Cols(); ++col) grid.SetTextMatrix(0, col, HeaderText(col));
}

// The dates as a job file writes them: two-digit years.
bool SameSettings(JobSettings a, JobSettings b) {
    if (FormatJobDate(a.Created) != FormatJobDate(b.Created) || FormatJobDate(a.Modified) != FormatJobDate(b.Modified))
        return false;
    a.Created = b.Created;
    a.Modified = b.Modified;
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string reason;
    XmlDocPtr doc = ParseXml(std::string_view(reinterpret_cast<const char*>(data), size), reason);
    FlexGrid grid(kGridRows, kGridCols);
    SetUpHeader(grid);
    JobSettings settings;  // a new job's dates, as the import starts from one
    settings.Created = settings.Modified = DateTime{2025, 12, 13, 9, 5, 0};
    try {
        ReadJobDocument(doc.get(), settings, grid);
    } catch (const JobFileError&) {
        return 0;
    }
    std::string written;
    try {
        written = WriteJobDocument(settings, grid);
    } catch (const JobFileError&) {
        return 0;  // a text the file cannot hold
    }
    XmlDocPtr again = ParseXml(written, reason);
    if (!again) std::abort();
    FlexGrid grid2(kGridRows, kGridCols);
    SetUpHeader(grid2);
    JobSettings settings2;
    try {
        ReadJobDocument(again.get(), settings2, grid2);
    } catch (const JobFileError&) {
        std::abort();
    }
    if (!SameSettings(settings, settings2)) std::abort();
    for (int row = 1; row < grid.Rows() && !grid.TextMatrix(row, kColAction).empty(); ++row)
        for (int col = kColAction; col <= kColDelay; ++col)
            if (grid.TextMatrix(row, col) != grid2.TextMatrix(row, col)) std::abort();
    return 0;
}
