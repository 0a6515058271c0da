#pragma once
#include <string_view>

namespace qx {

// Receives the contours of one HP-GL pass, in text units (not yet scaled).
class HpglSink {
public:
    virtual ~HpglSink() = default;
    virtual void BeginContour(double x, double y) = 0;
    virtual void AddPoint(double x, double y) = 0;
};

// One pass over HP-GL text: IN, PA, PR, PU, PD, AA, AR and CI; other
// characters, unknown commands and malformed numbers are skipped. Numbers are
// read in the C locale's form; non-finite or out-of-range numbers count as
// unreadable, and an arc is cut into at most kMaxArcChords chords.
// Returns the largest absolute coordinate of the points drawn or generated.
class HpglReader {
public:
    static constexpr int kMaxArcChords = 7200;  // ten full turns at the finest chord angle
    // Arc points of one text at most; further arcs are left out (a few
    // bytes of text must not turn into gigabytes of contours).
    static constexpr long kMaxArcPoints = 1L << 22;
    static constexpr double kEpsilon = 1.1920929e-7;

    // sink may be null (measuring pass).
    static double Pass(std::string_view text, HpglSink* sink);
};

}  // namespace qx
