// Template text through the data tree and back: whatever the plain reader
// reads must come back from text → elements → text as the same model (the
// same objects with the same data and places), or be refused with a reason,
// both as a client writes it and with the uids the rewriting reader adds. A
// silent difference is a finding.
#include "fuzz/support/TemplateDatabase.h"
#include "tests/core/templatetext/xml/RoundTrip.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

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
