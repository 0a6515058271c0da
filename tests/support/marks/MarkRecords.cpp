/*
 * Turns a template text into records of what it marks, and compares two such sets of records.
 * BuildMarks builds the layout at a fixed time, collects names for glyphs and logos and the field
 * or code behind each path, then writes one record for each path that marks something. DiffMarks
 * matches equal records first, pairs the remaining ones by likeness, and reports what is changed,
 * lost or added. Objects are described by their values and names, not their addresses, because the
 * two sides come from separate builds.
 */
#include "tests/support/marks/MarkRecords.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/barcode/CBarcode.h"
#include "core/barcode/CBarcodePath.h"
#include "core/barcode/matrix/CIDMatrix.h"
#include "core/barcode/matrix/CIDMatrixPath.h"
#include "core/devices/CInfoDC.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CDynamicLogo.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/logos/CLogo.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/model/PParameter.h"
#include "core/persist/CDrawOptions.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Clock.h"
#include "core/persist/STLpIntVector.h"
#include "core/persist/Utf.h"
#include "core/templatetext/CParser.h"
#include "core/templatetext/CTemplate.h"

namespace qx::test {

// Named, not anonymous: fuzz targets' replay programs build many files as one.
namespace marks_detail {

std::string ClassName(const void* object, const std::type_info& type)
{
    if (object == nullptr)
        return "none";
    int status = 0;
    // The demangler allocates the name with malloc, hence std::free as the deleter. If demangling
    // fails, the raw type name is used, which still tells classes apart.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

template <class T>
std::string ClassOf(const T* object)
{
    // The null test must come first, since typeid of a dereferenced null pointer throws. For a
    // polymorphic class the result names the object's actual class, not the pointer's.
    return object != nullptr ? ClassName(object, typeid(*object)) : "none";
}

// A text in quotes, bytes outside printable ASCII as \xNN.
std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        // Quote and backslash are escaped too, so different texts cannot come out alike: a"b
        // becomes "a\x22b". The loop variable is unsigned so that a byte such as 0xE4 prints as
        // \xE4 and is not sign-extended.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

std::string Quoted(const char* text)
{
    // The word null stands without quotes, which keeps a missing text apart from an empty one and
    // from a text that reads "null".
    return text != nullptr ? Quoted(std::string_view(text)) : "null";
}

std::string Character(int code)
{
    if (code == 0)
        return "NUL";
    std::string utf8;
    // The code is taken as a single UTF-16 unit. Control codes, and units that do not encode by
    // themselves, are shown as a number instead: 0x1F gives U+001F.
    const std::u16string wide(1, static_cast<char16_t>(code));
    if (code >= 0x20 && code != 0x7F && qx::EncodeUtf8(wide, utf8))
        return "'" + utf8 + "'";
    char hex[12];
    std::snprintf(hex, sizeof hex, "U+%04X", code);
    return hex;
}

std::string Number(double value)
{
    char text[32];
    // Six significant digits hide the noise of a float widened to double: 0.1f is about
    // 0.100000001 and prints as 0.1.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string EntryName(CPerDatabase& database, const PPersistent* object)
{
    std::string category, name;
    if (object != nullptr && database.FindEntryName(object, category, name))
        return name;
    return "?";
}

// An object is described by its class and the attributes it has, so two separately built
// parameters with the same values compare equal. Attributes that GetAttribute does not supply are
// left out, so having a value and lacking it count as different.
std::string DescribeParameter(ParamRef reference)
{
    if (reference.IsNone())
        return "none";
    if (reference.IsIndex())
        return "index " + std::to_string(reference.GetIndex());
    const PParameter* parameter = reference.GetObject();
    std::string text = "object " + ClassOf(parameter) + "(";
    std::string value;
    for (const char* name : PParameter::kValueNames)
        if (parameter->GetAttribute(name, value))
            text += std::string(name) + "=" + value + ",";
    text += ")";
    return text;
}

// The fill and outline parameters as they act on the item: shapes take the outline and
// fill values, 2-D codes and bitmaps their pixel values, other items none. A record without
// any draws as one with the defaults whose fill is switched off, and the values of the fill
// lines count only while the fill is on.
std::string DescribeFill(const CDrawOptions* options, const PPolygroup* item)
{
    CDrawOptions f;
    if (options != nullptr)
        f = *options;
    else
        f.m_bFillingActive = 0;
    const qx::ItemKind kind = item != nullptr ? item->GetKind() : qx::ItemKind::None;
    if (kind == qx::ItemKind::IDMatrix || kind == qx::ItemKind::ScaleBitmap) {
        // Without fill parameters a bitmap draws with its own values.
        const CScaleBitmap* bitmap = kind == qx::ItemKind::ScaleBitmap
                                         ? dynamic_cast<const CScaleBitmap*>(item)
                                         : static_cast<const CIDMatrix*>(item)->GetModuleBitmap();
        // A path's own options take precedence; the bitmap's values are copied only when the path
        // has none. If there is no bitmap either, the defaults stay.
        if (options == nullptr && bitmap != nullptr) {
            f.m_iStyle = bitmap->GetRepresentation();
            f.m_iDithering = bitmap->GetDithering();
            f.m_bScalable = bitmap->IsScalable() ? 1 : 0;
            f.m_bInverted = bitmap->IsInverted() ? 1 : 0;
            f.m_fSwipeJumpDistance = bitmap->GetSwipeJumpDistance();
            f.m_fSwipeLineDisplacement = bitmap->GetSwipeLineDisplacement();
        }
        return "pixels style " + std::to_string(f.m_iStyle) + " dither " + std::to_string(f.m_iDithering) +
               " scalable " + std::to_string(f.m_bScalable) + " inverted " + std::to_string(f.m_bInverted) + " swipe " +
               Number(f.m_fSwipeJumpDistance) + "/" + Number(f.m_fSwipeLineDisplacement);
    }
    if (kind != qx::ItemKind::GraphObject)
        return std::string();
    // Angles to 0.001 degree, lengths to 0.1 micrometre: what the texts can say.
    auto degrees = [](float radians) { return Number(std::round(radians * 57.29578 * 1000.0) / 1000.0); };
    auto length = [](float value) { return Number(std::round(value)); };
    std::string text = "outline " + std::to_string(f.m_bOutline) + " step " + length(f.m_fCurveStep) + " overlapped " +
                       std::to_string(f.m_bOverlappedLine) + " offset " + Number(f.m_fOutlineDist) + " acceleration " +
                       Number(f.m_fOutlineExtBegin) + "/" + Number(f.m_fOutlineExtEnd);
    // Stopping here keeps fill values out of the comparison while the fill is off, so a different
    // line space alone is then no change.
    if (f.m_bFillingActive == 0)
        return text + " no fill";
    return text + " fill space " + length(f.m_fLineSpace) + " edge " + length(f.m_fEdgeDist) + " direction " +
           degrees(f.m_fFillDirection) + " cycles " + std::to_string(f.m_iFillCycles) + " angle " +
           degrees(f.m_fFillAngle) + " acceleration " + Number(f.m_fFillExtBegin) + "/" + Number(f.m_fFillExtEnd) +
           " bidirectional " + std::to_string(f.m_bFillBidirectional) + " sort " + std::to_string(f.m_bFillSort) +
           " meander " + std::to_string(f.m_bFillMeander);
}

std::string FieldName(const PDynamic& field)
{
    // A field without a name adds nothing, while an empty name still shows as a pair of quotes.
    return field.GetName() != nullptr ? " name " + Quoted(field.GetName()) : std::string();
}

// A field's definition, as far as it decides what is marked; empty for a constant text
// (its glyphs say all of it).
std::string DescribeField(const PDynamic& field)
{
    if (const auto* date = dynamic_cast<const CDate*>(&field)) {
        std::string text = field.GetType() == 'T' ? "time(" : "date(";
        for (int i = 0; i < date->GetItemCount(); ++i)
            text += (i > 0 ? " " : "") + std::to_string(date->GetItems()[i]);
        // An offset of 1 year, 2 weeks and 3 days reads 1y0m17d0h0min0s, the same as 1 year and 17
        // days. The product is computed in long long so that a large week count does not overflow
        // an int.
        const CDateOffset& o = date->GetOffsets();
        // A week is seven days wherever an offset is used (and the field's stored form keeps
        // days only): weeks are counted as days.
        text += ") offset " + std::to_string(o.years) + "y" + std::to_string(o.months) + "m" +
                std::to_string(static_cast<long long>(o.weeks) * 7 + o.days) + "d" + std::to_string(o.hours) + "h" +
                std::to_string(o.minutes) + "min" + std::to_string(o.seconds) + "s";
        for (int kind = 0; kind < 4; ++kind) {
            // Only the kinds that have names are listed, each with its number, so the same names
            // under another kind count as a difference.
            if (const std::vector<std::string>* names = date->GetNames(kind)) {
                text += " names" + std::to_string(kind) + "[";
                for (const std::string& name : *names)
                    text += Quoted(name) + " ";
                text += "]";
            }
        }
        return text + FieldName(field);
    }
    if (const auto* serial = dynamic_cast<const CSerial*>(&field)) {
        // The range characters pass through unsigned char because a plain char may be negative,
        // and Character needs a code from 0 to 255.
        return "serial(" + Quoted(serial->GetStartValue()) + "," + Quoted(serial->GetEndValue()) + ",step " +
               std::to_string(serial->GetIncrement()) + ",repeat " + std::to_string(serial->GetRepeat()) + ",length " +
               std::to_string(serial->GetCounterLength()) + (serial->GetLeading() ? ",zero" : ",nozero") + ",range " +
               Character(static_cast<unsigned char>(serial->GetRangeStart())) + "-" +
               Character(static_cast<unsigned char>(serial->GetRangeEnd())) + (serial->GetStopOnEnd() ? ",stop" : "") +
               ")" + FieldName(field);
    }
    if (const auto* shift = dynamic_cast<const CShift*>(&field)) {
        std::string text = shift->GetWeekdayMode() ? "shift by weekday(" : "shift(";
        // Rows keep their stored order, so the same shifts in another order describe a different
        // field.
        for (const CShiftCode& row : shift->GetShiftCodes())
            text += std::to_string(row.GetHour()) + ":" + std::to_string(row.GetMinute()) + ":" +
                    std::to_string(row.GetWeekday()) + " " + Quoted(row.GetText()) + ",";
        return text + ")" + FieldName(field);
    }
    if (const auto* prompt = dynamic_cast<const CPrompt*>(&field)) {
        // The empty text is a signal to the callers: DescribeFields leaves the field out, and
        // BuildMarks labels its records "text" and not "field". A constant that has a name is
        // still described.
        if (field.GetType() == 'C' && field.GetName() == nullptr)
            return std::string();
        return std::string("prompt ") + field.GetType() + "(" + std::to_string(field.GetMaxLength()) + "," +
               Quoted(field.GetDefault()) + ",once " + std::to_string(prompt->GetPromptOnceMode()) +
               (prompt->IsBinary() ? ",binary" : "") + ")" + FieldName(field);
    }
    if (dynamic_cast<const CDynamicLogo*>(&field) != nullptr)
        return "logo field(" + Quoted(field.GetValue()) + ")" + FieldName(field);
    // Any other class is told apart by class, type and variable key alone; a new field class with
    // settings that affect the marking needs its own branch above.
    return ClassOf(&field) + " " + field.GetType() + " " + Quoted(field.GetVariableKey());
}

std::string DescribeFields(int count, const std::function<PDynamic*(int)>& at)
{
    std::string text;
    // The number is the position among all the fields, including those left out: with a constant
    // at 0 and a serial number at 1, the text begins " field 1 serial(".
    for (int i = 0; i < count; ++i)
        if (const PDynamic* field = at(i))
            if (std::string definition = DescribeField(*field); !definition.empty())
                text += " field " + std::to_string(i) + " " + definition;
    return text;
}

std::string DescribeBarcode(const CBarcodePath& path)
{
    const CBarcode* code = path.GetBarcode();
    if (code == nullptr)
        return "barcode none";
    // The length comes from the code and not from a terminator, so data holding a NUL byte is
    // shown in full. Missing data is shown as an empty text.
    const char* data = code->GetDataText();
    return "barcode " + ClassOf(code) + " " +
           Quoted(std::string_view(data != nullptr ? data : "", data != nullptr ? code->GetDataLength() : 0)) +
           DescribeFields(path.GetDynamicCount(), [&](int i) { return path.GetDynamic(i); });
}

std::string DescribeCode(const CIDMatrix& code, const CIDMatrixPath* path)
{
    std::string data;
    // Each element is cut to its low byte so that the data can be quoted as a byte string.
    for (std::int32_t c : code.GetData())
        data += static_cast<char>(c & 0xFF);
    int width = 0, height = 0;
    code.GetModuleCount(width, height);
    std::string text = std::string("2-D code ") + CIDMatrix::GetTypeWord(code.GetType()) + " " + Quoted(data) +
                       " modules " + std::to_string(width) + "x" + std::to_string(height) + " format " +
                       std::to_string(code.GetDataFormat()) + " quiet " + std::to_string(code.GetEffectiveQuietZone()) +
                       " level " + std::to_string(code.GetLevel()) + " mode " + std::to_string(code.GetQrMode()) +
                       (code.IsCaseSensitive() ? " case" : "") + " dot " + Number(code.GetDotSize()) +
                       (code.IsRawFnc1() ? " fnc1" : "") + " aztec " + std::to_string(code.GetAztecKind()) +
                       " correction " + std::to_string(code.GetErrorCorrection()) + " compaction " +
                       std::to_string(code.GetCompaction()) + (code.IsBinary() ? " binary" : "");
    // The dynamic fields belong to the path and not to the code, so without a path the description
    // ends with the code's own values.
    if (path != nullptr)
        text += DescribeFields(path->GetDynamicCount(), [&](int i) { return path->GetDynamic(i); });
    return text;
}

// What the glyphs and logos the template refers to stand for, by item.
struct ItemNames {
    std::unordered_map<const PPolygroup*, std::string> names;

    void AddFont(CPerDatabase& database, const CCFont& font)
    {
        const std::string name = EntryName(database, &font);
        for (const auto& [code, glyph] : font.GetGlyphs())
            if (glyph)
                names.emplace(glyph.get(), "glyph " + Character(code) + " " + name);
    }
    // Fonts give a name to each glyph and logos to their contours, while a polygroup referred to
    // directly is named itself. A null subject, or one of another class, fails all three casts and
    // is passed over.
    void Add(CPerDatabase& database, CSubject* subject)
    {
        if (auto* font = dynamic_cast<CCFont*>(subject)) {
            AddFont(database, *font);
        } else if (auto* logo = dynamic_cast<CLogo*>(subject)) {
            if (logo->GetContours() != nullptr)
                names.emplace(logo->GetContours(), "logo " + Quoted(EntryName(database, logo)));
        } else if (auto* item = dynamic_cast<PPolygroup*>(subject)) {
            names.emplace(item, "logo " + Quoted(EntryName(database, dynamic_cast<PPersistent*>(subject))));
        }
    }
    std::string Of(const PPolygroup* item) const
    {
        auto it = names.find(item);
        return it != names.end() ? it->second : std::string();
    }
};

struct Origin {
    std::string field;  // the dynamic field's definition
    std::string code;   // the code the record belongs to
    std::string where;
};

// Reads the text a second time, because a failed Build gives only false; the parser's exception
// carries the code and position. If this reading succeeds, the failure lay after the parsing, and
// the last message says so.
std::string ReaderError(CPerDatabase& database, const std::string& text)
{
    CParser reader(&database, text.c_str(), static_cast<int>(text.size()), 1);
    try {
        reader.Parse();
    } catch (const CParser::Exception& e) {
        return "error " + std::to_string(e.code) + " at line " + std::to_string(e.line) + ", column " +
               std::to_string(e.column);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "the template does not build, though its text reads";
}

}  // namespace marks_detail

Marks BuildMarks(CPerDatabase& database, const std::string& text)
{
    using namespace marks_detail;
    // Both sides of a comparison are built at the same moment, so date and time fields do not
    // differ just because the builds ran at different times. Being declared before the layout, the
    // clock is released after it.
    qx::ScopedFixedClock clock(kMarksClock);
    Marks marks;
    CTemplate layout(&database, text.c_str(), static_cast<int>(text.size()));
    if (!layout.Build()) {
        marks.error = ReaderError(database, text);
        return marks;
    }
    // Set before the path list is looked at: a template without paths counts as built with no
    // records, which DiffMarks treats differently from a refused one.
    marks.built = true;
    qx::OwnedList<PPath>* paths = layout.GetPathList();
    if (paths == nullptr)
        return marks;

    ItemNames items;
    if (std::vector<CSubject*>* referenced = layout.GetReferencedObjects())
        for (CSubject* subject : *referenced)
            items.Add(database, subject);
    // Glyphs a font falls back on come from the default font.
    if (auto* standard = dynamic_cast<CCFont*>(database.GetEntry("Font", "STAND-1L")))
        items.AddFont(database, *standard);

    // The keys are addresses of paths owned by the layout and hold only while it lives; the
    // finished records take texts from these maps and no pointers. Only fields and barcodes leave
    // an origin, whereas each path on any drawing path is noted in onPaths.
    std::unordered_map<const PPath*, Origin> origins;
    std::unordered_set<const PPath*> onPaths;  // records of a line, ring, field or code
    // Accepts a missing list and skips null entries, so the loops below need no checks of their
    // own.
    auto each = [](const STLpIntVector* list, const std::function<void(const PPath*)>& visit) {
        for (int i = 0; list != nullptr && i < list->Count(); ++i)
            if (const PPath* record = list->GetPtrAt<PPath>(i))
                visit(record);
    };
    if (qx::OwnedList<PDynamic>* fields = layout.GetDynamicList()) {
        for (const auto& field : *fields) {
            if (!field)
                continue;
            // Described once for each field and shared by all its records. A constant text showing
            // ABC has an empty definition and the place text "ABC".
            const std::string definition = DescribeField(*field);
            const char* shown = field->GetDisplayText();
            const std::string where = (definition.empty() ? "text " : "field ") + Quoted(shown != nullptr ? shown : "");
            each(field->GetPaths(), [&](const PPath* record) {
                onPaths.insert(record);
                Origin& origin = origins[record];
                origin.field = definition;
                origin.where = where;
            });
        }
    }
    // Leads from a code back to its path: a record's item is the code itself, while the dynamic
    // fields that feed it are found on the path.
    std::unordered_map<const CIDMatrix*, const CIDMatrixPath*> codePaths;
    if (qx::OwnedList<PDrawingPath>* drawingPaths = layout.GetDrawingPaths()) {
        for (const auto& path : *drawingPaths) {
            if (!path)
                continue;
            std::string code;
            if (const auto* barcode = dynamic_cast<const CBarcodePath*>(path.get()))
                code = DescribeBarcode(*barcode);
            if (const auto* matrix = dynamic_cast<const CIDMatrixPath*>(path.get()); matrix && matrix->GetCode())
                codePaths.emplace(matrix->GetCode(), matrix);
            each(path->GetPaths(), [&](const PPath* record) {
                onPaths.insert(record);
                if (!code.empty()) {
                    // A record that a field has already placed, such as one of a barcode's
                    // readable text, keeps that place and only gains the code's description.
                    Origin& origin = origins[record];
                    origin.code = code;
                    if (origin.where.empty())
                        origin.where = "barcode";
                }
            });
        }
    }

    const qx::ComponentMap* cells = layout.GetComponentMap();
    const CTransMatrix identity;
    for (const auto& path : *paths) {
        if (!path)
            continue;
        PPolygroup* item = path->GetItem();
        // A path without an item is kept when a line, ring, field or code lists it, and its kind
        // then reads "none".
        if (item == nullptr && onPaths.count(path.get()) == 0)
            continue;  // a layer's definition
        MarkRecord record;
        record.kind = ClassOf(item);
        record.parameter = DescribeParameter(path->GetParameter());
        record.secondParameter = DescribeParameter(path->GetSecondParameter());
        record.zOffset = path->GetZOffset();
        record.repeatCount = path->GetRepeatCount();
        record.layerSequence = path->GetLayerSequence();
        record.fill = DescribeFill(path->GetDrawOptions(), item);

        // The data text grows from the inside out: the glyph or logo name, then " of " and the
        // field, then " in " and the barcode. A glyph of a serial number below a barcode reads
        // "glyph '1' <font> of serial(...) in barcode ...". The joining words are left out when
        // nothing stands before them.
        std::string data = items.Of(item);
        const auto origin = origins.find(path.get());
        if (const auto* code = dynamic_cast<const CIDMatrix*>(item)) {
            const auto at = codePaths.find(code);
            // The full description replaces any name found for the item, so a changed setting of
            // the code shows up as changed data.
            data = DescribeCode(*code, at != codePaths.end() ? at->second : nullptr);
            record.where = "2-D code";
        }
        if (origin != origins.end()) {
            if (!origin->second.field.empty())
                data += (data.empty() ? "" : " of ") + origin->second.field;
            if (!origin->second.code.empty())
                data += (data.empty() ? "" : " in ") + origin->second.code;
            record.where = origin->second.where;
        }
        record.data = std::move(data);

        if (const char* component = path->GetComponentName(); component != nullptr && cells != nullptr) {
            const int cell = path->GetCellIndex();
            const auto it = cells->find(component);
            // Only a cell that exists and holds 0 counts as off. With the cells 1,0,1, index 1 is
            // off, while index 3, index -1 or an unknown component leaves the record marked. The
            // test for a negative index must come before the cast, which would turn it into a huge
            // number.
            record.cellOff = it != cells->end() && cell >= 0 && static_cast<std::size_t>(cell) < it->second.size() &&
                             it->second[static_cast<std::size_t>(cell)] == 0;
        }

        // Drawn with its own fill parameters and projection (DrawOnce would leave the
        // projection out), its fill lines left out: they lie inside its outline, and the fill
        // is compared by its values (a fine fill of a large shape takes long to draw).
        CInfoDC device(true);
        path->Draw(&device, &identity, false, false);
        device.GetExtent(record.box[0], record.box[1], record.box[2], record.box[3]);
        // A left edge beyond the right one means that nothing was drawn. The box is then zeroed so
        // that leftover limits do not enter the sorting and the distances in DiffMarks.
        record.drawn = record.box[0] <= record.box[2];
        if (!record.drawn)
            record.box = {};
        marks.records.push_back(std::move(record));
    }
    return marks;
}

namespace marks_detail {

// Each edge is compared by itself, and a difference equal to the tolerance still passes. The
// subtraction is done in long long because two far apart int edges could overflow. A drawn record
// is not near an undrawn one, even if that box is all zeros.
bool BoxNear(const MarkRecord& a, const MarkRecord& b)
{
    if (a.drawn != b.drawn)
        return false;
    for (std::size_t k = 0; k < 4; ++k)
        if (std::llabs(static_cast<long long>(a.box[k]) - b.box[k]) > kBoxTolerance)
            return false;
    return true;
}

// The attributes other than the box that differ.
std::vector<const char*> Differences(const MarkRecord& a, const MarkRecord& b)
{
    // The record's `where` is not compared, here or in DiffMarks; it only helps a reader find the
    // record in a report. A new attribute must be added here, to the key in DiffMarks and to
    // AttributeText.
    std::vector<const char*> changed;
    if (a.kind != b.kind)
        changed.push_back(kChangeKind);
    if (a.parameter != b.parameter)
        changed.push_back(kChangeParameter);
    if (a.secondParameter != b.secondParameter)
        changed.push_back(kChangeSecondParameter);
    if (a.zOffset != b.zOffset)
        changed.push_back(kChangeZOffset);
    if (a.repeatCount != b.repeatCount)
        changed.push_back(kChangeRepeat);
    if (a.layerSequence != b.layerSequence)
        changed.push_back(kChangeLayerSequence);
    if (a.data != b.data)
        changed.push_back(kChangeData);
    if (a.fill != b.fill)
        changed.push_back(kChangeFill);
    if (a.cellOff != b.cellOff)
        changed.push_back(kChangeCell);
    return changed;
}

std::string BoxText(const MarkRecord& r)
{
    if (!r.drawn)
        return "nothing drawn";
    char text[96];
    // Box units are divided by 10000 for display, so an edge at 15000 prints as 1.5000.
    std::snprintf(text, sizeof text, "%.4f,%.4f - %.4f,%.4f", r.box[0] / 10000.0, r.box[1] / 10000.0,
                  r.box[2] / 10000.0, r.box[3] / 10000.0);
    return text;
}

std::string AttributeText(const MarkRecord& r, const std::string& attribute)
{
    if (attribute == kChangeBox)
        return BoxText(r);
    if (attribute == kChangeKind)
        return r.kind;
    if (attribute == kChangeParameter)
        return r.parameter;
    if (attribute == kChangeSecondParameter)
        return r.secondParameter;
    if (attribute == kChangeZOffset)
        return std::to_string(r.zOffset);
    if (attribute == kChangeRepeat)
        return std::to_string(r.repeatCount);
    if (attribute == kChangeLayerSequence)
        return std::to_string(r.layerSequence);
    if (attribute == kChangeData)
        return r.data.empty() ? "(none)" : r.data;
    if (attribute == kChangeFill)
        return r.fill;
    if (attribute == kChangeCell)
        return r.cellOff ? "switched off" : "marked";
    // Reached only by a category that has no branch above; its change would then be reported as "?
    // -> ?".
    return "?";
}

// The records of `from` and `to` not matched yet are paired by `pairs(a, b)`, the closest
// boxes first; `pair` receives each pair found. Only records of one group (`group`, which
// every pair shares) are tried against each other: pairing thousands of glyphs one against
// all would take long.
void PairUp(const std::vector<MarkRecord>& from, std::vector<bool>& usedFrom, const std::vector<MarkRecord>& to,
            std::vector<bool>& usedTo, const std::function<std::string(const MarkRecord&)>& group,
            const std::function<bool(const MarkRecord&, const MarkRecord&)>& pairs,
            const std::function<void(std::size_t, std::size_t)>& pair)
{
    // Holds positions in `to`, grouped once up front. Entries are not removed when they are
    // paired, which is why usedTo is tested again in the loop below.
    std::unordered_map<std::string, std::vector<std::size_t>> candidates;
    for (std::size_t j = 0; j < to.size(); ++j)
        if (!usedTo[j])
            candidates[group(to[j])].push_back(j);
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (usedFrom[i])
            continue;
        auto it = candidates.find(group(from[i]));
        if (it == candidates.end())
            continue;
        // The size of `to` is no valid position and stands for no partner yet. On equal distances
        // the earlier candidate stays, which keeps the result repeatable.
        std::size_t best = to.size();
        long long bestDistance = 0;
        for (std::size_t j : it->second) {
            if (usedTo[j] || !pairs(from[i], to[j]))
                continue;
            // The distance is the sum of the four edge shifts: 0,0,100,100 against 10,0,110,100
            // gives 20.
            long long distance = 0;
            for (std::size_t k = 0; k < 4; ++k)
                distance += std::llabs(static_cast<long long>(from[i].box[k]) - to[j].box[k]);
            if (best == to.size() || distance < bestDistance) {
                best = j;
                bestDistance = distance;
            }
        }
        if (best != to.size()) {
            // A pair is final. Records of `from` choose in index order, so an earlier one may take
            // a partner that a later one lies closer to. Marking both sides at once keeps either
            // from being paired again, in this call or a later one.
            usedFrom[i] = usedTo[best] = true;
            pair(i, best);
        }
    }
}

}  // namespace marks_detail

// An empty report and no categories mean that both sides mark the same. The categories cover all
// differences, even those whose lines are cut off by maxLines.
MarksDiff DiffMarks(const Marks& given, const Marks& after, int maxLines)
{
    using namespace marks_detail;
    MarksDiff diff;
    std::vector<std::string> lines;
    // Without two sets of records there is nothing to compare, so "refused" is the only category,
    // and each side that failed gives its own reason.
    if (!given.built || !after.built) {
        diff.categories.insert(kChangeRefused);
        if (!given.built)
            lines.push_back("the given text does not build: " + given.error);
        if (!after.built)
            lines.push_back("the stored text does not build: " + after.error);
    } else {
        const std::vector<MarkRecord>& a = given.records;
        const std::vector<MarkRecord>& b = after.records;
        // These flags run through all the matching below: a record is used at most once, and
        // whatever is still unused at the end is lost or added.
        std::vector<bool> usedA(a.size(), false), usedB(b.size(), false);
        // Same records: every attribute equal and the box within the tolerance. Records with
        // equal attributes are matched in the order of their boxes (sorted by left edge).
        {
            std::map<std::string, std::vector<std::size_t>> byKey;
            // Holds the attributes that Differences compares; one missing here would let a changed
            // record pass as the same. The separator keeps neighbours from running together, as
            // "ab","c" and "a","bc" would. The box stays out because it is compared with a
            // tolerance and not for equality.
            auto key = [](const MarkRecord& r) {
                return r.kind + '\x1f' + r.parameter + '\x1f' + r.secondParameter + '\x1f' + std::to_string(r.zOffset) +
                       '\x1f' + std::to_string(r.repeatCount) + '\x1f' + std::to_string(r.layerSequence) + '\x1f' +
                       r.data + '\x1f' + r.fill + '\x1f' + (r.cellOff ? "off" : "on") + '\x1f' +
                       (r.drawn ? "drawn" : "none");
            };
            for (std::size_t j = 0; j < b.size(); ++j)
                byKey[key(b[j])].push_back(j);
            for (auto& [k, list] : byKey)
                std::sort(list.begin(), list.end(), [&](std::size_t x, std::size_t y) { return b[x].box < b[y].box; });
            std::vector<std::size_t> order(a.size());
            for (std::size_t i = 0; i < a.size(); ++i)
                order[i] = i;
            // Both sides are walked in box order, so a row of identical glyphs is matched from
            // left to right, even if the two texts store them in a different order.
            std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return a[x].box < a[y].box; });
            for (std::size_t i : order) {
                auto it = byKey.find(key(a[i]));
                if (it == byKey.end())
                    continue;
                for (std::size_t j : it->second) {
                    // The first free record within the tolerance is taken, not the nearest one;
                    // with all other attributes equal, the choice changes nothing in the report.
                    if (!usedB[j] && BoxNear(a[i], b[j])) {
                        usedA[i] = usedB[j] = true;
                        break;
                    }
                }
            }
        }
        struct Change {
            std::size_t from, to;
            std::vector<std::string> attributes;
        };
        std::vector<Change> changes;
        // Called for each pair that PairUp finds. Such a pair differs in at least one attribute,
        // since two equal records within the tolerance could not both have been left over by the
        // matching above.
        auto record = [&](std::size_t i, std::size_t j) {
            Change change{i, j, {}};
            if (!BoxNear(a[i], b[j]))
                change.attributes.push_back(kChangeBox);
            for (const char* attribute : Differences(a[i], b[j]))
                change.attributes.push_back(attribute);
            changes.push_back(std::move(change));
        };
        // Changed records: the likeliest partner first (the same item and data in the same
        // place with other attributes; then moved), then anything of the same kind.
        const auto item = [](const MarkRecord& r) { return r.kind + '\x1f' + r.data; };
        const auto kind = [](const MarkRecord& r) { return r.kind; };
        const auto any = [](const MarkRecord&, const MarkRecord&) { return true; };
        // The order matters because each pass uses up records. A record with another parameter in
        // the same place is paired first, then one that only moved, then one that did both. Were
        // the loosest pass first, it could take partners that fit another record better.
        PairUp(a, usedA, b, usedB, item, BoxNear, record);
        PairUp(
            a, usedA, b, usedB, item,
            [](const MarkRecord& x, const MarkRecord& y) { return Differences(x, y).empty(); }, record);
        PairUp(a, usedA, b, usedB, item, any, record);
        // Catches an item whose data changed, such as another glyph of about the same size in the
        // same place. If the box is different too, no pass pairs them, and they are reported as
        // one lost and one added.
        PairUp(a, usedA, b, usedB, kind, BoxNear, record);
        for (const Change& change : changes) {
            // The line describes the given record in full and then, for each attribute that
            // differs, its value before and after.
            std::string line = "changed: " + DescribeRecord(a[change.from]) + ":";
            for (const std::string& attribute : change.attributes) {
                diff.categories.insert(attribute);
                line += " " + attribute + " " + AttributeText(a[change.from], attribute) + " -> " +
                        AttributeText(b[change.to], attribute) + ";";
            }
            lines.push_back(std::move(line));
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!usedA[i]) {
                diff.categories.insert(kChangeLost);
                lines.push_back("lost: " + DescribeRecord(a[i]));
            }
        }
        for (std::size_t j = 0; j < b.size(); ++j) {
            if (!usedB[j]) {
                diff.categories.insert(kChangeAdded);
                lines.push_back("added: " + DescribeRecord(b[j]));
            }
        }
    }
    // At least one line is shown even for a limit of 0 or less, so a difference cannot yield an
    // empty report. With 5 lines and a limit of 2, two are shown, followed by "... and 3 more".
    const std::size_t shown = std::min<std::size_t>(lines.size(), static_cast<std::size_t>(std::max(maxLines, 1)));
    for (std::size_t i = 0; i < shown; ++i)
        diff.report += lines[i] + "\n";
    if (shown < lines.size())
        diff.report += "... and " + std::to_string(lines.size() - shown) + " more\n";
    return diff;
}

std::string CompareMarks(const Marks& given, const Marks& after)
{
    // Callers can test the result for emptiness: an empty text means no difference was found.
    return DiffMarks(given, after).report;
}

std::string DescribeRecord(const MarkRecord& record)
{
    using namespace marks_detail;
    std::string text = record.kind;
    if (!record.data.empty())
        text += " [" + record.data + "]";
    if (!record.where.empty())
        text += " in " + record.where;
    text += " at " + BoxText(record) + ", parameter " + record.parameter;
    // "none" is the text DescribeParameter gives for an empty reference, so the second parameter
    // appears only when there is one.
    if (record.secondParameter != "none")
        text += "/" + record.secondParameter;
    if (record.zOffset != 0)
        text += ", z " + std::to_string(record.zOffset);
    text += ", layer " + std::to_string(record.layerSequence) + " x" + std::to_string(record.repeatCount);
    // The usual pixel and outline values are left out to keep reports short. Both texts must match
    // DescribeFill's wording character by character; if that wording changes, update them here, or
    // records with these values will carry a long fill text. The comparison itself is not
    // affected.
    if (!record.fill.empty() && record.fill != "pixels style 1 dither 0 scalable 1 inverted 0 swipe 0/0" &&
        record.fill != "outline 1 step 1000 overlapped 0 offset 0 acceleration 0/0 no fill")
        text += ", fill " + record.fill;
    if (record.cellOff)
        text += ", cell off";
    return text;
}

}  // namespace qx::test
