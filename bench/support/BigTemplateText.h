#pragma once
// The big template text the end-to-end benchmark stores, shared with the reader's
// benchmark of the same shape.
#include <cstddef>
#include <string>

namespace qx::bench {

// A template text of about `bytes`: rectangles, each followed by a text block of one
// line of 100 characters at its own place (the rectangle ends the block before, so
// each is laid out on its own).
inline std::string BigTemplateText(std::size_t bytes)
{
    std::string text = "Layer(\"Big\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,1,\"u-big\")\n";
    const std::string content(100, 'X');
    for (int i = 0; text.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        const std::string x = std::to_string(i % 100) + ".000", y = std::to_string(i / 100 % 100) + ".000";
        text += "Rect(uid=\"r" + n + "\"," + x + "," + y + ":1.000:1.000:0,0)\n";
        text += "BEG_TEXTCOMP(uid=\"t" + n + "\",HL,VB,-1) \"" + content + "\" END_TEXTCOMP\n";
    }
    return text;
}

}  // namespace qx::bench
