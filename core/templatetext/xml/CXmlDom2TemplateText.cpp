/*
 * Turns a template held in a libxml2 tree into the statements of the template text. Generate looks
 * the template up by ID, indexes its pool objects and layer references, and has the writers append
 * parameters, layers, matrices and graph objects to one string; a failing writer ends the run
 * without a result. Matrices must come before graph objects, because objects placed in cells are
 * recorded there and skipped later. Texts taken over as bare numbers are checked first, since the
 * reader would stumble over them. The helpers at the end see element nodes only and accept null,
 * so lookups can be chained.
 */
#include "core/templatetext/xml/CXmlDom2TemplateText.h"

#include "core/model/CParameterSet.h"
#include "core/persist/AsciiChars.h"
#include "core/persist/Database.h"
#include "core/persist/NumberText.h"
#include "core/persist/Rounding.h"
#include "core/templatetext/internal/NumberRead.h"

#include <libxml/tree.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>

namespace qx {
namespace {
// Only the pointer is exchanged atomically; the tree is not owned here and must outlive its use.
std::atomic<const ITemplateTree*> g_DefaultTree{nullptr};
}

void SetDefaultTemplateTree(const ITemplateTree* tree) { g_DefaultTree.store(tree); }
const ITemplateTree* GetDefaultTemplateTree() { return g_DefaultTree.load(); }

}  // namespace qx

namespace {

// The reader takes parameter indices 1..1024.
constexpr int kMaxParameterIndex = 1024;

// Only the exact text "false" gives OFF; an empty text or "0" gives ON.
const char* OnOff(const std::string& text) { return text == "false" ? "OFF" : "ON"; }

}  // namespace

CXmlDom2TemplateText::CXmlDom2TemplateText(const qx::ITemplateTree* tree)
    : m_pTree(tree), m_pXml(std::make_unique<CXmlLibWrapper>())
{
}

CXmlDom2TemplateText::~CXmlDom2TemplateText() { m_CellObjects.clear(); }

// The default is looked up on each call, so a converter built with null follows a later
// SetDefaultTemplateTree.
const qx::ITemplateTree* CXmlDom2TemplateText::Tree() const
{
    return m_pTree != nullptr ? m_pTree : qx::GetDefaultTemplateTree();
}

// ------------------------------------------------------------------ entry

char* CXmlDom2TemplateText::Generate(xmlNodePtr templateElement, CParameterSetIdList& parameterSets)
{
    // What an earlier run left is dropped first: the index holds node pointers into that run's
    // tree, and old cell objects would be missing from the new output.
    m_CellObjects.clear();
    m_PoolIndex.clear();
    m_RefLayers.clear();
    m_Refusal.clear();
    m_pTemplateNode = nullptr;
    if (!IsNamed(templateElement, "Template"))
        return nullptr;
    // Kept for the whole run, so that the writers work on one tree even if the default is replaced
    // meanwhile.
    m_pCurrentTree = Tree();
    if (m_pCurrentTree == nullptr)
        return nullptr;
    std::string id;
    // Only the ID is taken from the given element; the content comes from the template with that
    // ID in the tree.
    if (!GetAttribute(templateElement, "ID", id))
        return nullptr;
    xmlNodePtr templateNode = FindTemplate(m_pCurrentTree->GetRootElement(), id);
    if (templateNode == nullptr)
        return nullptr;

    std::string setId;
    // A missing or empty ParameterSetID selects global mode, in which WriteParameter numbers
    // indices across several sets.
    parameterSets.SetGlobal(!GetText(FindElement(templateNode, "ParameterSetID"), setId));
    IndexTemplate(templateNode);

    std::string out;
    // The chain stops at the first writer that fails, and the text collected so far is then
    // discarded, so the caller gets a complete template or null.
    const bool ok = WriteTemplateParam(templateNode, out) && WriteLayers(templateNode, out) &&
                    WriteMatrices(templateNode, out, parameterSets) &&
                    WriteGraphObjects(templateNode, out, parameterSets);
    m_pCurrentTree = nullptr;
    if (!ok)
        return nullptr;
    m_Refusal.clear();
    // The caller owns the buffer and must release it with delete[]. One more byte is reserved for
    // the closing zero.
    char* buffer = new char[out.size() + 1];
    std::memcpy(buffer, out.data(), out.size());
    buffer[out.size()] = '\0';
    return buffer;
}

xmlNodePtr CXmlDom2TemplateText::FindTemplate(xmlNodePtr root, std::string_view id)
{
    // /Root/Databases/Database/Templates/Template with that ID, first in document order.
    if (!IsNamed(root, "Root"))
        return nullptr;
    for (xmlNodePtr dbs = FirstElement(root); dbs != nullptr; dbs = NextElement(dbs)) {
        if (!IsNamed(dbs, "Databases"))
            continue;
        for (xmlNodePtr db = FirstElement(dbs); db != nullptr; db = NextElement(db)) {
            if (!IsNamed(db, "Database"))
                continue;
            for (xmlNodePtr templates = FirstElement(db); templates != nullptr; templates = NextElement(templates)) {
                if (!IsNamed(templates, "Templates"))
                    continue;
                for (xmlNodePtr t = FirstElement(templates); t != nullptr; t = NextElement(t)) {
                    std::string value;
                    if (IsNamed(t, "Template") && GetAttribute(t, "ID", value) && value == id)
                        return t;
                }
            }
        }
    }
    return nullptr;
}

// Builds both lookup maps for one template. Since emplace keeps an existing entry, the first in
// document order wins: a repeated pool ID leads to the first object, and an object referenced on
// layers 0 and 2 counts as being on layer 0. Pool objects without an ID are not entered.
void CXmlDom2TemplateText::IndexTemplate(xmlNodePtr templateNode)
{
    m_pTemplateNode = templateNode;
    m_PoolIndex.clear();
    m_RefLayers.clear();
    xmlNodePtr pool = FindElement(templateNode, "GraphObjectPool");
    for (xmlNodePtr object = FirstElement(pool); object != nullptr; object = NextElement(object)) {
        std::string id;
        if (GetAttribute(object, "ID", id))
            m_PoolIndex.emplace(std::move(id), object);
    }
    // Every GraphObjectRef below a layer, in document order.
    int number = 0;
    for (xmlNodePtr layer = FirstElement(FindElement(templateNode, "Layers")); layer != nullptr;
         layer = NextElement(layer), ++number) {
        // Walks the subtree depth first without recursion: down to the first child if there is
        // one, else up to the nearest node that has a next sibling. Climbing back to the layer
        // itself ends the walk, which keeps it out of the neighbouring layers.
        xmlNodePtr node = FirstElement(layer);
        while (node != nullptr) {
            if (IsNamed(node, "GraphObjectRef"))
                m_RefLayers.emplace(TextOf(node), number);
            if (xmlNodePtr child = FirstElement(node)) {
                node = child;
                continue;
            }
            while (node != nullptr && NextElement(node) == nullptr) {
                node = GetParentElement(node);
                if (node == layer)
                    node = nullptr;
            }
            if (node != nullptr)
                node = NextElement(node);
        }
    }
}

xmlNodePtr CXmlDom2TemplateText::FindPoolObject(const std::string& id) const
{
    auto it = m_PoolIndex.find(id);
    return it != m_PoolIndex.end() ? it->second : nullptr;
}

// Gives -1 for an object that no layer refers to; WriteMatrix then leaves the object out.
int CXmlDom2TemplateText::FindLayerOfObject(const std::string& id) const
{
    auto it = m_RefLayers.find(id);
    return it != m_RefLayers.end() ? it->second : -1;
}

// Lets the writers run without Generate. The node pointer alone decides, so a change inside a
// template already indexed goes unnoticed.
void CXmlDom2TemplateText::EnsureIndexed(xmlNodePtr templateNode)
{
    if (templateNode != m_pTemplateNode)
        IndexTemplate(templateNode);
}

// ------------------------------------------------------------------ template, layers

bool CXmlDom2TemplateText::WriteTemplateParam(xmlNodePtr templateNode, std::string& out)
{
    xmlNodePtr properties = FindElement(templateNode, "TemplateProperties");
    if (properties == nullptr)
        return false;
    // Collected apart and appended only when complete, so a bad value leaves the output as it was.
    std::string line = "TemplateParam(";
    for (int i = 0; i < 12; ++i) {
        // The values are known by their place alone, so a missing element fails instead of letting
        // the later ones move up.
        xmlNodePtr child = ElementAt(properties, i);
        if (child == nullptr)
            return false;
        const std::string text = TextOf(child);
        switch (i) {
        case 4:
        case 5:
            line += OnOff(text);
            break;
        case 8:
            line += text == "false" ? "0" : "1";
            break;
        case 9:
            // Only the exact text "mm" gives 0; any other unit gives 1.
            line += text == "mm" ? "0" : "1";
            break;
        case 10:
        case 11:
            if (!IsUnsigned(text))
                return false;
            line += text;
            break;
        default:
            if (!IsNumber(text))
                return false;
            line += text;
            break;
        }
        line += i < 11 ? "," : ")\n";
    }
    out += line;
    return true;
}

bool CXmlDom2TemplateText::WriteLayers(xmlNodePtr templateNode, std::string& out)
{
    xmlNodePtr layers = FindElement(templateNode, "Layers");
    // Counts every element below Layers from 0, as IndexTemplate and WriteGraphObjects do. The
    // three must agree, or objects would name the wrong layer.
    int number = 0;
    for (xmlNodePtr layer = FirstElement(layers); layer != nullptr; layer = NextElement(layer), ++number)
        if (!WriteLayer(layer, out, number))
            return false;
    // A template with nothing on it has no layer: it is its TemplateParam alone.
    return layers != nullptr;
}

bool CXmlDom2TemplateText::WriteLayer(xmlNodePtr layer, std::string& out, int number)
{
    // LayerRepeat, Delay, StartScript, EndScript, VSeq, MSeq, Visible, Print,
    // DefaultIndex, Color, Transparency, Active, Locked.
    static const char* const kNames[13] = {"LayerRepeat", "Delay",  "StartScript",  "EndScript", "VSeq",
                                           "MSeq",        "Visible", "Print",       "DefaultIndex", "Color",
                                           "Transparency", "Active", "Locked"};
    std::string v[13];
    for (int i = 0; i < 13; ++i) {
        // By name as well: a lost value would shift the others into its place.
        xmlNodePtr child = ElementAt(layer, i);
        if (!IsNamed(child, kNames[i]))
            return false;
        v[i] = TextOf(child);
    }
    // These values go into the statement unquoted, so each must consist of digits; an empty one is
    // refused too.
    for (int i : {0, 1, 4, 5, 8, 9, 10})
        if (!IsUnsigned(v[i]))
            return false;
    // Both attributes may be missing and are then written as empty quoted texts.
    std::string name, id;
    GetAttribute(layer, "Name", name);
    GetAttribute(layer, "ID", id);
    // The statement has its own order, not that of the elements: the four switches come first,
    // MSeq stands before VSeq, and Delay before LayerRepeat.
    out += "Layer(" + Quoted(name) + "," + OnOff(v[6]) + "," + OnOff(v[7]) + "," + OnOff(v[11]) + "," +
           OnOff(v[12]) + "," + v[5] + "," + v[4] + "," + v[8] + "," + Quoted(v[2]) + "," + Quoted(v[3]) + "," +
           v[1] + "," + v[0] + "," + v[9] + "," + v[10] + "," + qx::FormatInt(number) + "," + Quoted(id) + ")\n";
    return true;
}

// ------------------------------------------------------------------ graph objects

bool CXmlDom2TemplateText::WriteGraphObjects(xmlNodePtr templateNode, std::string& out,
                                             CParameterSetIdList& parameterSets)
{
    xmlNodePtr layers = FindElement(templateNode, "Layers");
    if (layers == nullptr || FindElement(templateNode, "GraphObjectPool") == nullptr)
        return false;
    EnsureIndexed(templateNode);
    int number = 0;
    for (xmlNodePtr layer = FirstElement(layers); layer != nullptr; layer = NextElement(layer), ++number) {
        // Only the direct children of GraphObjects are taken, and the first element in each holds
        // the ID of the pool object.
        xmlNodePtr refs = FindElement(layer, "GraphObjects");
        for (xmlNodePtr ref = FirstElement(refs); ref != nullptr; ref = NextElement(ref)) {
            xmlNodePtr first = FirstElement(ref);
            if (first == nullptr)
                continue;
            xmlNodePtr object = FindPoolObject(TextOf(first));
            if (object == nullptr)
                continue;  // a reference to nothing is left out
            std::string uid, name;
            GetAttribute(object, "ID", uid);
            GetAttribute(object, "Name", name);
            // Already written inside a matrix cell. This works only if WriteMatrices has run
            // before.
            if (m_CellObjects.count(uid) != 0)
                continue;
            if (!WriteGraphObject(FirstElement(object), out, number, uid, name, parameterSets))
                return false;
        }
    }
    return true;
}

bool CXmlDom2TemplateText::WriteGraphObject(xmlNodePtr firstChild, std::string& out, int layer,
                                            const std::string& uid, const std::string& name,
                                            CParameterSetIdList& parameterSets)
{
    // The children are expected in a fixed order: IndexLevel, an optional IndexParameterSetID,
    // TransMatrix, then the shape. A departure from it fails the object and with it the template.
    if (!IsNamed(firstChild, "IndexLevel") || !WriteParameter(firstChild, out, parameterSets))
        return false;
    xmlNodePtr transform = NextElement(firstChild);
    if (IsNamed(transform, "IndexParameterSetID"))
        transform = NextElement(transform);
    // The base is set only while WriteMatrix writes the cells of a matrix with a transform of its
    // own; the object's transform must then be expressed relative to it.
    if (!IsNamed(transform, "TransMatrix") || !(m_CellBase ? WriteCellTransMatrix(transform, out) : WriteTransMatrix(transform, out)))
        return false;
    xmlNodePtr shape = NextElement(transform);
    if (shape == nullptr)
        return false;
    // Outside Generate no current tree is set, so the configured or default one is used.
    const qx::ITemplateTree* tree = m_pCurrentTree != nullptr ? m_pCurrentTree : Tree();
    const std::string_view kind = NameOf(shape);
    // Stays false for a shape name not listed below, so an unknown shape is refused rather than
    // dropped.
    bool ok = false;
    if (kind == "TextField")
        ok = WriteTextField(shape, out, layer, uid, name, tree);
    else if (kind == "Ring")
        ok = WriteRingText(shape, out, layer, uid, name, tree);
    else if (kind == "Arc")
        ok = WriteArc(shape, out, layer, uid, name);
    else if (kind == "Rect")
        ok = WriteRect(shape, out, layer, uid, name);
    else if (kind == "LogoObject")
        ok = WriteLogo(shape, out, layer, uid, name);
    else if (kind == "Polygon")
        ok = WritePolygon(shape, out, layer, uid, name);
    else if (kind == "Polyline")
        ok = WriteLine(shape, out, layer, uid, name);
    else if (kind == "IDMatrix")
        ok = WriteIdMatrix(shape, out, layer, uid, name, tree);
    else if (kind == "Barcode")
        ok = WriteBarcode(shape, out, layer, uid, name, tree);
    // Resets the reader's running transform, whatever came before.
    out += "TransMatrix()\n";
    return ok;
}

bool CXmlDom2TemplateText::WriteTransMatrix(xmlNodePtr transMatrix, std::string& out)
{
    // The six values by name, each a number; a missing one would leave a line
    // the reader refuses.
    if (FirstElement(transMatrix) == nullptr)
        return false;
    std::string line = "TransMatrix(";
    for (const char* name : {"a11", "a12", "a21", "a22", "tx", "ty"}) {
        std::string text;
        if (!GetText(FindElement(transMatrix, name), text) || !IsNumber(text))
            return false;
        line += text;
        line += name[0] == 't' && name[1] == 'y' ? ")\n" : ",";
    }
    std::string z;
    // A missing or empty tz counts as 0, while one that is no number fails. The output is touched
    // only after this check.
    if (!GetText(FindElement(transMatrix, "tz"), z)) {
        out += line + "ZOffset(0)\n";
        return true;
    }
    if (!IsNumber(z))
        return false;
    out += line + "ZOffset(" + z + ")\n";
    return true;
}

// Reads a11, a12, a21, a22, tx and ty into places 0 to 5. On failure the values before the bad one
// have already been overwritten, so the caller must not use the array.
bool CXmlDom2TemplateText::ReadTransMatrix(xmlNodePtr transMatrix, std::array<float, 6>& values)
{
    int i = 0;
    for (const char* name : {"a11", "a12", "a21", "a22", "tx", "ty"}) {
        xmlNodePtr node = CXmlLibWrapper::FindChild(transMatrix, name);
        char* text = node != nullptr ? CXmlLibWrapper::GetContent(node) : nullptr;
        const bool ok = text != nullptr && ParseNumber(text, values[i++]);
        CXmlLibWrapper::Free(text);
        if (!ok)
            return false;
    }
    return true;
}

bool CXmlDom2TemplateText::WriteCellTransMatrix(xmlNodePtr transMatrix, std::string& out)
{
    // The object's transform T is what it is marked with; inside the matrix the reader makes
    // B o R of a written R, so R = B^-1 o T.
    std::array<float, 6> t{};
    if (!ReadTransMatrix(transMatrix, t))
        return false;
    // Requires m_CellBase to be set, which WriteGraphObject checks before it calls.
    const std::array<float, 6>& b = *m_CellBase;
    // Worked out in double, as the difference of two products of floats can lose most of its
    // digits.
    const double det = static_cast<double>(b[0]) * b[3] - static_cast<double>(b[1]) * b[2];
    // A base that squeezes the plane almost flat has no usable inverse. The reason is left in
    // m_Refusal, which Generate clears only on success.
    if (std::fabs(det) < 1e-6) {
        m_Refusal = kRefuseCellTransform;
        return false;
    }
    // B^-1: linear part inverted, translation -A^-1 t.
    const double i11 = b[3] / det, i12 = -b[1] / det, i21 = -b[2] / det, i22 = b[0] / det;
    // The base's shift is removed before its linear part is undone. With base 2,0,0,2,10,0 and
    // object 2,0,0,2,30,0 the result is 1,0,0,1,10,0: the base then maps 10 to 2*10+10 = 30 again.
    const double dx = t[4] - b[4], dy = t[5] - b[5];
    const double r[6] = {i11 * t[0] + i12 * t[2], i11 * t[1] + i12 * t[3], i21 * t[0] + i22 * t[2],
                         i21 * t[1] + i22 * t[3], i11 * dx + i12 * dy,       i21 * dx + i22 * dy};
    std::string line = "TransMatrix(";
    for (int i = 0; i < 6; ++i)
        line += qx::FormatFixed(r[i], 5) + (i == 5 ? ")\n" : ",");
    std::string z;
    if (!GetText(FindElement(transMatrix, "tz"), z))
        z = "0";
    if (!IsNumber(z))
        return false;
    out += line + "ZOffset(" + z + ")\n";
    return true;
}

// Writes the object's Parameter line in one of two numberings. In global mode the index runs on
// through all sets met so far; in template mode it counts within the template's own set. True can
// also mean that no line was needed.
bool CXmlDom2TemplateText::WriteParameter(xmlNodePtr indexLevel, std::string& out, CParameterSetIdList& parameterSets)
{
    if (indexLevel == nullptr)
        return false;
    xmlNodePtr object = GetParentElement(indexLevel);
    if (parameterSets.IsGlobal()) {
        std::string setId, levelText;
        if (!GetText(FindElement(object, "IndexParameterSetID"), setId))
            return false;
        int level = 0;
        if (!GetText(indexLevel, levelText) || !IsUnsigned(levelText) || !ParseInteger(levelText, level))
            return false;
        // The set is entered before the walk so that the walk can meet it. This happens even for
        // level 0, so such an object still affects the order of the sets and thus later indices.
        parameterSets.FindOrAppend(setId);
        parameterSets.Rewind();
        long long index = 1;
        long long sum = 0;
        xmlNodePtr sets = FindElement(FindAncestor(indexLevel, "Database"), "ParameterSets");
        std::string entry;
        int position = 0;
        // Adds up the sizes of the sets before this one. If a set of 3 comes first, level 2 of the
        // second set gets index 3 + 2 = 5.
        while (parameterSets.Next(entry, position)) {
            if (entry == setId) {
                index = sum + level;
                break;
            }
            std::string setName;
            // The list holds IDs while the database is asked by name, so the name is fetched from
            // the XML first. A set not found in either place adds nothing to the sum.
            if (!GetAttribute(FindElementByAttribute(sets, "ID", entry), "Name", setName))
                continue;
            const auto* set =
                dynamic_cast<const CParameterSet*>(Database::GetDefault().GetEntry("PSet", setName.c_str()));
            if (set != nullptr)
                sum += set->GetCount();
        }
        // No index within the set: the object keeps the reader's default.
        if (level == 0)
            return true;
        // The sum is kept in a long long, so it is checked against the limit before it could have
        // wrapped as an int.
        if (index < 1 || index > kMaxParameterIndex)
            return false;
        out += "Parameter(" + qx::FormatInt(index) + ")\n";
        return true;
    }

    // Template mode: indices of the template's own set.
    int count = 0;
    {
        xmlNodePtr templateNode = FindAncestor(indexLevel, "Template");
        std::string setId;
        // Without a set of its own the template has a count of 0, which the cases below treat
        // separately.
        if (GetText(FindElement(templateNode, "ParameterSetID"), setId)) {
            xmlNodePtr sets = FindElement(FindAncestor(templateNode, "Database"), "ParameterSets");
            count = CountElements(FindElement(FindElementByAttribute(sets, "ID", setId), "Indices"));
        }
    }
    std::string levelText;
    // Here an empty level means no Parameter line, whereas global mode refuses it.
    if (!GetText(indexLevel, levelText))
        return true;
    int level = 0;
    if (!IsUnsigned(levelText) || !ParseInteger(levelText, level))
        return false;
    // A level beyond the set is not written. With 3 indices, level 5 gives no line; with an empty
    // set, level 2 gives Parameter(1).
    if (count < level) {
        if (count == 0)
            out += "Parameter(1)\n";
        return true;
    }
    if (level == 0)
        return true;  // none: PARAMETER takes no 0
    if (level > kMaxParameterIndex)
        return false;
    std::string line = "Parameter(" + levelText;
    // The fill's index: the first FillParameterIndex inside this object.
    xmlNodePtr fillIndex = nullptr;
    // The same walk as in IndexTemplate, stopped on the way up at the object, so that the fill
    // index of a following object is not picked up.
    for (xmlNodePtr node = FirstElement(object); node != nullptr && fillIndex == nullptr;) {
        if (IsNamed(node, "FillParameterIndex")) {
            fillIndex = node;
            break;
        }
        if (xmlNodePtr child = FirstElement(node)) {
            node = child;
            continue;
        }
        while (node != nullptr && NextElement(node) == nullptr) {
            node = GetParentElement(node);
            if (node == object)
                node = nullptr;
        }
        if (node != nullptr)
            node = NextElement(node);
    }
    std::string fillText;
    if (GetText(fillIndex, fillText)) {
        int fill = 0;
        if (!IsUnsigned(fillText) || !ParseInteger(fillText, fill))
            return false;
        // A fill of 0 or beyond the set is left out and the line keeps its first index. With 4
        // indices, level 2 and fill 3 give Parameter(2,3), while fill 5 gives Parameter(2).
        if (fill != 0 && count >= fill) {
            if (fill > kMaxParameterIndex)
                return false;
            line += "," + fillText;
        }
    }
    out += line + ")\n";
    return true;
}

// ------------------------------------------------------------------ matrices

bool CXmlDom2TemplateText::WriteMatrices(xmlNodePtr templateNode, std::string& out,
                                         CParameterSetIdList& parameterSets)
{
    // The element must exist even when the template has no matrix; an empty one writes nothing.
    xmlNodePtr matrices = FindElement(templateNode, "Matrices");
    if (matrices == nullptr)
        return false;
    EnsureIndexed(templateNode);
    for (xmlNodePtr matrix = FirstElement(matrices); matrix != nullptr; matrix = NextElement(matrix))
        if (!WriteMatrix(matrix, out, parameterSets))
            return false;
    return true;
}

void CXmlDom2TemplateText::CalcMatrixCorner(const MatrixValues& v, float& x1, float& y1)
{
    auto extent = [](int count, float cell, float frame, float interleave, int groups, float groupDist,
                     float cellDist) {
        float size = static_cast<float>(count) * cell + 2.0f * frame + interleave;
        if (groupDist != 0.0f && groups > 0) {
            // The group value acts as the number of cells per group, and g is the number of gaps
            // between groups. Ten cells of 2 with frame 1, cell distance 1, groups of 5, group
            // distance 3 and no interleave give g = 1 and a size of 20 + 2 + 1*(1+3) + 8*1 = 34.
            const float g = std::ceil(static_cast<float>(count) / static_cast<float>(groups)) - 1.0f;
            size = size + g * (cellDist + groupDist) + (static_cast<float>(count) - 1.0f - g) * cellDist;
        } else {
            size = size + static_cast<float>(count - 1) * cellDist;
        }
        return size;
    };
    const float w = extent(v.cols, v.cellWidth, v.frameX, v.interleaveX, v.groupsX, v.groupDistX, v.cellDistX);
    const float h = extent(v.rows, v.cellHeight, v.frameY, v.interleaveY, v.groupsY, v.groupDistY, v.cellDistY);
    // The start corner is in units 10000 times finer than the sizes: a width of 34 adds 340000, so
    // x0 = 5000 gives x1 = 345000. The size is rounded to a whole number before it is added.
    x1 = v.x0 + static_cast<float>(RoundHalfAway(static_cast<double>(w * 10000.0f)));
    y1 = v.y0 + static_cast<float>(RoundHalfAway(static_cast<double>(h * 10000.0f)));
}

bool CXmlDom2TemplateText::WriteMatrix(xmlNodePtr matrix, std::string& out, CParameterSetIdList& parameterSets)
{
    std::string id, name;
    if (!GetAttribute(matrix, "ID", id))
        return false;
    GetAttribute(matrix, "Name", name);
    // 17 values, MatrixTransMatrix, MatrixCells.
    xmlNodePtr cells = LastElement(matrix);
    xmlNodePtr transform = PrevElement(cells);
    if (cells == nullptr || transform == nullptr || CountElements(matrix) < 19)
        return false;
    if (!WriteTransMatrix(transform, out))
        return false;
    std::array<float, 6> base{};
    if (!ReadTransMatrix(transform, base))
        return false;
    // Clears the base on every way out, failures included. Otherwise objects outside the matrix
    // would be written relative to it.
    struct Reset {
        std::optional<std::array<float, 6>>& base;
        ~Reset() { base.reset(); }
    } reset{m_CellBase};
    // For the identity the base stays unset, so the objects' transforms are copied digit for digit
    // instead of passing through the inversion and its five decimals.
    if (base != std::array<float, 6>{1, 0, 0, 1, 0, 0})
        m_CellBase = base;

    std::string text[17];
    float number[17] = {};
    for (int i = 0; i < 17; ++i) {
        if (!GetText(ElementAt(matrix, i), text[i])) {
            // MatrixY, Cols and Rows may be empty: 0. (Cols and Rows are written
            // as 0 so that the values keep their places.)
            if (i != 1 && i != 2 && i != 3)
                return false;
            text[i] = "0";
        }
        // Every text must be a number, as most of them are copied into the statement as they
        // stand.
        if (!ParseNumber(text[i], number[i]))
            return false;
    }
    MatrixValues v;
    v.x0 = number[0];
    v.y0 = number[1];
    // Saturates because casting a float beyond the int range is undefined; the statement itself
    // still gets the original text.
    v.cols = qx::SaturateToInt(number[2]);
    v.rows = qx::SaturateToInt(number[3]);
    v.cellWidth = number[4];
    v.cellHeight = number[5];
    v.frameX = number[6];
    v.frameY = number[7];
    v.cellDistX = number[8];
    v.cellDistY = number[9];
    // Value 10 is passed over here: it has no part in the corner and is only copied into the
    // statement.
    v.interleaveX = number[11];
    v.interleaveY = number[12];
    v.groupsX = qx::SaturateToInt(number[13]);
    v.groupDistX = number[14];
    v.groupsY = qx::SaturateToInt(number[15]);
    v.groupDistY = number[16];
    float x1 = 0.0f, y1 = 0.0f;
    CalcMatrixCorner(v, x1, y1);

    std::string line = "Matrix(uid=" + Quoted(id) + ",name=" + Quoted(name) + ",";
    for (int i = 2; i <= 9; ++i)
        line += text[i] + ",";
    line += qx::FormatFixed(v.x0, 4) + "," + qx::FormatFixed(v.y0, 4) + "," + qx::FormatFixed(x1, 4) + "," + qx::FormatFixed(y1, 4);
    // Items 14 and 15 change places, so that both group counts come before both group distances.
    for (int i : {10, 11, 12, 13, 15, 14, 16})
        line += "," + text[i];
    out += line + ")\n";

    // A matrix without cells holds nothing: its lines alone.
    for (xmlNodePtr cell = FirstElement(cells); cell != nullptr; cell = NextElement(cell)) {
        out += "MatrixCell\n";
        for (xmlNodePtr entry = FirstElement(cell); entry != nullptr; entry = NextElement(entry)) {
            const std::string objectId = TextOf(entry);
            xmlNodePtr object = FindPoolObject(objectId);
            // An unknown object in a cell fails the whole template, unlike in WriteGraphObjects,
            // where such a reference is passed over.
            if (object == nullptr)
                return false;
            std::string objectName;
            GetAttribute(object, "Name", objectName);
            const int layer = FindLayerOfObject(objectId);
            if (layer >= 0 && !WriteGraphObject(FirstElement(object), out, layer, objectId, objectName, parameterSets))
                return false;
            // Marked even when no layer refers to it and nothing was written. The mark is not
            // tested here, so an object listed in two cells is written in both.
            m_CellObjects[objectId] = true;
        }
        out += "EndMatrixCell\n";
    }
    out += "Matrix()\nTransMatrix()\n";
    return true;
}

// ------------------------------------------------------------------ helpers

void CXmlDom2TemplateText::ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement)
{
    // An empty replacement also leaves the text alone, so this cannot be used to delete a pattern.
    if (text.empty() || pattern.empty() || replacement.empty())
        return;
    std::size_t at = 0;
    while ((at = text.find(pattern, at)) != std::string::npos) {
        text.replace(at, pattern.size(), replacement);
        // Continues behind the inserted text. Starting inside it would find the quote of a doubled
        // quote again and never end.
        at += replacement.size();
    }
}

// Within quoted text a quote is written twice, so a"b becomes a""b.
std::string CXmlDom2TemplateText::DoubleQuotes(std::string_view text)
{
    std::string out(text);
    ReplaceAll(out, "\"", "\"\"");
    return out;
}

std::string CXmlDom2TemplateText::Quoted(std::string_view text) { return "\"" + DoubleQuotes(text) + "\""; }

// Tests the form only: digits, no sign, no blanks, not empty. There is no limit on length, so a
// value too large for an int passes here and fails in ParseInteger.
bool CXmlDom2TemplateText::IsUnsigned(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!qx::IsDigit(c))
            return false;
    return true;
}

bool CXmlDom2TemplateText::IsInteger(std::string_view text)
{
    // At most one sign is removed; a sign alone leaves an empty text, which is refused.
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    return IsUnsigned(text);
}

bool CXmlDom2TemplateText::IsNumber(std::string_view text)
{
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos)
        return IsUnsigned(text);
    const std::string_view fraction = text.substr(point + 1);
    // A digit must stand before the point but none need follow: "12." passes, ".5" and "1.2.3" do
    // not. Exponents are refused as well.
    return IsUnsigned(text.substr(0, point)) && (fraction.empty() || IsUnsigned(fraction));
}

bool CXmlDom2TemplateText::ParseNumber(std::string_view text, float& value)
{
    if (!IsNumber(text))
        return false;
    // The first character may be read without a check, since IsNumber has already refused an empty
    // text.
    const bool negative = text[0] == '-';
    if (text[0] == '+' || text[0] == '-')
        text.remove_prefix(1);
    if (text.back() == '.')
        text.remove_suffix(1);
    // ParseDecimal takes no sign, so it was removed above and is applied to the result. A value
    // beyond the float range comes back as FLT_MAX and is not an error here.
    const float v = qx::ParseDecimal(text.data(), text.data() + text.size());
    value = negative ? -v : v;
    return true;
}

bool CXmlDom2TemplateText::ParseInteger(std::string_view text, int& value)
{
    if (!IsInteger(text))
        return false;
    // from_chars accepts a minus but no plus, so only the plus has to go.
    if (text[0] == '+')
        text.remove_prefix(1);
    int v = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), v);
    // A number outside the int range, such as 3000000000, fails here, and the caller's value stays
    // unchanged.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return false;
    value = v;
    return true;
}

// Accepts a word or any abbreviation of it in either case: "cen" fits CENTER. The listed words
// must be upper case, and a character other than an ASCII letter refuses the text.
bool CXmlDom2TemplateText::IsLeadingWord(std::string_view text, std::initializer_list<std::string_view> words)
{
    if (text.empty())
        return false;
    std::string upper;
    for (char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
        upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    for (std::string_view word : words)
        if (upper.size() <= word.size() && word.substr(0, upper.size()) == upper)
            return true;
    return false;
}

namespace {
bool IsElement(xmlNodePtr node) { return node != nullptr && node->type == XML_ELEMENT_NODE; }
}  // namespace

// Null or a node that is no element gives null, so a failed lookup can be passed straight in and
// the loop over its children does not run.
xmlNodePtr CXmlDom2TemplateText::FirstElement(xmlNodePtr parent)
{
    if (!IsElement(parent))
        return nullptr;
    xmlNodePtr node = parent->children;
    while (node != nullptr && !IsElement(node))
        node = node->next;
    return node;
}

xmlNodePtr CXmlDom2TemplateText::LastElement(xmlNodePtr parent)
{
    if (!IsElement(parent))
        return nullptr;
    xmlNodePtr node = parent->last;
    while (node != nullptr && !IsElement(node))
        node = node->prev;
    return node;
}

xmlNodePtr CXmlDom2TemplateText::NextElement(xmlNodePtr node)
{
    if (node == nullptr)
        return nullptr;
    node = node->next;
    while (node != nullptr && !IsElement(node))
        node = node->next;
    return node;
}

xmlNodePtr CXmlDom2TemplateText::PrevElement(xmlNodePtr node)
{
    if (node == nullptr)
        return nullptr;
    node = node->prev;
    while (node != nullptr && !IsElement(node))
        node = node->prev;
    return node;
}

// Counts elements only, from 0, so white space and comments between them do not shift the places.
// An index past the end gives null.
xmlNodePtr CXmlDom2TemplateText::ElementAt(xmlNodePtr parent, int index)
{
    if (index < 0)
        return nullptr;
    xmlNodePtr node = FirstElement(parent);
    for (; node != nullptr && index > 0; --index)
        node = NextElement(node);
    return node;
}

// Both the place and the name must fit; the element is not searched for elsewhere.
xmlNodePtr CXmlDom2TemplateText::ElementAt(xmlNodePtr parent, int index, const char* name)
{
    xmlNodePtr node = ElementAt(parent, index);
    return IsNamed(node, name) ? node : nullptr;
}

int CXmlDom2TemplateText::CountElements(xmlNodePtr parent)
{
    int count = 0;
    for (xmlNodePtr node = FirstElement(parent); node != nullptr; node = NextElement(node))
        ++count;
    return count;
}

xmlNodePtr CXmlDom2TemplateText::FindElement(xmlNodePtr parent, const char* name)
{
    for (xmlNodePtr node = FirstElement(parent); node != nullptr; node = NextElement(node))
        if (IsNamed(node, name))
            return node;
    return nullptr;
}

xmlNodePtr CXmlDom2TemplateText::GetParentElement(xmlNodePtr node)
{
    xmlNodePtr parent = node != nullptr ? node->parent : nullptr;
    // The parent of the root element is the document, which is no element, so upward walks such as
    // FindAncestor end there.
    return IsElement(parent) ? parent : nullptr;
}

xmlNodePtr CXmlDom2TemplateText::FindAncestor(xmlNodePtr node, const char* name)
{
    for (xmlNodePtr p = GetParentElement(node); p != nullptr; p = GetParentElement(p))
        if (IsNamed(p, name))
            return p;
    return nullptr;
}

// The view points at the name stored in the node and is valid only as long as that is. A namespace
// prefix is not part of it.
std::string_view CXmlDom2TemplateText::NameOf(xmlNodePtr node)
{
    if (!IsElement(node) || node->name == nullptr)
        return {};
    return reinterpret_cast<const char*>(node->name);
}

bool CXmlDom2TemplateText::IsNamed(xmlNodePtr node, const char* name)
{
    // The null test must come before the comparison, which would read the name as a C string.
    return IsElement(node) && name != nullptr && NameOf(node) == name;
}

// Missing and empty content both give false, and the text is cleared first so that no old value
// remains. Callers use this to treat an empty element like an absent one.
bool CXmlDom2TemplateText::GetText(xmlNodePtr node, std::string& text)
{
    text.clear();
    if (node == nullptr)
        return false;
    qx::XmlText content(CXmlLibWrapper::GetContent(node));
    if (!content || *content == '\0')
        return false;
    text = content.get();
    return true;
}

// The text keeps the content even when the result is false because it is no number.
bool CXmlDom2TemplateText::NumberText(xmlNodePtr node, std::string& text)
{
    return GetText(node, text) && IsNumber(text);
}

bool CXmlDom2TemplateText::IntegerText(xmlNodePtr node, std::string& text)
{
    return GetText(node, text) && IsInteger(text);
}

// Does not tell a missing node from an empty one; where that matters the callers rely on
// IsUnsigned or IsNumber, which refuse an empty text.
std::string CXmlDom2TemplateText::TextOf(xmlNodePtr node)
{
    std::string text;
    GetText(node, text);
    return text;
}

// Unlike GetText, an attribute that is present but empty gives true; only a missing one gives
// false.
bool CXmlDom2TemplateText::GetAttribute(xmlNodePtr node, const char* name, std::string& value)
{
    value.clear();
    if (!IsElement(node))
        return false;
    qx::XmlText text(CXmlLibWrapper::GetProp(node, name));
    if (!text)
        return false;
    value = text.get();
    return true;
}

// Looks at direct children only and takes the first match. An element without the attribute does
// not match even an empty value.
xmlNodePtr CXmlDom2TemplateText::FindElementByAttribute(xmlNodePtr parent, const char* attribute, std::string_view value)
{
    for (xmlNodePtr node = FirstElement(parent); node != nullptr; node = NextElement(node)) {
        std::string text;
        if (GetAttribute(node, attribute, text) && text == value)
            return node;
    }
    return nullptr;
}
