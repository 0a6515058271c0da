#pragma once
// Template text through the data tree and back (text → elements → text), judged
// by what the plain reader makes of the text before and after: the same
// objects of the same kinds with the same data and places, or a refusal that
// names its reason. Shared by the round-trip tests and the round-trip fuzzer,
// so it uses no test framework.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/persist/CDrawOptions.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CXmlLibWrapper.h"
#include "core/templatetext/CFixParser.h"
#include "core/templatetext/CParser.h"
#include "core/templatetext/xml/CXmlDom2TemplateText.h"
#include "core/templatetext/xml/CXmlTemplateTextParser.h"
#include "core/templatetext/xml/ITemplateJobs.h"
#include "core/templatetext/xml/ITemplateTree.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace qx::test {

// One path record as far as the data-tree elements carry it: the component
// uid, layer, transform, parameter indices, Z offset, cell, item kind and box,
// and the fill record.
struct PathModel {
    std::string uid, layer;
    float m[6];
    int parameter, second, z, cell, kind, width, height;
    bool hasFill;
    CDrawOptions fill;
};

inline PathModel ModelOf(const PPath& path)
{
    PathModel p{};
    p.uid = path.GetComponentName() != nullptr ? path.GetComponentName() : "";
    p.layer = path.GetLayerUid() != nullptr ? path.GetLayerUid() : "";
    if (p.layer == " ")
        p.layer.clear();  // a barcode's own records do not know their layer's uid
    const auto m = path.GetMatrix();
    const float values[6] = {m->a11, m->a12, m->a21, m->a22, m->tx, m->ty};
    std::copy(values, values + 6, p.m);
    p.parameter = path.GetParameter().GetIndex();
    p.second = path.GetSecondParameter().GetIndex();
    p.z = path.GetZOffset();
    p.cell = path.GetCellIndex();
    if (PPolygroup* item = path.GetItem()) {
        p.kind = static_cast<int>(item->GetKind());
        p.width = item->GetWidth();
        p.height = item->GetHeight();
    }
    p.hasFill = path.GetDrawOptions() != nullptr;
    if (p.hasFill)
        p.fill = *path.GetDrawOptions();
    return p;
}

// What the plain reader makes of a text: the path records that draw, the
// codes and ring texts with their data, the fields and texts (with the data
// of the code or ring each fills), and the defined layers.
struct TemplateModel {
    struct Field {
        std::string className, name, defaultText, display;
        int length = 0;
        int pathKind = -1;      // qx::PathKind of its drawing path; -1 none
        std::string pathData;   // for a code or ring: the texts of all its fields
        bool operator==(const Field&) const = default;
        bool operator<(const Field& o) const
        {
            return std::tie(className, name, defaultText, display, length, pathKind, pathData) <
                   std::tie(o.className, o.name, o.defaultText, o.display, o.length, o.pathKind, o.pathData);
        }
    };
    bool parsed = false;
    int error = -1;
    std::vector<PathModel> paths;
    std::vector<std::pair<int, std::string>> codes;  // code and ring paths: kind, data
    std::vector<Field> fields;
    std::map<std::string, qx::LayerRecord> layers;  // defined layers by uid
};

inline TemplateModel ReadModel(CPerDatabase& db, const std::string& text)
{
    TemplateModel model;
    CParser reader(&db, text.c_str(), static_cast<int>(text.size()));
    try {
        reader.Parse();
        model.parsed = true;
    } catch (const CParser::Exception& e) {
        model.error = e.code;
        return model;
    }
    if (reader.GetPathList() != nullptr)
        for (const auto& path : *reader.GetPathList()) {
            // A LAYER statement leaves a record of its own without item (and
            // with the uid of the object before it); layers are compared apart.
            if (path->GetItem() == nullptr)
                continue;
            model.paths.push_back(ModelOf(*path));
        }
    for (const auto& [number, layer] : reader.GetLayerMap())
        if (layer->m_bDefined && layer->m_Uid)
            model.layers[*layer->m_Uid] = *layer;
    std::map<const PDrawingPath*, std::string> data;
    if (reader.GetDynamicList() != nullptr)
        for (const auto& field : *reader.GetDynamicList()) {
            const char* display = field->GetDisplayText();
            data[field->GetDrawingPath()] += std::string(display ? display : "") + "|";
        }
    if (reader.GetDrawingPathList() != nullptr)
        for (const auto& path : *reader.GetDrawingPathList())
            if (path->GetPathKind() != qx::PathKind::Line)
                model.codes.emplace_back(static_cast<int>(path->GetPathKind()), data[path.get()]);
    if (reader.GetDynamicList() != nullptr)
        for (const auto& field : *reader.GetDynamicList()) {
            const char* name = field->GetName();
            const char* def = field->GetDefault();
            const char* display = field->GetDisplayText();
            const auto& dynamic = *field;
            const PDrawingPath* path = field->GetDrawingPath();
            const int kind = path != nullptr ? static_cast<int>(path->GetPathKind()) : -1;
            model.fields.push_back({typeid(dynamic).name(), name ? name : "", def ? def : "", display ? display : "",
                                    field->GetLength(), kind,
                                    kind > static_cast<int>(qx::PathKind::Line) ? data[path] : std::string()});
        }
    std::sort(model.codes.begin(), model.codes.end());
    std::sort(model.fields.begin(), model.fields.end());
    return model;
}

// Whether two path records draw the same: places to 1e-4 of their size (and
// 1 unit of 0.0001 mm), PARAMETER's second index and the fill only where both
// have a fill (lines and codes take whatever record the reader had in force,
// which depends on the order).
inline bool SameRecord(const PathModel& p, const PathModel& q)
{
    for (int k = 0; k < 6; ++k)
        if (!(std::abs(p.m[k] - q.m[k]) <= 1e-4f * std::max(1.0f, std::abs(p.m[k])) + (k >= 4 ? 1.0f : 0.0f)))
            return false;
    if (std::tie(p.parameter, p.z, p.cell, p.kind, p.width, p.height) !=
        std::tie(q.parameter, q.z, q.cell, q.kind, q.width, q.height))
        return false;
    const bool filled =
        p.kind != static_cast<int>(qx::ItemKind::Polygroup) && p.kind != static_cast<int>(qx::ItemKind::None);
    if (!filled || !p.hasFill || !q.hasFill)
        return true;
    const CDrawOptions &f = p.fill, &g = q.fill;
    return p.second == q.second && f.m_iStyle == g.m_iStyle && f.m_bInverted == g.m_bInverted &&
           std::abs(f.m_fLineSpace - g.m_fLineSpace) <= 1e-2f && std::abs(f.m_fEdgeDist - g.m_fEdgeDist) <= 1e-2f &&
           std::abs(f.m_fFillDirection - g.m_fFillDirection) <= 1e-4f && f.m_iFillCycles == g.m_iFillCycles &&
           std::abs(f.m_fFillAngle - g.m_fFillAngle) <= 1e-4f && f.m_bFillingActive == g.m_bFillingActive &&
           f.m_bOutline == g.m_bOutline && f.m_bOverlappedLine == g.m_bOverlappedLine &&
           std::abs(f.m_fOutlineDist - g.m_fOutlineDist) <= 1e-3f &&
           std::abs(f.m_fOutlineExtBegin - g.m_fOutlineExtBegin) <= 1e-3f &&
           std::abs(f.m_fOutlineExtEnd - g.m_fOutlineExtEnd) <= 1e-3f &&
           std::abs(f.m_fFillExtBegin - g.m_fFillExtBegin) <= 1e-3f &&
           std::abs(f.m_fFillExtEnd - g.m_fFillExtEnd) <= 1e-3f && f.m_bFillBidirectional == g.m_bFillBidirectional &&
           f.m_bFillSort == g.m_bFillSort && f.m_bFillMeander == g.m_bFillMeander;
}

// How b differs from a, "" when in nothing. The written text lists matrices
// and layers apart, so the order of objects is not compared: every record of
// a has its own in b. Without uids the component uids and layer uids are not
// compared (each reading of a text without them makes new ones), only that
// the records of one layer stay on one.
inline std::string Differences(const TemplateModel& a, const TemplateModel& b, bool uids)
{
    auto str = [](auto value) { return std::to_string(value); };
    if (a.paths.size() != b.paths.size())
        return "path records: " + str(a.paths.size()) + " became " + str(b.paths.size());
    // Pairs: each record of a with the first free one of b that draws the
    // same (the one at its own index when it does).
    std::vector<int> pair(a.paths.size(), -1);
    std::vector<bool> taken(b.paths.size(), false);
    for (std::size_t i = 0; i < a.paths.size(); ++i) {
        const PathModel& p = a.paths[i];
        auto fits = [&](std::size_t j) {
            return !taken[j] && SameRecord(p, b.paths[j]) && (!uids || p.layer.empty() || p.layer == b.paths[j].layer);
        };
        std::size_t j = i;
        if (!fits(j))
            for (j = 0; j < b.paths.size() && !fits(j); ++j) {
            }
        if (j == b.paths.size()) {
            const PathModel& q = b.paths[i];
            return "path record " + str(i) + " (kind " + str(p.kind) + " at " + str(p.m[4]) + "," + str(p.m[5]) +
                   ") has no like in the written text (there: kind " + str(q.kind) + " at " + str(q.m[4]) + "," +
                   str(q.m[5]) + ")";
        }
        taken[j] = true;
        pair[i] = static_cast<int>(j);
    }
    // With uids every object keeps its uid; a text object the data tree holds
    // in parts keeps it on its first part, the others get new ones. So each uid
    // of b stands for one uid of a, and every uid of a is still there.
    if (uids) {
        std::map<std::string, std::string> uidOf;
        std::set<std::string> kept;
        for (const PathModel& q : b.paths)
            kept.insert(q.uid);
        for (std::size_t i = 0; i < a.paths.size(); ++i) {
            const PathModel &p = a.paths[i], &q = b.paths[pair[i]];
            const auto [it, added] = uidOf.emplace(q.uid, p.uid);
            if (it->second != p.uid)
                return "uids " + it->second + " and " + p.uid + " became one, " + q.uid;
            if (kept.count(p.uid) == 0)
                return "uid " + p.uid + " became " + q.uid;
        }
    }
    if (a.codes != b.codes)
        return "codes or ring texts: " + str(a.codes.size()) + " became " + str(b.codes.size()) + " or their data changed";
    if (a.fields != b.fields) {
        if (a.fields.size() != b.fields.size())
            return "fields and texts: " + str(a.fields.size()) + " became " + str(b.fields.size());
        for (std::size_t i = 0; i < a.fields.size(); ++i)
            if (!(a.fields[i] == b.fields[i]))
                return "field \"" + a.fields[i].display + "\" (" + a.fields[i].className + ") changed, there \"" +
                       b.fields[i].display + "\" (" + b.fields[i].className + ")";
    }
    // Layers: the same ones. Without uids a layer's uid is new at every
    // reading: the records tell which layer became which.
    auto sameLayer = [](const qx::LayerRecord& p, const qx::LayerRecord& q) {
        return p.m_Name == q.m_Name &&
               std::tie(p.m_bVisible, p.m_bPrint, p.m_bActive, p.m_bLocked) ==
                   std::tie(q.m_bVisible, q.m_bPrint, q.m_bActive, q.m_bLocked) &&
               std::tie(p.m_iMSeq, p.m_iVSeq, p.m_iDefaultIndex, p.m_iDelay, p.m_iRepeat, p.m_iColour,
                        p.m_iTransparency) == std::tie(q.m_iMSeq, q.m_iVSeq, q.m_iDefaultIndex, q.m_iDelay,
                                                       q.m_iRepeat, q.m_iColour, q.m_iTransparency) &&
               p.m_StartScript.value_or("") == q.m_StartScript.value_or("") &&
               p.m_EndScript.value_or("") == q.m_EndScript.value_or("");
    };
    std::map<std::string, std::string> layerOf;
    if (!uids)
        for (std::size_t i = 0; i < a.paths.size(); ++i) {
            if (a.paths[i].layer.empty())
                continue;
            const std::string& there = b.paths[pair[i]].layer;
            const auto [it, added] = layerOf.emplace(a.paths[i].layer, there);
            if (it->second != there)
                return "path record " + str(i) + ": its layer is another one's";
        }
    for (const auto& entry : a.layers) {
        const std::string& uid = entry.first;
        const qx::LayerRecord& p = entry.second;
        if (!uids) {
            const auto mapped = layerOf.find(uid);
            const auto it = mapped != layerOf.end() ? b.layers.find(mapped->second) : b.layers.end();
            const bool found = it != b.layers.end()
                                   ? sameLayer(p, it->second)
                                   : std::any_of(b.layers.begin(), b.layers.end(),
                                                 [&](const auto& other) { return sameLayer(p, other.second); });
            if (!found)
                return "layer " + p.m_Name.value_or("") + " changed or is gone";
            continue;
        }
        const auto it = b.layers.find(uid);
        if (it == b.layers.end())
            return "layer " + uid + " is gone";
        if (!sameLayer(p, it->second))
            return "layer " + uid + " changed";
    }
    return {};
}

// The job named like the template: its fields are those of one plain reading.
// Without uids in the text each reading makes new ones, so the element
// reader's fields find theirs by name, as the orders library does it.
class FieldsJob : public qx::ITemplateJobs {
public:
    explicit FieldsJob(const qx::OwnedList<PDynamic>* fields) : m_pFields(fields) {}

    bool FindParameterIndex(CPerDatabase*, const std::string&, int, int&, std::string&) const override
    {
        return false;
    }
    void AdoptVariableId(CPerDatabase*, const std::string&, PDynamic& field) const override
    {
        const char* name = field.GetName();
        if (name == nullptr || m_pFields == nullptr)
            return;
        const PDynamic* last = nullptr;
        const char* own = field.GetUuid();
        for (const auto& candidate : *m_pFields) {
            if (!candidate || candidate->GetName() == nullptr || std::string_view(candidate->GetName()) != name)
                continue;
            const char* id = candidate->GetUuid();
            if (own != nullptr && id != nullptr && std::string_view(own) == id)
                return;  // already the job's variable
            last = candidate.get();
        }
        if (last != nullptr && last->GetUuid() != nullptr)
            field.SetUuid(last->GetUuid());
    }
    void AdoptVariableIdAt(CPerDatabase*, const std::string&, std::size_t position, PDynamic& field) const override
    {
        if (m_pFields == nullptr || position >= m_pFields->size())
            return;
        const PDynamic* there = (*m_pFields)[position].get();
        if (there != nullptr && there->GetName() == nullptr && typeid(*there) == typeid(field) &&
            there->GetUuid() != nullptr)
            field.SetUuid(there->GetUuid());
    }

private:
    const qx::OwnedList<PDynamic>* m_pFields;
};

// The text with a uid on every object, as the rewriting reader makes it; the
// text itself when it reads none or needs none.
inline std::string WithUids(CPerDatabase& db, const std::string& text)
{
    CFixParser fixer(&db, text.c_str(), static_cast<int>(text.size()));
    try {
        fixer.Parse();
    } catch (const CParser::Exception&) {
        return text;
    }
    auto result = fixer.TakeResult();
    return result ? *result : text;
}

// One way through the data tree: the element reader's error (-1 none) and,
// when it refused a form the elements cannot hold, its reason; the written
// text, or the writer's reason for writing none.
struct TreeTrip {
    int readerError = -1;
    std::string readerRefusal;
    std::optional<std::string> written;
    std::string writerRefusal;
};

// A data tree as the controller's: a parameter set "PS1" of 16 indices and
// the template "T1" named "T" that uses it.
inline TreeTrip ThroughTree(CPerDatabase& db, const std::string& text)
{
    TreeTrip trip;
    xmlDocPtr doc = CXmlLibWrapper::NewDoc("1.0");
    xmlNodePtr root = CXmlLibWrapper::NewNode("Root");
    CXmlLibWrapper::SetRootElement(doc, root);
    xmlNodePtr database = CXmlLibWrapper::NewChild(CXmlLibWrapper::NewChild(root, "Databases"), "Database");
    xmlNodePtr set = CXmlLibWrapper::NewChild(CXmlLibWrapper::NewChild(database, "ParameterSets"), "ParameterSet");
    CXmlLibWrapper::NewProp(set, "ID", "PS1");
    xmlNodePtr indices = CXmlLibWrapper::NewChild(set, "Indices");
    for (int i = 0; i < 16; ++i)
        CXmlLibWrapper::NewChild(indices, "Index");
    xmlNodePtr t = CXmlLibWrapper::NewChild(CXmlLibWrapper::NewChild(database, "Templates"), "Template");
    CXmlLibWrapper::NewProp(t, "ID", "T1");
    CXmlLibWrapper::NewProp(t, "Name", "T");
    CXmlLibWrapper::NewChild(t, "ParameterSetID", "PS1");
    for (const char* child : {"TemplateProperties", "Layers", "GraphObjectPool", "Matrices", "Variables"})
        CXmlLibWrapper::NewChild(t, child);

    // The Variables come from the fields the plain reader makes, as a job's do,
    // and the element reader takes their IDs by name from that job.
    CParser fields(&db, text.c_str(), static_cast<int>(text.size()));
    try {
        fields.Parse();
    } catch (const CParser::Exception&) {
    }
    const FieldsJob job(fields.GetDynamicList());
    qx::SetTemplateJobs(&job);
    {
        CXmlTemplateTextParser reader(&db, text.c_str(), static_cast<int>(text.size()));
        reader.SetTarget(t, "T");
        reader.PrepareTemplateProperties();
        try {
            reader.Parse();
        } catch (const CParser::Exception& e) {
            trip.readerError = e.code;
            trip.readerRefusal = reader.GetRefusal();
        }
        reader.DestroyLists();
    }
    qx::SetTemplateJobs(nullptr);
    if (trip.readerError < 0) {
        CXmlDomTreeCtrl dataTree{nullptr};
        if (fields.GetDynamicList() != nullptr)
            dataTree.ObjectNodes().AddVariableNodes(fields.GetDynamicList(), t);
        qx::DocTemplateTree tree(doc);
        CXmlDom2TemplateText writer(&tree);
        CParameterSetIdList sets;
        std::unique_ptr<char[]> written(writer.Generate(t, sets));
        if (written)
            trip.written = std::string(written.get());
        else
            trip.writerRefusal = writer.GetRefusal();
    }
    CXmlLibWrapper::FreeDoc(doc);
    return trip;
}

// The outcome of text → elements → text for a text the plain reader reads.
struct RoundTrip {
    enum class Outcome {
        NotRead,   // the plain reader refuses the text: nothing to compare
        Equal,     // the written text reads as the same model
        Refused,   // the element reader or the writer refused, naming why
        Different  // a silent change (or a refusal without reason): a fault
    };
    Outcome outcome = Outcome::NotRead;
    static const char* Name(Outcome outcome)
    {
        static const char* const kNames[] = {"not read", "equal", "refused", "different"};
        return kNames[static_cast<int>(outcome)];
    }
    const char* Name() const { return Name(outcome); }
    std::string reason;   // the refusal's reason, or what differs
    std::string written;  // the text written back, when there is one
    int readerError = -1;
};

// text → elements → text, compared as models; with uids the text first gets a
// uid on every object and the uids are compared too. An equal result is read
// through the tree once more: the written text must come back the same.
inline RoundTrip CheckRoundTrip(CPerDatabase& db, const std::string& original, bool uids)
{
    RoundTrip result;
    const std::string text = uids ? WithUids(db, original) : original;
    const TemplateModel before = ReadModel(db, text);
    if (!before.parsed)
        return result;
    std::string current = text;
    for (int pass = 0; pass < 2; ++pass) {
        const TreeTrip trip = ThroughTree(db, current);
        result.readerError = trip.readerError;
        if (!trip.written) {
            const std::string& why = trip.readerError >= 0 ? trip.readerRefusal : trip.writerRefusal;
            if (why.empty() || pass > 0) {
                result.outcome = RoundTrip::Outcome::Different;
                result.reason = (pass > 0 ? "the written text is refused on its way back: " : "refused without reason: ") +
                                (trip.readerError >= 0 ? "element reader error " + std::to_string(trip.readerError)
                                                       : std::string("the writer gives nothing")) +
                                (why.empty() ? std::string() : " (" + why + ")");
            } else {
                result.outcome = RoundTrip::Outcome::Refused;
                result.reason = why;
            }
            return result;
        }
        result.written = *trip.written;
        const TemplateModel after = ReadModel(db, *trip.written);
        if (!after.parsed) {
            result.outcome = RoundTrip::Outcome::Different;
            result.reason = "the plain reader refuses the written text: error " + std::to_string(after.error);
            return result;
        }
        const std::string difference = Differences(before, after, uids);
        if (!difference.empty()) {
            result.outcome = RoundTrip::Outcome::Different;
            result.reason = (pass > 0 ? "second pass: " : "") + difference;
            return result;
        }
        current = *trip.written;
    }
    result.outcome = RoundTrip::Outcome::Equal;
    return result;
}

}  // namespace qx::test
