#pragma once
// A template element, a font database and a reader run for the element writer
// tests; every document made is checked with xmllint.
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CXmlLibWrapper.h"
#include "core/templatetext/xml/CXmlTemplateTextParser.h"
#include "platform/process/Process.h"
#include "tests/core/templatetext/TestGlyph.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace qx::test {

// A stroke font with letters, digits, a few signs and the blank.
inline std::unique_ptr<CCFont> XmlTestFont(CPerDatabase* database)
{
    auto font = std::make_unique<CCFont>(database);
    font->SetLoaded(true);
    font->SetMetrics(1000, 0, 1000);
    std::string codes = " -.:/()\"";
    for (char c = 'A'; c <= 'Z'; ++c)
        codes += c;
    for (char c = 'a'; c <= 'z'; ++c)
        codes += c;
    for (char c = '0'; c <= '9'; ++c)
        codes += c;
    for (char c : codes)
        font->SetElement(static_cast<unsigned char>(c), TestGlyph(), 1000);
    font->UpdateCellWidth();
    return font;
}

// The outcome of one conversion: the document (freed with the fixture), the
// error when the parse failed, and the reader's output.
class XmlReaderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.InsertEntry(XmlTestFont(&db).release(), "Font", "STAND-1L"));
    }
    void TearDown() override
    {
        CheckWithXmllint(docs);
        for (xmlDocPtr doc : docs)
            CXmlLibWrapper::FreeDoc(doc);
    }

    // A "Template" element with the children the reader fills.
    xmlNodePtr NewTemplate(const char* name = "T")
    {
        xmlDocPtr doc = CXmlLibWrapper::NewDoc("1.0");
        docs.push_back(doc);
        xmlNodePtr root = CXmlLibWrapper::NewNode("Template");
        CXmlLibWrapper::SetRootElement(doc, root);
        CXmlLibWrapper::NewProp(root, "Name", name);
        for (const char* child : {"TemplateProperties", "Layers", "GraphObjectPool", "Matrices"})
            CXmlLibWrapper::NewChild(root, child);
        return root;
    }

    // /Root/Databases/Database with a parameter set "PS1" (named setName when
    // given) of `indices` indices and a template `id` named "T" that uses it (none
    // when indices < 0), with the children the reader fills and, when asked, the
    // "Variables" the data tree keeps.
    xmlNodePtr NewTreeTemplate(int indices, const char* id, const char* setName, bool variables)
    {
        xmlDocPtr doc = CXmlLibWrapper::NewDoc("1.0");
        docs.push_back(doc);
        xmlNodePtr root = CXmlLibWrapper::NewNode("Root");
        CXmlLibWrapper::SetRootElement(doc, root);
        xmlNodePtr db = CXmlLibWrapper::NewChild(CXmlLibWrapper::NewChild(root, "Databases"), "Database");
        xmlNodePtr set = CXmlLibWrapper::NewChild(CXmlLibWrapper::NewChild(db, "ParameterSets"), "ParameterSet");
        CXmlLibWrapper::NewProp(set, "ID", "PS1");
        if (setName != nullptr)
            CXmlLibWrapper::NewProp(set, "Name", setName);
        xmlNodePtr list = CXmlLibWrapper::NewChild(set, "Indices");
        for (int i = 0; i < indices; ++i)
            CXmlLibWrapper::NewChild(list, "Index");
        xmlNodePtr t = CXmlLibWrapper::NewChild(CXmlLibWrapper::NewChild(db, "Templates"), "Template");
        CXmlLibWrapper::NewProp(t, "ID", id);
        CXmlLibWrapper::NewProp(t, "Name", "T");
        if (indices >= 0)
            CXmlLibWrapper::NewChild(t, "ParameterSetID", "PS1");
        for (const char* child : {"TemplateProperties", "Layers", "GraphObjectPool", "Matrices"})
            CXmlLibWrapper::NewChild(t, child);
        if (variables)
            CXmlLibWrapper::NewChild(t, "Variables");
        return t;
    }

    // Text → elements; the error code, or -1 on success.
    int Convert(const std::string& text, xmlNodePtr target = nullptr, const char* name = "T")
    {
        templateNode = target != nullptr ? target : NewTemplate(name);
        texts.push_back(text);
        const std::string& kept = texts.back();
        CXmlTemplateTextParser reader(&db, kept.c_str(), static_cast<int>(kept.size()));
        reader.SetTarget(templateNode, name);
        EXPECT_TRUE(reader.PrepareTemplateProperties());
        return RunReader(reader, &output);
    }

    // One parse of a reader set up by the caller, its messages captured (into
    // printed when given); the error code, or -1 on success.
    static int RunReader(CXmlTemplateTextParser& reader, std::string* printed = nullptr)
    {
        int code = -1;
        testing::internal::CaptureStdout();
        try {
            reader.Parse();
        } catch (const CParser::Exception& e) {
            code = e.code;
        }
        reader.DestroyLists();
        const std::string captured = testing::internal::GetCapturedStdout();
        if (printed != nullptr)
            *printed = captured;
        return code;
    }

    // Elements by path of names from the template node ("GraphObjectPool/GraphObject").
    std::vector<xmlNodePtr> All(xmlNodePtr from, const std::string& path) const
    {
        std::vector<xmlNodePtr> current{from};
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t slash = path.find('/', start);
            const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            std::vector<xmlNodePtr> next;
            for (xmlNodePtr node : current)
                for (xmlNodePtr c = node->children; c != nullptr; c = c->next)
                    if (c->type == XML_ELEMENT_NODE && part == reinterpret_cast<const char*>(c->name))
                        next.push_back(c);
            current = std::move(next);
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        return current;
    }
    xmlNodePtr One(xmlNodePtr from, const std::string& path) const
    {
        auto all = All(from, path);
        EXPECT_EQ(all.size(), 1u) << path;
        return all.empty() ? nullptr : all.front();
    }
    static std::string Text(xmlNodePtr node)
    {
        if (node == nullptr)
            return "<missing>";
        char* text = CXmlLibWrapper::GetContent(node);
        std::string out = text != nullptr ? text : "";
        CXmlLibWrapper::Free(text);
        return out;
    }
    std::string TextAt(xmlNodePtr from, const std::string& path) const { return Text(One(from, path)); }
    static std::string Attr(xmlNodePtr node, const char* name)
    {
        char* text = CXmlLibWrapper::GetProp(node, name);
        std::string out = text != nullptr ? text : "<none>";
        CXmlLibWrapper::Free(text);
        return out;
    }
    // Names of the element children in order.
    static std::vector<std::string> ChildNames(xmlNodePtr node)
    {
        std::vector<std::string> names;
        for (xmlNodePtr c = node != nullptr ? node->children : nullptr; c != nullptr; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                names.emplace_back(reinterpret_cast<const char*>(c->name));
        return names;
    }
    static std::vector<std::string> ChildTexts(xmlNodePtr node)
    {
        std::vector<std::string> texts;
        for (xmlNodePtr c = node != nullptr ? node->children : nullptr; c != nullptr; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                texts.push_back(Text(c));
        return texts;
    }
    xmlNodePtr Objects() const { return One(templateNode, "GraphObjectPool"); }

    // One xmllint for all documents of a case (a corpus case makes thousands); when it
    // rejects any, each is checked alone to name it.
    static void CheckWithXmllint(const std::vector<xmlDocPtr>& all)
    {
        if (all.empty())
            return;
        char folder[] = "/tmp/qx-xmlreader-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        std::vector<std::string> paths;
        for (xmlDocPtr doc : all) {
            char* dump = CXmlLibWrapper::DumpDocument(doc, true);
            ASSERT_NE(dump, nullptr);
            paths.push_back(std::string(folder) + "/" + std::to_string(paths.size()) + ".xml");
            std::ofstream(paths.back(), std::ios::binary) << dump;
            CXmlLibWrapper::Free(dump);
        }
        const auto lint = [](std::vector<std::string> files) {
            files.insert(files.begin(), {"xmllint", "--noout"});
            return qx::platform::RunAndWait(files, std::chrono::seconds(60));
        };
        const auto result = lint(paths);
        EXPECT_TRUE(result.started) << "xmllint (libxml2-utils) is needed";
        if (result.started && result.exitCode != 0) {
            for (std::size_t i = 0; i < paths.size(); ++i)
                EXPECT_EQ(lint({paths[i]}).exitCode, 0) << "xmllint rejects document " << i << " of the case";
        }
        for (const std::string& path : paths)
            std::remove(path.c_str());
        rmdir(folder);
    }

    CPerDatabase db;
    std::vector<xmlDocPtr> docs;
    std::vector<std::string> texts;
    xmlNodePtr templateNode = nullptr;
    std::string output;
};

}  // namespace qx::test
