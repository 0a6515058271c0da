// Checks the include rules over a source tree: include-check <layer table> <root>.
// Prints every layer whose folder lies inside another layer's folder and every include that
// breaks a rule, and exits with 1 when there is one.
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
        const auto nested = qx::includecheck::NestedLayerFolders(table);
        for (const auto& line : nested)
            std::printf("%s: %s\n", argv[1], line.c_str());
        if (!nested.empty()) {
            std::printf("%zu layer(s) of %s without a folder of their own\n", nested.size(), argv[1]);
            return 1;
        }
        const auto findings = qx::includecheck::CheckTree(table, argv[2]);
        for (const auto& finding : findings)
            std::printf("%s\n", qx::includecheck::Describe(finding).c_str());
        if (!findings.empty()) {
            std::printf("%zu finding(s) against the layer rules of %s\n", findings.size(), argv[1]);
            return 1;
        }
        std::printf("includes follow the layer rules of %s\n", argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
