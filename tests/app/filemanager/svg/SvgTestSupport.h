#pragma once
// Support for the tests of the SVG conversions: the error sink captured, converters whose
// Finish only records, imports of SVG texts, and a printed form of logo primitives.
#include <string>
#include <vector>

#include "app/filemanager/svg/CSVG2QXLang.h"
#include "app/filemanager/svg/CSVG2QXLogo.h"
#include "app/filemanager/svg/SvgErrorSink.h"
#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "tests/support/TestSupport.h"

namespace qx::test {

// What the conversions write to the error sink, for the scope.
class CapturedErrors {
public:
    CapturedErrors();
    ~CapturedErrors();
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;
    std::string text;

private:
    qx::svg::ErrorSink m_saved;
};

// Converters whose Finish stores nothing: it counts and succeeds.
class RecordingLogo : public CSVG2QXLogo {
public:
    RecordingLogo() : CSVG2QXLogo(nullptr, "L1") {}
    bool Finish() override
    {
        ++finished;
        return true;
    }
    int finished = 0;
};

class RecordingLang : public CSVG2QXLang {
public:
    RecordingLang() : CSVG2QXLang(m_noDatabase, "J1") {}
    bool Finish() override
    {
        ++finished;
        return true;
    }
    int finished = 0;

private:
    qx::UiHooks m_hooks;
    CDatabaseClient m_noDatabase{m_hooks};  // never used: Finish stores nothing
};

struct ImportOutcome {
    bool result = false;
    int error = 0;  // 0 when the import left it alone
};

// Writes the text to a file of its own and imports it through the converter.
ImportOutcome ImportSvg(const std::string& svg, CSVG2QXDBItem& converter);

// The logo's polygons, one line each: "closed|open V(x0,y0,x1,y1) S(p0 p1 p2 p3) A(rx,ry,cx,cy)"
// in whole micrometres.
std::vector<std::string> DescribeLogo(const CSVG2QXLogo& logo);

// An SVG document around the body.
std::string Svg(const std::string& body);

}  // namespace qx::test
