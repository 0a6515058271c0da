/*
 * Checks the plain text helpers of the import through tables of input and expected result. They
 * turn a path into an object name, find and compare extensions, and rename the unread elements of
 * a converted drawing. No panel or database is needed, and SCOPED_TRACE names the failing row.
 */
#include "app/filemanager/import/ImportNames.h"

#include <gtest/gtest.h>

namespace qx::filemanager {
namespace {

// Only the file name counts, so the dot in "/d/v1.2/plan.tpl" cuts nothing. Escapes are matched in
// upper case only, and an incomplete one stays as it is.
TEST(ImportNamesTest, ANameComesFromTheFileUpToItsFirstDotWithTheExportEscapesUndone)
{
    const struct {
        const char* path;
        const char* name;
    } rows[] = {
        {"/data/a%3Ab.lgo", "a:b"},
        {"/data/x%2Fy.lgo", "x/y"},
        {"/d/logo.lgo.gz", "logo"},
        {"/d/v1.2/plan.tpl", "plan"},
        {"C:\\old\\b%5Cc.par", "b\\c"},
        {"%7C%3C%3E%22%3F%3A%25", "|<>\"?:%"},
        // "%25" goes first: an escaped escape is undone again by the later passes.
        {"a%253A.lgo", "a:"},
        {"a%2", "a%2"},
        {"%", "%"},
        {"noext", "noext"},
        {"/d/.hidden", ""},
        {"lower%3a", "lower%3a"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(ObjectNameOfFile(row.path), row.name);
    }
}

TEST(ImportNamesTest, TheExtensionIsWhatFollowsTheLastDotOfTheFileName)
{
    const struct {
        const char* path;
        const char* extension;
    } rows[] = {
        {"/a/b.SVG", "SVG"}, {"/a/b.tar.gz", "gz"}, {"/a.b/c", ""}, {"x.", ""}, {"C:\\a.b\\c.Dxf", "Dxf"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(FileExtension(row.path), row.extension);
    }
    EXPECT_TRUE(SameExtension("SvG", "svg"));
    EXPECT_FALSE(SameExtension("svgz", "svg"));
}

// Works line by line: a known element loses its brackets and goes to upper case, its count kept,
// while other lines pass unchanged.
TEST(ImportNamesTest, WhatADxfDrawingLeftUnreadIsNamedByItsEntities)
{
    const struct {
        const char* unread;
        const char* named;
    } rows[] = {
        {"<text>: 1", "TEXT: 1"},
        {"MTEXT: 2\n<text>: 3\n<line>: 1\n<circle>: 4", "MTEXT: 2\nTEXT: 3\nLINE: 1\nCIRCLE: 4"},
        // Elements drawn from more than one kind of entity, and what is not an element.
        {"<polyline>: 2\n<path> d: 1\ntransform: 1", "<polyline>: 2\n<path> d: 1\ntransform: 1"},
        {"<textPath>: 1\n<text>", "<textPath>: 1\n<text>"},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.unread);
        EXPECT_EQ(NameAsDxfEntities(row.unread), row.named);
    }
}

}  // namespace
}  // namespace qx::filemanager
