/*
 * Checks that the component list finds a file by the exact value of its NAME entry, returns null
 * for a bad index or unknown name, and deletes the files it was given.
 */
#include "app/ui/dbclient/CComps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/model/CKeyValueFile.h"

namespace {

std::unique_ptr<CKeyValueFile> File(const std::string& text)
{
    return std::make_unique<CKeyValueFile>(text.data(), text.size(), "comp.las");
}

TEST(ComponentList, FindsAComponentByItsExactName)
{
    CComps comps;
    EXPECT_EQ(comps.Find("B"), nullptr) << "an empty list";
    comps.Add(File("TYPE:x\nNAME:A\n"));
    comps.Add(File("NAME:B\nPOWER:20\n"));
    comps.Add(File("NAME:B\n"));
    // A file without a name is kept and counted, but no search reaches it, not even one for an
    // empty name.
    comps.Add(File("POWER:20\n"));
    // A null file is dropped: five calls to Add leave four entries.
    comps.Add(nullptr);
    ASSERT_EQ(comps.GetCount(), 4);
    EXPECT_EQ(comps.Find("B"), comps.GetAt(1)) << "the first of two";
    EXPECT_EQ(comps.Find("A"), comps.GetAt(0));
    EXPECT_EQ(comps.Find("b"), nullptr);
    EXPECT_EQ(comps.Find("B "), nullptr);
    EXPECT_EQ(comps.Find(""), nullptr);
    EXPECT_EQ(comps.GetAt(4), nullptr);
    EXPECT_EQ(comps.GetAt(-1), nullptr);
}

// The derived lists of the configuration dialogs go through the base.
TEST(ComponentList, TheListOwnsItsFiles)
{
    std::unique_ptr<CComps> comps = std::make_unique<CComps>();
    comps->Add(File("NAME:A\n"));
    comps.reset();  // the sanitizer build reports a file left behind
}

}  // namespace
