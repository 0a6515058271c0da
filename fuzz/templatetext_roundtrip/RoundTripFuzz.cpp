// Template text through the data tree and back: whatever the plain reader
// reads must come back from text → elements → text as the same model (the
// same objects with the same data and places), or be refused with a reason,
// both as a client writes it and with the uids the rewriting reader adds. A
// silent difference is a finding.
#include "fuzz/support/TemplateDatabase.h"
#include "tests/core/templatetext/xml/RoundTrip.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {
// 2 m in units of 0.0001 mm.
constexpr float kLargest = 2.0e7f;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::StartTemplateFuzzer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 14))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Objects larger than any marking field (a code of metre-wide modules)
    // cost the plain reader seconds to draw: that is the template reader's
    // fuzzer's concern (fuzz/findings), not the way through the data tree.
    const qx::test::TemplateModel model = qx::test::ReadModel(*qx::fuzz::TemplateDatabase(), text);
    if (!model.parsed)
        return 0;
    for (const qx::test::PathModel& path : model.paths)
        if (std::abs(path.m[0] * static_cast<float>(path.width)) > kLargest ||
            std::abs(path.m[3] * static_cast<float>(path.height)) > kLargest)
            return 0;
    for (const bool uids : {false, true}) {
        const qx::test::RoundTrip result = qx::test::CheckRoundTrip(*qx::fuzz::TemplateDatabase(), text, uids);
        if (result.outcome == qx::test::RoundTrip::Outcome::Different) {
            std::fprintf(stderr, "%s: %s\nwritten:\n%s\n", uids ? "uids" : "plain", result.reason.c_str(),
                         result.written.c_str());
            __builtin_trap();
        }
    }
    return 0;
}
