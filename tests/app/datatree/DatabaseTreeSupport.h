/*
 * Connects three things for the database tests: the object database a test fills, the tree of a
 * holder, and the list that records what the tree sends. SetUp makes only the holder and its tree.
 * A test or a derived fixture calls FillDatabase afterwards and then builds the mirror itself. The
 * stored-tree helpers write a file below the controller root, so they work only between SetUp and
 * TearDown, while that root is set.
 */
#pragma once
// A small object database for the database part of the mirror: the stroke font
// "STAND-1L" and the font "F2", parameter sets, a configuration, a vector logo,
// the jobs "A" (one field of each kind), "B" and "C" with their templates, the job
// list "L", the batch "Q1" and the sequence "Q2". The current tree of the test's own
// holder is the tree under test, with a recording connection list attached; the
// controller root is an empty temporary folder.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TreeTestSupport.h"
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/CXmlDomTreeHolder.h"
#include "app/datatree/ControllerRoot.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/templatetext/CTemplate.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestSupport.h"

namespace qx::test {

// The parameters vary just the prompt's default text and the serial field's name; with the
// defaults the text holds Prompt(10,"ab",...) and a Serial ending in "S". Both go in unescaped, so
// a quote in either would end the argument early. Tests look fields up by the uid values and rely
// on the serial field coming before the time field.
inline std::string FieldsTemplateText(const std::string& promptDefault = "ab", const std::string& serialName = "S")
{
    return "FONT(\"STAND-1L\") HEIGHT(5) ABS(1,1) BEG_TEXTCOMP(uid=\"b4\") Prompt(10,\"" + promptDefault +
           "\",\"P\",2,uid=\"p1\",OFF) Serial(\"1\",\"9\",1,1,zero,0,9,\"" + serialName +
           "\",ON,uid=\"s1\") EOL Date(dd.mm,\"D\",offset=3d,uid=\"d1\") Time(hh:mm,\"T\",uid=\"t1\") "
           "END_TEXTCOMP";
}

// Without QX_TEST_DATA the path is relative, so the tests must then run from the directory that
// contains tests/data.
inline std::string StoredTreeFixture()
{
    const char* root = std::getenv("QX_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/datatree/db.xml";
}

class TreeDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test sees `tree` while
        // it is still null.
        ASSERT_TRUE(qx::InstallMessageCatalogue());
        qx::SetControllerRoot(folder.path().string());
        holder = std::make_unique<CXmlDomTreeHolder>(&sink);
        // Read once: this plain pointer does not follow if the holder later gets another current
        // tree.
        tree = holder->GetTree();
    }
    void TearDown() override
    {
        // The holder goes first, while the sink it was given and the controller root are still in
        // place.
        holder.reset();
        qx::SetControllerRoot("");
    }

    CParameterSet* AddSet(const char* name, const char* uuid)
    {
        auto* set = new CParameterSet(&db);
        set->SetUuid(uuid);
        // EXPECT instead of ASSERT, because the fatal form needs a function that returns void.
        EXPECT_TRUE(db.InsertEntry(set, "PSet", name));
        return set;
    }

    CTemplate* AddTemplate(const char* name, const char* uuid, const std::string& text)
    {
        auto* t = new CTemplate(&db, text.c_str(), static_cast<int>(text.size()));
        t->SetUuid(uuid);
        EXPECT_TRUE(db.InsertEntry(t, "Template", name));
        return t;
    }

    COrder* AddJob(const char* name)
    {
        auto* job = new COrder(&db);
        // The template carries the job's own name, so job "A" uses template "A". "PS" and "C" must
        // match the names FillDatabase inserts under "PSet" and "Product"; the name "C" is used
        // for a job, a template and a configuration alike, told apart by class.
        job->SetTemplateName(name);
        job->SetParameterName("PS");
        job->SetConfigName("C");
        EXPECT_TRUE(db.InsertEntry(job, "Order", name));
        return job;
    }

    // `fieldsText` is the text of job A's template; without templateB job "B" has none.
    void FillDatabase(const std::string& fieldsText = FieldsTemplateText(), bool templateB = true)
    {
        ASSERT_NE(AddTickFont(db), nullptr);
        auto* second = new CCFont(&db);
        second->SetUuid("aFontF2");
        ASSERT_TRUE(db.InsertEntry(second, "Font", "F2"));
        AddSet("PS", "aSetPS");
        AddSet("PS2", "aSetPS2");
        auto* configuration = new CProductConf(&db);
        configuration->SetUuid("aConfC");
        ASSERT_TRUE(db.InsertEntry(configuration, "Product", "C"));
        auto* logo = new CGraphObject(&db);
        logo->SetWidth(1200);
        logo->SetHeight(800);
        logo->SetUuid("aLogoV");
        ASSERT_TRUE(db.InsertEntry(logo, "Logo", "V"));
        AddTemplate("A", "tA", fieldsText);
        if (templateB)
            AddTemplate("B", "tB", "LINE(0,0:1,0)");
        AddTemplate("C", "tC", "LINE(0,0:2,0)");
        jobA = AddJob("A");
        AddJob("B");
        AddJob("C");
        auto* list = new COrderMap(&db);
        list->SetUuid("aListL");
        ASSERT_TRUE(list->SetAttribute("Insert", "3:A"));
        ASSERT_TRUE(db.InsertEntry(list, "Order", "L"));
        // Mode 0 gives Q1 and mode 1 gives Q2. Both refer to job "B" by name, so with templateB
        // false they contain a job that has no template.
        for (int mode : {0, 1}) {
            auto* sequence = new CSequentialOrder(&db);
            sequence->SetUuid(mode == 0 ? "aSeqQ1" : "aSeqQ2");
            sequence->SetMode(mode);
            sequence->InsertOrder(1, "B");
            ASSERT_TRUE(db.InsertEntry(sequence, "Order", mode == 0 ? "Q1" : "Q2"));
        }
    }

    std::filesystem::path StoredTreePath() const
    {
        return std::filesystem::path(qx::ControllerPath("/Vornalis/Database/db.xml"));
    }
    void WriteStoredTree(const std::string& text) const
    {
        // The temporary folder starts empty and ofstream makes no directories, so they are created
        // first. Binary mode keeps the line ends as they are in `text`.
        std::filesystem::create_directories(StoredTreePath().parent_path());
        std::ofstream(StoredTreePath(), std::ios::binary) << text;
    }
    void UseStoredFixture() const { WriteStoredTree(ReadAll(StoredTreeFixture())); }

    int Count(const char* location) const
    {
        int code = 0;
        // An expression without a result set counts as 0, the same as one that matches nothing,
        // and the code is not passed on.
        qx::XPathResult set = tree->EvalNodeSet(location, code);
        return set ? qx::GetNodeCount(set.get()) : 0;
    }

    TempDir folder;
    CPerDatabase db;
    // Declared before the holder, which keeps working with its address, so that it is destroyed
    // later.
    RecordingConnectionList sink;
    std::unique_ptr<CXmlDomTreeHolder> holder;
    CXmlDomTreeCtrl* tree = nullptr;
    // Stays null until FillDatabase has run.
    COrder* jobA = nullptr;
};

}  // namespace qx::test
