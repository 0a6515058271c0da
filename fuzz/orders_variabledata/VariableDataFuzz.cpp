// Variable data from outside (clients, the job panel, the controller's variable block)
// changes what a job marks: after every change the job, and the copy a marking draws of
// it, must mark what a job whose template gave that value marks. Anything else (bars or
// glyphs of an earlier value, a cut code, a shifted line) stops the fuzzer.
//
// Input: the first byte picks the case (a symbology, a text line, a ring text or a matrix
// cell, tests/core/orders/VariableDataKit.h); the rest, split at line feeds, are up to
// eight values, each byte taken into the case's alphabet and the length into its range.
#include "tests/core/orders/VariableDataKit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using qx::test::CRecordingMarkDC;
using namespace qx::test::variabledata;

constexpr std::size_t kMostValues = 8;

std::string ValueOf(const ValueKind& kind, const std::uint8_t* data, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size && static_cast<int>(text.size()) < kind.longest; ++i)
        text += kind.alphabet[data[i] % kind.alphabet.size()];
    while (static_cast<int>(text.size()) < kind.shortest)
        text += kind.alphabet.front();
    return kind.make ? kind.make(text) : text;
}

bool SameSteps(const CRecordingMarkDC& a, const CRecordingMarkDC& b) { return a.Entries() == b.Entries(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::freopen("/dev/null", "w", stdout);  // the encoders' refusals
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    static const std::vector<Case> cases = Cases();
    const Case& c = cases[data[0] % cases.size()];
    std::vector<std::string> values;
    for (std::size_t start = 1; start <= size && values.size() < kMostValues;) {
        const std::uint8_t* end = std::find(data + start, data + size, std::uint8_t{'\n'});
        values.push_back(ValueOf(c.values, data + start, static_cast<std::size_t>(end - (data + start))));
        start = static_cast<std::size_t>(end - data) + 1;
    }
    std::size_t longest = 0;
    for (const std::string& v : values)
        longest = std::max(longest, v.size());
    auto text = [&](const std::string& v) { return c.before + Field(static_cast<int>(longest), v) + c.after; };

    Jobs jobs;
    std::string name;
    COrder* live = jobs.Make(text(values.front()), &name);
    if (live == nullptr)
        return 0;
    for (const std::string& value : values) {
        if (!jobs.Set(name, value))
            continue;  // refused by the code: the job keeps its value
        COrder* fresh = jobs.Make(text(value));
        if (fresh == nullptr)
            __builtin_trap();  // a value the job took makes a job of its own
        CRecordingMarkDC want, got, copied;
        Jobs::Draw(*fresh, want);
        Jobs::Draw(*live, got);
        if (!SameSteps(got, want))
            __builtin_trap();
        int result = 0;
        std::unique_ptr<COrder> copy = live->CreateCopy(&jobs.Database(), result, nullptr, nullptr, true);
        if (!copy)
            __builtin_trap();
        Jobs::Draw(*copy, copied);
        if (!SameSteps(copied, want))
            __builtin_trap();
    }
    return 0;
}
