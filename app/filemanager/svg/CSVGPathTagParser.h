#pragma once
#include <string_view>

// The parser of one path's "d" text: the commands M, m, L, l, C, c, Z and z (a letter
// followed by its coordinate pairs, repeated while numbers follow). It hands the segments
// to the converter's subclass in the file's coordinates, not yet transformed.
//
// An M only remembers its point as the start S: the move is performed when the next
// command comes, so that "M10 10 20 20 L30 30" draws one line from (20, 20); a move still
// pending at the end is never performed. Z draws back to S and closes while `closable`.
// Numbers are runs of 1 to 12 characters of "0-9 . - + e E" read for their leading number
// (so "10-20" is 10). An error stops this one text with one line on the error sink
// (SvgErrorSink.h) and makes Parse false; EndPath is not called then.
class CSVGPathTagParser {
public:
    // The errors and their lines.
    enum Error { kNotInitialised = 1, kMemory = 2, kUnknownAttribute = 3, kSyntax = 4 };
    static const char* ErrorLine(int error);

    CSVGPathTagParser() = default;
    CSVGPathTagParser(const CSVGPathTagParser&) = delete;
    CSVGPathTagParser& operator=(const CSVGPathTagParser&) = delete;
    virtual ~CSVGPathTagParser() = default;

    // True when the whole text was read (EndPath called).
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

    void ReadNumber(float& value);
    void ReadPair(float& x, float& y);
    void MoveTo(float x, float y);
    void RequireStarted() const;

    std::string_view m_data;
    std::size_t m_pos = 0;
    float m_fStartX = 0.0f;
    float m_fStartY = 0.0f;
    float m_fCurrentX = 0.0f;
    float m_fCurrentY = 0.0f;
    bool m_bStarted = false;
    bool m_bClosable = true;
    bool m_bMovePending = false;
    char m_cCommand = 0;
    int m_error = 0;
};
