/*
 * Has a document judged by a parser that runs outside the test process: the formatted dump goes
 * into a temporary file, and xmllint must exit with 0 for it.
 */
#pragma once
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/persist/CXmlLibWrapper.h"
#include "platform/process/Process.h"

namespace qx::test {

// Writes the document to a temporary file and lets xmllint (libxml2-utils) check it.
inline void ExpectXmllintAccepts(xmlDocPtr doc)
{
    qx::XmlText dump(CXmlLibWrapper::DumpDocument(doc, true));
    ASSERT_NE(dump, nullptr);
    std::string path = ::testing::TempDir() + "qx-datatree-XXXXXX";
    // mkstemp replaces the six X in place, so it needs the string's own writable buffer, and path
    // holds the real file name afterwards.
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    const std::size_t size = std::strlen(dump.get());
    EXPECT_EQ(write(fd, dump.get(), size), static_cast<ssize_t>(size));
    close(fd);
    const auto result = qx::platform::RunAndWait({"xmllint", "--noout", path}, std::chrono::seconds(20));
    EXPECT_TRUE(result.started) << "xmllint (libxml2-utils) is needed";
    EXPECT_EQ(result.exitCode, 0) << "xmllint rejects the document";
    std::remove(path.c_str());
}

}  // namespace qx::test
