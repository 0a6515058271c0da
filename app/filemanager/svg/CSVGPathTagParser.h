#pragma once
#include <string_view>

// The parser of one path's "d" text: the whole path grammar of SVG (M, L, H, V, C, S, Q,
// T, A and Z, absolute and relative; SVG++'s grammar reads it). It hands the segments to
// the converter's subclass in the file's coordinates, absolute, not yet transformed:
// lines as LineTo, cubic curves as CurveTo; quadratic curves are raised to cubics and
// elliptical arcs become cubics of at most a quarter turn each (an arc with a zero
// radius is a line, one back to its own start nothing, radii too small are enlarged, as
// SVG says).
//
// A move is performed when the next segment comes, so that a move still pending at the
// end draws nothing; each move starts a subpath that a Z closes (back to the subpath's
// start) while `closable` is set. An error stops the text with one line on the error sink
// (SvgErrorSink.h) and makes Parse false; what was read before it stays handed over, as
// SVG renders a path up to its first error, and EndPath is called (not after kMemory).
class CSVGPathTagParser {
public:
    // The errors and their lines.
    enum Error { kNotInitialised = 1, kMemory = 2, kUnknownAttribute = 3, kSyntax = 4 };
    static const char* ErrorLine(int error);

    CSVGPathTagParser() = default;
    CSVGPathTagParser(const CSVGPathTagParser&) = delete;
    CSVGPathTagParser& operator=(const CSVGPathTagParser&) = delete;
    virtual ~CSVGPathTagParser() = default;

    // True when the whole text was read.
    bool Parse(std::string_view data);
    // The error of the last Parse; 0 after success.
    int GetError() const { return m_error; }

    // A segment; must set the current point to (x1, y1). A move is a segment from the
    // point to itself that is not drawn.
    virtual void LineTo(float x0, float y0, float x1, float y1, bool draw) = 0;
    // A cubic curve from the current point.
    virtual void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3, bool draw) = 0;
    // After the closing segment of a Z while `closable` is set.
    virtual void ClosePolygon() = 0;
    // The end of the text.
    virtual void EndPath() = 0;

    float GetCurrentX() const { return m_fCurrentX; }
    float GetCurrentY() const { return m_fCurrentY; }
    void SetCurrentPoint(float x, float y)
    {
        m_fCurrentX = x;
        m_fCurrentY = y;
    }
    bool IsStarted() const { return m_bStarted; }
    bool IsClosable() const { return m_bClosable; }
    void SetClosable(bool closable) { m_bClosable = closable; }

protected:
    // Stops the parse with the error (a subclass that could not allocate: kMemory).
    [[noreturn]] static void Fail(int error);

private:
    struct Failure {
        int error;
    };
    // Takes the grammar's absolute segments.
    struct Events;

    void OnMove(double x, double y);
    void OnLine(double x, double y);
    void OnCubic(double x1, double y1, double x2, double y2, double x3, double y3);
    void OnArc(double rx, double ry, double rotation, bool large, bool sweep, double x, double y);
    void OnClose();
    void PerformPendingMove();
    void MoveTo(float x, float y);
    void RequireStarted() const;

    float m_fStartX = 0.0f;
    float m_fStartY = 0.0f;
    float m_fCurrentX = 0.0f;
    float m_fCurrentY = 0.0f;
    bool m_bStarted = false;
    bool m_bClosable = true;
    bool m_bMovePending = false;
    int m_error = 0;
};
