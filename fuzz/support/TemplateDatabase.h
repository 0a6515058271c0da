#pragma once
// The database the template-text fuzzers read against: one stroke font,
// "STAND-1L", with a small glyph per printable ASCII code (none for other
// codes, so missing glyphs are reached too), and a vector logo "lg" of
// 2000 x 1000 (one rectangle around the origin), so that quoted text reaches
// the line and ring layouts and LOGO/LOGOMCL reach the logo items.
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"

#include <cstdio>
#include <memory>

namespace qx::fuzz {

// Made once per process and kept: the fuzzers read it on every input.
inline CPerDatabase* TemplateDatabase()
{
    static CPerDatabase* database = [] {
        auto* db = new CPerDatabase();
        qx::test::AddStrokeFont(*db, qx::test::kSlashMetrics, [](int code) {
            auto glyph = std::make_unique<CPolygroup>(nullptr, 4);
            if (code != ' ') {
                glyph->BeginContour(100, (code % 7) * 50 - 100);
                glyph->AddPoint(900, 700);
            }
            return glyph;
        });
        qx::test::AddTestLogo(*db);
        return db;
    }();
    return database;
}

// The start of a template-text fuzzer: the database made before the first
// input, and the reader's error lines kept off the fuzzer's output.
inline void StartTemplateFuzzer()
{
    (void)TemplateDatabase();
    std::freopen("/dev/null", "w", stdout);
}

}  // namespace qx::fuzz
