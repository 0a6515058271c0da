/*
 * Keeps one persistent object together with its category, name and changed flag, and gives access
 * to it by property name or as a byte stream. The object is either owned or borrowed, as
 * m_bDbPointer tells, and Release acts on that flag before another object takes its place.
 * CreateDbObject fills the holder by class name; after that Store and Restore move the object's
 * content through caller buffers. Glyphs are a special case: they are restored from a buffer and
 * added to the held font.
 */
#include "server/dbobject/CDbObjectHolder.h"

#include <charconv>

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/SystemFontBuild.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/model/CInternalTime.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/persist/CCountDevice.h"
#include "core/persist/CStrDevice.h"
#include "core/persist/Database.h"
#include "core/persist/DbStreams.h"
#include "core/persist/GzFile.h"
#include "core/persist/PathHelpers.h"
#include "core/persist/TextHelpers.h"
#include "core/persist/Utf.h"
#include "core/templatetext/CTemplate.h"

namespace {

// Only the word itself counts, in any case: "TRUE" is true, while "1" and "yes" are false.
bool EqualsTrue(std::string_view value)
{
    if (value.size() != 4)
        return false;
    for (std::size_t i = 0; i < 4; ++i) {
        char c = value[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != "true"[i])
            return false;
    }
    return true;
}

// A name hosts may ask for, the class really created for it and, for parameter sets, the class of
// the parameter inside; an empty parameterClass keeps the set's own choice.
struct Alias {
    std::string_view name;
    std::string_view className;
    std::string_view parameterClass;
};

// "CCO2PSet", for example, creates a CParameterSet holding a CCO2Parameter. GetProperty turns only
// COrder back into its alias "CJob"; the sets report their real class name.
constexpr Alias kAliases[] = {
    {"CJob", "COrder", ""},
    {"CNdYagPSet", "CParameterSet", "CNdYAGParameter"},
    {"CCO2PSet", "CParameterSet", "CCO2Parameter"},
    {"CSimplePSet", "CParameterSet", "CSimpleParameter"},
};

void AppendNumber(std::string& out, int value)
{
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// The whole text must be a number: "1.5" passes, while "1.5x", " 1" and an empty text fail.
bool ParseFloat(std::string_view text, float& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

}  // namespace

// A borrowed object is merely forgotten, an owned one is deleted. Either way the holder ends up
// empty with the flag off, so the next object counts as owned unless Borrow says otherwise.
// Category, name and changed flag stay.
void CDbObjectHolder::Release()
{
    if (m_bDbPointer) {
        m_bDbPointer = false;
        m_pObject = nullptr;
        return;
    }
    delete m_pObject;
    m_pObject = nullptr;
}

void CDbObjectHolder::Hold(std::unique_ptr<PPersistent> object)
{
    Release();
    m_pObject = object.release();
}

// The object remains its owner's and must outlive its time in this holder. Null just empties the
// holder.
void CDbObjectHolder::Borrow(PPersistent* object)
{
    Release();
    m_pObject = object;
    m_bDbPointer = object != nullptr;
}

bool CDbObjectHolder::CreateDbObject(std::string_view className)
{
    // The old object goes first, so a failed creation leaves the holder empty.
    Release();
    std::string_view parameterClass;
    for (const Alias& alias : kAliases) {
        if (alias.name == className) {
            className = alias.className;
            parameterClass = alias.parameterClass;
            break;
        }
    }
    Database& scratch = Database::GetDefault();
    std::unique_ptr<PPersistent> object = scratch.CreateObject(className);
    if (!object)
        return false;
    // A parameter set is usable only with a parameter in it, so one is created from the set's
    // parameter class and put in at once. If any step fails, the half-built set is deleted on
    // return.
    if (auto* set = dynamic_cast<CParameterSet*>(object.get())) {
        if (!parameterClass.empty() && !set->SetParameterClass(parameterClass))
            return false;
        std::unique_ptr<PPersistent> created = scratch.CreateObject(set->GetParameterClass());
        auto* parameter = dynamic_cast<PParameter*>(created.get());
        if (!parameter)
            return false;
        // Ownership is given up only after the cast succeeded; before that, created deletes an
        // object of the wrong class by itself.
        created.release();
        if (!set->SetParameter(std::unique_ptr<PParameter>(parameter), 1))
            return false;
    }
    Hold(std::move(object));
    return true;
}

bool CDbObjectHolder::GetProperty(std::string_view name, std::string& value) const
{
    value.clear();
    if (!m_pObject)
        return false;
    if (name == "Classname") {
        const std::string_view className = m_pObject->GetClassName();
        value = className == "COrder" ? "CJob" : std::string(className);
        return true;
    }
    if (name == "Category") {
        value = m_sCategory;
        return true;
    }
    if (name == "DbName") {
        value = m_sName;
        return true;
    }
    if (name == "ModificationTime") {
        const CInternalTime time(m_pObject->GetTimeStamp());
        // A time outside these ranges gives an empty value but still returns true: the property
        // exists, it just holds no date.
        if (time.GetYear() > 1969 && time.GetMonth() >= 1 && time.GetMonth() <= 12 && time.GetDay() >= 1 &&
            time.GetDay() <= 31 && time.GetHour() >= 0 && time.GetHour() <= 23 && time.GetMinute() >= 0 &&
            time.GetMinute() <= 59 && time.GetSecond() >= 0 && time.GetSecond() <= 59) {
            for (int part : {time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute(),
                             time.GetSecond()}) {
                // The separator goes before every part but the first, and parts are not padded:
                // "2024:1:31:8:5:0".
                if (!value.empty())
                    value += ':';
                AppendNumber(value, part);
            }
        }
        return true;
    }
    if (name == "HasChanged") {
        value = m_bHasChanged ? "true" : "false";
        return true;
    }
    return m_pObject->GetAttribute(name, value);
}

// Gives large template text without copying it. The view points into the template or into scratch,
// so it is valid only while the object stays unchanged and scratch is alive and untouched.
bool CDbObjectHolder::GetPropertyView(std::string_view name, std::string& scratch, std::string_view& value) const
{
    value = {};
    if (const auto* templ = dynamic_cast<const CTemplate*>(m_pObject); templ && name == "TemplateString") {
        // A template without text is a found property with an empty value, not a missing one.
        if (templ->GetTemplateString())
            value = std::string_view(templ->GetTemplateString(), static_cast<std::size_t>(templ->GetTemplateLength()));
        return true;
    }
    if (!GetProperty(name, scratch))
        return false;
    value = scratch;
    return true;
}

bool CDbObjectHolder::SetProperty(std::string_view name, std::string_view value)
{
    if (name == "DbPointer") {
        const bool on = EqualsTrue(value);
        // An owned object is deleted before the flag goes on; marked as borrowed, it would never
        // be freed. Turning the flag off makes a held object the holder's own, to be deleted by
        // the next Release.
        if (on && !m_bDbPointer)
            Release();
        m_bDbPointer = on;
        return true;
    }
    if (name == "HasChanged") {
        m_bHasChanged = EqualsTrue(value);
        return true;
    }
    if (!m_pObject)
        return false;
    if (name == "Category") {
        m_sCategory = value;
        return true;
    }
    if (name == "DbName") {
        m_sName = value;
        return true;
    }
    // The attribute is passed as a C string, and a view need not end in NUL, hence the copy.
    return m_pObject->SetAttribute(name, std::string(value).c_str());
}

std::size_t CDbObjectHolder::GetStoreSize() const
{
    if (!m_pObject)
        return 0;
    try {
        // The object is really stored, into a device that only counts, so the size follows from
        // the same code that Store runs. A failure gives 0.
        CCountDevice counter;
        DbOStream os(counter);
        m_pObject->Store(os);
        return os.fail() ? 0 : static_cast<std::size_t>(counter.GetCount());
    } catch (const PPersistent::Exception&) {
        return 0;
    }
}

bool CDbObjectHolder::Store(char* buffer, std::size_t length) const
{
    if (!m_pObject || length == 0 || !buffer)
        return false;
    try {
        CStrDevice device(buffer, length);
        DbOStream os(device);
        m_pObject->Store(os);
        // A record cut at the buffer's end is no record.
        return !os.fail() && !device.IsRefused();
    } catch (const PPersistent::Exception&) {
        return false;
    }
}

bool CDbObjectHolder::Restore(const char* buffer, std::size_t length)
{
    if (!m_pObject || length == 0 || !buffer)
        return false;
    try {
        // The bytes go into the object already held, so one must have been created or borrowed
        // first. Nothing here puts the old content back when reading fails.
        DbIStream is(buffer, length);
        is.ResetFailures();
        m_pObject->Restore(is);
        // Both the stream's state and its failure count must be good; the count was reset above so
        // that it covers this reading alone.
        return !is.fail() && is.GetFailures() == 0;
    } catch (const PPersistent::Exception&) {
        return false;
    }
}

bool CDbObjectHolder::SetPropertyFromBuffer(std::string_view name, const char* buffer, std::size_t length)
{
    constexpr std::string_view kGlyph = "Glyph:";
    // Any other name is a plain property whose text ends at the first NUL or at length, whichever
    // comes first.
    if (name.substr(0, kGlyph.size()) != kGlyph) {
        if (!buffer)
            return false;
        std::size_t end = 0;
        while (end < length && buffer[end] != '\0')
            ++end;
        return SetProperty(name, std::string_view(buffer, end));
    }
    auto* font = dynamic_cast<CCFont*>(m_pObject);
    if (length == 0 || !buffer || !font)
        return false;

    // "<character>:<left>:<right>:<baseline>": the numbers are the last three fields, so
    // the character may be a colon itself.
    std::string_view rest = name.substr(kGlyph.size());
    std::string_view fields[4];
    // Cutting from the right, "A:1:2:3.5" gives "3.5", "2" and "1" and leaves "A". For a colon as
    // the character, "::0:10:8" gives "8", "10" and "0" and leaves ":".
    for (int i = 3; i > 0; --i) {
        const std::size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos)
            return false;
        fields[i] = rest.substr(colon + 1);
        rest = rest.substr(0, colon);
    }
    fields[0] = rest;
    const std::optional<std::u16string> code = Utf8ToWide(fields[0]);
    float numbers[3] = {};
    if (!code || code->empty())
        return false;
    for (int i = 0; i < 3; ++i)
        if (!ParseFloat(fields[i + 1], numbers[i]))
            return false;

    // The glyph is restored completely on its own before the font is touched, so a damaged buffer
    // leaves the font as it was.
    auto glyph = std::make_unique<CGraphObject>(&Database::GetDefault());
    try {
        DbIStream is(buffer, length);
        is.ResetFailures();
        glyph->Restore(is);
        if (is.fail() || is.GetFailures() > 0)
            return false;
    } catch (const PPersistent::Exception&) {
        return false;
    }
    if (!qx::AddLogoGlyph(*font, (*code)[0], std::move(glyph), numbers[0], numbers[1], numbers[2]))
        return false;
    // The glyph is in the font by now; false from here means that only the dump could not be
    // written.
    return WriteImportDump();
}

bool CDbObjectHolder::WriteImportDump() const
{
    std::string folder;
    if (!m_pObject || !GetTempDirectory(folder))
        return false;
    try {
        COStream os;
        m_pObject->Store(os);
        if (os.fail())
            return false;
        // The dump is the class name, a ':' and the object's stored text. It goes to one fixed
        // name in the temporary folder, so each dump replaces the one before.
        std::string bytes = std::string(m_pObject->GetClassName()) + ":" + os.GetString();
        return qx::WriteBytesAtomically(folder + "/~import", false, bytes);
    } catch (const PPersistent::Exception&) {
        return false;
    }
}

// Takes the part after the last slash of either kind and cuts it at its first dot: "logos/a.b.gz"
// gives "a", and a name that starts with a dot gives an empty title.
std::string CDbObjectHolder::FileTitle(std::string_view path)
{
    const std::size_t slash = path.find_last_of("\\/");
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return std::string(last.substr(0, last.find('.')));
}
