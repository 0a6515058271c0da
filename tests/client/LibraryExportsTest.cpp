/*
 * Loads the client library and then checks the names it exports, as listed by the nm tool. Each
 * symbol is reduced to its qualified name and must start with the prefix of a public class. A
 * second pass over the raw listing makes sure that certain CSocket members are absent.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>

#include "tests/dexvelin/RunProgram.h"

namespace {

// libquorvantixcom.so shows the public classes and types of the library, nothing of its
// internals and no standard-library template.
TEST(QuorvantixComLibraryTest, ExportsOnlyThePublicClasses) {
    const std::string file = QX_CLIENT_LIBRARY;
    // RTLD_NOW resolves functions at load time, so a missing one fails here and not at its first
    // call.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    dlclose(library);

    const qx::test::ProgramResult nm = qx::test::RunProgram({"nm", "-D", "--defined-only", "-C", file});
    ASSERT_TRUE(nm.started);
    ASSERT_EQ(nm.exitCode, 0);
    std::istringstream lines(nm.output);
    std::string line;
    const std::vector<std::string> publicPrefixes = {
        "qx::client::AutomationError::", "qx::client::CSocket::", "qx::client::CMicroTiming::",
        "qx::client::CLog::", "qx::client::Trace::", "qx::client::CQuorvantix::",
    };
    std::set<std::string> seen;
    while (std::getline(lines, line)) {
        // A line holds address, type letter and name. The name starts after the second space and
        // may contain spaces itself, as in a parameter list.
        const std::size_t space = line.find(' ', line.find(' ') + 1);
        std::string symbol = line.substr(space + 1);
        // Type data has no member part, so "vtable for qx::client::CSocket" becomes
        // "qx::client::CSocket::" and can match a prefix.
        for (const char* kind : {"typeinfo name for ", "typeinfo for ", "vtable for "})
            if (symbol.rfind(kind, 0) == 0) symbol = symbol.substr(std::strlen(kind)) + "::";
        bool known = false;
        for (const std::string& prefix : publicPrefixes) {
            if (symbol.rfind(prefix, 0) == 0) {
                known = true;
                seen.insert(prefix);
            }
        }
        EXPECT_TRUE(known) << symbol;
    }
    // The socket's server, datagram and peek members stay inside the library.
    for (const char* internal : {"CSocket::Bind(", "CSocket::Listen(", "CSocket::Accept(", "CSocket::PeekData(",
                                 "CSocket::Protocol(", "CSocket::LocalHostName(", "CSocket::SendDatagram(",
                                 "CSocket::AcceptPending("})
        EXPECT_EQ(nm.output.find(internal), std::string::npos) << internal;
    // An empty listing would pass the loop above, so some classes must really have been seen.
    EXPECT_TRUE(seen.count("qx::client::CSocket::"));
    EXPECT_TRUE(seen.count("qx::client::AutomationError::"));
    EXPECT_TRUE(seen.count("qx::client::CQuorvantix::"));
}

}  // namespace
