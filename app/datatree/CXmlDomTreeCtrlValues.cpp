// Plain value writers and look-ups of the tree, and the controller's own values.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string_view>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/CommandTexts.h"
#include "app/datatree/ControllerRoot.h"
#include "app/datatree/CXmlConnectionList.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/TreePaths.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;
namespace laser = qx::treepath::laser;

// Writes the tree only; no document is sent. A failed look-up returns FindNode's own code, where
// SetFixedNodeText gives kFixedNodeMissing whatever the cause.
int CXmlDomTreeCtrl::SetNodeContent(const char* location, const char* text)
{
    if (!location || !text) {
        std::cerr << "SetNodeContent: invalid parameter" << std::endl;
        return code::kMissing;
    }
    int result = code::kOk;
    xmlNodePtr node = FindNode(location, result);
    if (!node) {
        std::cerr << "CXmlDomTreeCtrl::SetNodeContent: node not found " << location << std::endl;
        return result;
    }
    W::SetContent(node, text);
    return code::kOk;
}

void CXmlDomTreeCtrl::ModifyIntNodeValue(const char* location, int value)
{
    int result = code::kOk;
    xmlNodePtr node = FindNode(location, result);
    if (!node) {
        std::cout << "CXmlDomTreeCtrl::ModifyIntNodeValue - node not found " << (location ? location : "")
                  << std::endl;
        return;
    }
    char digits[16];
    // The longest 32-bit value, -2147483648, takes 11 characters. to_chars writes no terminator,
    // so one byte is held back for it.
    auto end = std::to_chars(digits, digits + sizeof digits - 1, value).ptr;
    *end = '\0';
    W::SetContent(node, digits);
}

// The text is not checked here; SetValueAndSend refuses null before it calls this.
int CXmlDomTreeCtrl::SetFixedNodeText(const char* location, const char* text)
{
    int result = code::kOk;
    xmlNodePtr node = FindNode(location, result);
    if (!node)
        return code::kFixedNodeMissing;
    W::SetContent(node, text);
    return code::kOk;
}

// This setter and those for the product, lot and global print counters write only the tree and
// send nothing, unlike SetDST.
int CXmlDomTreeCtrl::SetPrintCounterValue(const char* text)
{
    return SetFixedNodeText(laser::kOperationPrintCounterPrintCounterValue, text);
}

int CXmlDomTreeCtrl::SetProductCounterValue(const char* text)
{
    return SetFixedNodeText(laser::kOperationProductCounterProductCounterValue, text);
}

int CXmlDomTreeCtrl::SetLotCounterValue(const char* text)
{
    return SetFixedNodeText(laser::kOperationLotLotCounterValue, text);
}

int CXmlDomTreeCtrl::SetGlobalPrintCounter(const char* text)
{
    return SetFixedNodeText(laser::kOperationGlobalPrintCounter, text);
}

int CXmlDomTreeCtrl::SetDST(const char* text)
{
    const int result = SetFixedNodeText(laser::kOperationDST, text);
    if (result != code::kOk)
        return result;
    // Without a connection list the value is still written and the result is kOk.
    if (m_pConnectionList)
        m_pConnectionList->Send(qx::MakeDstDocument(text).c_str());
    return code::kOk;
}

// Starts at the node at the location, lets FindNamedNode get the element named by ancestor, and
// reads its attribute. The code tells of the location look-up alone, so a missing attribute shows
// only in the return value, and text then keeps its old content.
bool CXmlDomTreeCtrl::FindAncestorAttribute(const char* location, const char* ancestor,
                                            const char* attribute, std::string& text, int& code) const
{
    xmlNodePtr node = FindNode(location, code);
    xmlNodePtr owner = W::FindNamedNode(node, ancestor);
    qx::XmlText value(W::GetProp(owner, attribute));
    if (!value)
        return false;
    text = value.get();
    return true;
}

bool CXmlDomTreeCtrl::GetAxisNumber(const char* location, int& number, int& code) const
{
    std::string text;
    if (!FindAncestorAttribute(location, "Axis", "Number", text, code))
        return false;
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be a number: 12 is taken, while 12a stops before the end, and a leading
    // blank or plus sign fails at once, as from_chars skips neither. An overflow sets ec. In these
    // cases number stays unchanged.
    if (ec != std::errc() || ptr != end || text.empty())
        return false;
    number = value;
    return true;
}

bool CXmlDomTreeCtrl::GetAxisRef(const char* location, std::string& text, int& code) const
{
    return FindAncestorAttribute(location, "Axis", "AxisRef", text, code);
}

bool CXmlDomTreeCtrl::GetAxisID(const char* location, std::string& text, int& code) const
{
    return FindAncestorAttribute(location, "Axis", "AxisID", text, code);
}

bool CXmlDomTreeCtrl::GetConstraintName(const char* location, std::string& text, int& code) const
{
    return FindAncestorAttribute(location, "Constr", "Name", text, code);
}

bool CXmlDomTreeCtrl::IsTurntableOrLiftingDoor() const
{
    qx::XmlText type(W::GetContent(FindNodeAt(qx::treepath::machine::kMachineInstallationWorkstationTypeMachineType)));
    if (!type)
        return false;
    // The view points into type, which has to live until the comparison is done. Upper and lower
    // case count.
    const std::string_view text = type.get();
    return text == "Turntable" || text == "LiftingDoor";
}

bool CXmlDomTreeCtrl::GetSystemValue(int identifier, char* buffer, std::size_t size) const
{
    if (buffer && size > 0)
        buffer[0] = '\0';
    return false;
}

// Copies the third blank-separated word of the version file. The text A B 1.2 C gives 1.2; with a
// line end in place of the second blank, B, the line end and 1.2 form one word and C is copied.
void CXmlDomTreeCtrl::ReadMemoryCardVersion(char* buffer) const
{
    if (!buffer)
        return;
    std::FILE* file = std::fopen(qx::ControllerPath(qx::kMemoryCardVersionFile).c_str(), "rb");
    if (!file) {
        std::strcpy(buffer, "Undefined");
        return;
    }
    // Words are separated by blanks only; line ends belong to the words.
    int c = std::fgetc(file);
    for (int word = 0; word < 2; ++word) {
        // Several blanks in a row count as one separator.
        while (c == ' ')
            c = std::fgetc(file);
        while (c != EOF && c != ' ')
            c = std::fgetc(file);
    }
    while (c == ' ')
        c = std::fgetc(file);
    std::size_t copied = 0;
    // Copying stops at kMemoryCardBufferSize - 1 characters, so a longer word is cut.
    while (c != EOF && c != ' ' && copied < kMemoryCardBufferSize - 1) {
        buffer[copied++] = static_cast<char>(c);
        c = std::fgetc(file);
    }
    std::fclose(file);
}
