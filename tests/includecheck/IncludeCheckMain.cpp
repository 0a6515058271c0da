// Checks the include rules over a source tree: include-check <layer table> <root>.
// Prints every include that breaks a rule and exits with 1 when there is one.
#include "tests/includecheck/IncludeCheck.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <layer table> <source root>\n", argv[0]);
        return 2;
    }
    try {
        const auto table = qx::includecheck::ReadLayerTable(argv[1]);
        const auto findings = qx::includecheck::CheckTree(table, argv[2]);
        for (const auto& finding : findings)
            std::printf("%s\n", qx::includecheck::Describe(finding).c_str());
        if (!findings.empty()) {
            std::printf("%zu include(s) break the layer rules of %s\n", findings.size(), argv[1]);
            return 1;
        }
        std::printf("includes follow the layer rules of %s\n", argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
