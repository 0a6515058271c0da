#pragma once
// XML documents whose entity references stand for far more text than the file holds, for the
// tests of every reader of XML files. Each form puts its references where a reader reads
// text: `Document(root, "<a>" + References(form) + "</a>")`, or in an attribute value.
#include <string>
#include <vector>

namespace qx::test {

enum class EntityBomb {
    Flat,    // one 50 KB entity referred to 20,000 times: a 110 KB file, 1 GB of text
    Nested,  // ten levels of ten references each ("billion laughs"): 3 GB of text
};

inline std::vector<EntityBomb> AllEntityBombs()
{
    return {EntityBomb::Flat, EntityBomb::Nested};
}

inline const char* Name(EntityBomb bomb)
{
    return bomb == EntityBomb::Flat ? "flat" : "nested";
}

// The declarations of the bomb for a document element named root.
inline std::string Doctype(EntityBomb bomb, const std::string& root)
{
    std::string declarations;
    if (bomb == EntityBomb::Flat) {
        declarations = "<!ENTITY e \"" + std::string(50'000, 'A') + "\">";
    } else {
        declarations = "<!ENTITY e0 \"lol\">";
        for (int level = 1; level <= 9; ++level) {
            std::string text;
            for (int i = 0; i < 10; ++i)
                text += "&e" + std::to_string(level - 1) + ";";
            declarations += "\n<!ENTITY e" + std::to_string(level) + " \"" + text + "\">";
        }
    }
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + " [\n" + declarations + "\n]>\n";
}

// The references that make the bomb go off, for element text or an attribute value.
inline std::string References(EntityBomb bomb)
{
    if (bomb == EntityBomb::Nested)
        return "&e9;";
    std::string text;
    text.reserve(20'000 * 3);
    for (int i = 0; i < 20'000; ++i)
        text += "&e;";
    return text;
}

// Doctype and body: body holds the document element named root.
inline std::string Document(EntityBomb bomb, const std::string& root, const std::string& body)
{
    return Doctype(bomb, root) + body;
}

}  // namespace qx::test
