// Generated valid templates (the input's bytes make the generator's choices) through the
// data tree and back on both routes, judged by what they mark: the rewriting reader's text
// marks what the template marks, and the text written back from the elements marks the
// same, or the route refuses the template with a reason. A template the generator writes
// that does not build is the generator's fault; a silent difference is a finding.
#include "tests/core/templatetext/xml/RoundTrip.h"
#include "tests/core/templatetext/xml/RouteTemplates.h"
#include "tests/support/marks/MarkRecords.h"
#include "tests/support/marks/MarksDatabase.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)qx::test::MarksDatabase();
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    CPerDatabase& db = qx::test::MarksDatabase();
    const std::string text = qx::test::GenerateRouteTemplate(data, size);
    const qx::test::Marks given = qx::test::BuildMarks(db, text);
    if (!given.built) {
        std::fprintf(stderr, "generated template does not build: %s\n%s\n", given.error.c_str(), text.c_str());
        __builtin_trap();
    }
    for (const bool uids : {false, true}) {
        const std::string routed = uids ? qx::test::WithUids(db, text) : text;
        std::string report;
        if (uids && !(report = qx::test::CompareMarks(given, qx::test::BuildMarks(db, routed))).empty()) {
            std::fprintf(stderr, "rewritten: %s\n%s\n", report.c_str(), routed.c_str());
            __builtin_trap();
        }
        const qx::test::TreeTrip trip = qx::test::ThroughTree(db, routed);
        if (!trip.written) {
            if (trip.readerRefusal.empty() && trip.writerRefusal.empty()) {
                std::fprintf(stderr, "%s: refused without a reason\n%s\n", uids ? "uids" : "plain", text.c_str());
                __builtin_trap();
            }
            continue;
        }
        report = qx::test::CompareMarks(given, qx::test::BuildMarks(db, *trip.written));
        if (!report.empty()) {
            std::fprintf(stderr, "%s: %s\n%s\nwritten:\n%s\n", uids ? "uids" : "plain", report.c_str(), text.c_str(),
                         trip.written->c_str());
            __builtin_trap();
        }
    }
    return 0;
}
