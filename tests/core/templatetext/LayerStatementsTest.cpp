// The LAYER statements of a text found as the reader finds its statements, and the texts
// whose layers the scan leaves to a whole read.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/templatetext/LayerStatements.h"

namespace qx {
namespace {

// One text with the result expected for it. An empty string means that the scan finished and found
// no layer statement; no value means that it gave up, and the caller has to read the whole text.
// The two must not be mixed up.
struct Case {
    const char* what;
    std::string text;
    std::optional<std::string> layers;
};

// The result copies each statement from its keyword to its closing parenthesis, with the blanks
// and comments between them, and adds one newline. Parentheses inside quoted texts or comments do
// not close a statement. One doubtful spot drops the whole result, even for layers already found,
// as the cases with a matrix or an open quote after a good layer show.
TEST(LayerStatements, TheLayerStatementsAsTheReaderMeetsThem)
{
    const std::string rect = "Rect(uid=\"r\",0.000,0.000:1.000:1.000:0,0)\n";
    const std::string top = "Layer(\"Top\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,1,\"u-t\")";
    const Case cases[] = {
        {"none", rect + "EOL\n\"text\"\n", ""},
        {"first and last", top + "\n" + rect + "LAYER(\"B\",ON,ON,OFF,OFF,2,2,1,\"\",\"\",0,1,0,255)",
         top + "\nLAYER(\"B\",ON,ON,OFF,OFF,2,2,1,\"\",\"\",0,1,0,255)\n"},
        {"any case, blanks and a comment before the arguments", "layer # why\n  (\"l\")" + rect,
         "layer # why\n  (\"l\")\n"},
        {"a script with parentheses, a doubled quote and a hash",
         "Layer(\"S\",ON,ON,ON,OFF,1,1,1,\"go(1) \"\"x)\"\" # y\",\"end(\",0,1,0,255)",
         "Layer(\"S\",ON,ON,ON,OFF,1,1,1,\"go(1) \"\"x)\"\" # y\",\"end(\",0,1,0,255)\n"},
        {"a comment between arguments holding a parenthesis", "Layer(\"C\", # a ) here\nON)\n",
         "Layer(\"C\", # a ) here\nON)\n"},
        {"in a comment and in quoted texts it is no statement",
         "# Layer(\"no\")\nBEG_TEXTCOMP(HL,VB) \"Layer(\"\"no\"\")\" END_TEXTCOMP\nTEXT\n", ""},
        {"inside a text block and by number", "BEG_TEXTCOMP(HL,VB) LAYER(2) \"a\" Layer() END_TEXTCOMP",
         "LAYER(2)\nLayer()\n"},
        {"a keyword that only starts like it", "LAYERS(\"x\") LAYER_X \"y\"", ""},
        {"after a grid statement", "GRIDPARAM(1,2) Layer(\"G\")", "Layer(\"G\")\n"},
        // Its reader skips to the first ')', quoted or not: the rest is no statement then.
        {"a grid statement with a quoted parenthesis", "GRIDPARAM(\"x)\") Layer(\"G\")", std::nullopt},
        {"a matrix", top + "\nMATRIX(1,1)\n" + top, std::nullopt},
        {"a matrix cell", "MatrixCell(1)" + top, std::nullopt},
        {"a parenthesis inside arguments", "Rect((1),2)" + top, std::nullopt},
        {"an open quoted text", top + "\"open", std::nullopt},
        {"open arguments", "Layer(\"L\",ON", std::nullopt},
        {"a layer keyword without arguments", "Layer \"L\"", std::nullopt},
        {"a character no statement starts with", top + "\n1.5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares two optionals, so a missing result and an empty one count as different.
        EXPECT_EQ(LayerStatementsOf(c.text), c.layers);
    }
}

}  // namespace
}  // namespace qx
