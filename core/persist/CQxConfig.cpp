/*
 * Finds the settings file, reads it into a CQxConfig and answers questions about the settings.
 * Instance asks QxConfigCandidates for the possible places in order of preference and builds the
 * one shared object from the first file that exists. The constructor parses the XML and lets its
 * Reader copy values into the members; a value that is missing or unusable leaves the default, so
 * a caller always gets a usable object, and problems go to stderr. The maximum speeds per head do
 * not come from the file: setters fill them at run time, under a mutex of their own.
 */
#include "core/persist/CQxConfig.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/persist/AsciiChars.h"
#include "core/persist/CXmlLibWrapper.h"
#include "core/persist/Utf.h"
#include "core/persist/internal/QxConfigFile.h"

namespace {

constexpr const char* kFileName = "qxconfig.xml";
constexpr const char* kRootName = "QXConf";
constexpr const char* kListItem = "Laser";

// The result is a view into the argument, which must outlive it.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && qx::IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && qx::IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// The number at the start of the text, the rest ignored ("12abc" is 12), as atoi
// reads it; none when there is no digit or the value does not fit.
std::optional<int> LeadingInt(std::string_view s)
{
    // from_chars takes a minus sign but no plus sign. The digit check keeps "+-5" from being read
    // as -5.
    if (!s.empty() && s.front() == '+' && s.size() > 1 && qx::IsDigit(s[1]))
        s.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // "abc" fails for lack of digits and "99999999999" because it does not fit an int; both give
    // none instead of a clipped value.
    if (ec != std::errc() || end == s.data())
        return std::nullopt;
    return value;
}

// Like LeadingInt, it ignores what follows the number: "0.05mm" is 0.05. from_chars does not
// depend on the locale, so the decimal separator is a point on every system.
std::optional<double> LeadingDouble(std::string_view s)
{
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", which are of no use as a limit; isfinite turns them
    // down.
    if (ec != std::errc() || end == s.data() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Unlike the number parsers it compares the whole word, so "1x" gives none. Upper and lower case
// are the same.
std::optional<bool> ParseBool(std::string_view s)
{
    const std::string lower = qx::LowerAscii(s);
    if (lower == "1" || lower == "true" || lower == "yes" || lower == "on")
        return true;
    if (lower == "0" || lower == "false" || lower == "no" || lower == "off")
        return false;
    return std::nullopt;
}

void Report(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stderr);
}

// Text that Utf8ToWide refuses becomes an empty string.
std::u16string Wide(const std::string& utf8) { return Utf8ToWide(utf8).value_or(std::u16string()); }

}  // namespace

// Reads values out of a parsed file; a value that cannot be used keeps its default
// and is reported.
class CQxConfig::Reader {
public:
    Reader(const std::filesystem::path& file, xmlNodePtr root) : m_file(file), m_root(root) {}

    // Trimmed text of root/path ("A/B"); none when the element is missing or empty.
    std::optional<std::string> Text(std::string_view path) const
    {
        xmlNodePtr node = Find(path);
        if (!node)
            return std::nullopt;
        qx::XmlText content(CXmlLibWrapper::GetContent(node));
        if (!content)
            return std::nullopt;
        // Copied into a string of its own, because content releases the XML text on return.
        std::string text(Trim(content.get()));
        // An element holding just white space counts as missing, so the default stays without a
        // report.
        if (text.empty())
            return std::nullopt;
        return text;
    }

    void Int(std::string_view path, int& value) const { Parse(path, value, LeadingInt, "an integer"); }
    void Double(std::string_view path, double& value) const { Parse(path, value, LeadingDouble, "a number"); }
    void Bool(std::string_view path, bool& value) const { Parse(path, value, ParseBool, "1 or 0"); }

    void String(std::string_view path, std::u16string& value) const
    {
        if (auto text = Text(path))
            value = Wide(*text);
    }

    // An Argon2id hash in its encoded string form.
    void Hash(std::string_view path, std::string& value) const
    {
        auto text = Text(path);
        if (!text)
            return;
        // Checks the form only: the prefix and that no white space is left inside; Text has
        // already trimmed the ends.
        if (text->starts_with("$argon2id$") && text->find_first_of(" \t\r\n") == std::string::npos) {
            value = *text;
            return;
        }
        // The message leaves out the rejected text, unlike the one in Parse.
        Report(m_file.string() + ": " + std::string(path) + " is not an Argon2id hash; default kept");
    }

    // Names given as <Laser>name</Laser> children of root/path.
    void List(std::string_view path, std::set<std::string>& names) const
    {
        xmlNodePtr list = Find(path);
        for (xmlNodePtr item = CXmlLibWrapper::GetChildren(list); item; item = CXmlLibWrapper::GetNext(item)) {
            const char* name = CXmlLibWrapper::GetName(item);
            // The children also include the white space and comments between the elements; the
            // name check skips them.
            if (!name || std::string_view(name) != kListItem)
                continue;
            qx::XmlText content(CXmlLibWrapper::GetContent(item));
            std::string_view text = Trim(content ? content.get() : "");
            // names is a set, so a name listed twice counts once.
            if (!text.empty())
                names.emplace(text);
        }
    }

private:
    // Follows the path one element at a time: "MinMax/MinLineWidth" first finds MinMax below the
    // root, then MinLineWidth below that. A missing step ends the walk with null, and an empty
    // path gives the root itself.
    xmlNodePtr Find(std::string_view path) const
    {
        xmlNodePtr node = m_root;
        while (node && !path.empty()) {
            const std::size_t slash = path.find('/');
            node = CXmlLibWrapper::FindChild(node, std::string(path.substr(0, slash)).c_str());
            path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        }
        return node;
    }

    // Shared by Int, Double and Bool. value is written only after a successful parse; a missing
    // element is passed over silently, an unusable one is reported.
    template <typename T, typename ParseFn>
    void Parse(std::string_view path, T& value, ParseFn parse, const char* expected) const
    {
        auto text = Text(path);
        if (!text)
            return;
        // Tests whether there is a result, not the result itself: "false" and "0" are valid values
        // and get stored.
        if (auto parsed = parse(*text)) {
            value = *parsed;
            return;
        }
        Report(m_file.string() + ": " + std::string(path) + " \"" + *text + "\" is not " + expected +
               "; default kept");
    }

    // Both members are borrowed: the path and the parsed document must outlive the Reader.
    const std::filesystem::path& m_file;
    xmlNodePtr m_root;
};

// Does not report failure to the caller; every early end leaves the defaults in place.
CQxConfig::CQxConfig(const std::filesystem::path& file) : m_file(file)
{
    std::error_code ec;
    // With the error code a path that cannot be examined counts as not found instead of throwing.
    if (!std::filesystem::exists(file, ec)) {
        Report(std::string(kFileName) + ": " + file.string() + " not found; using defaults");
        // An empty path marks an object that read no file. A file that exists but cannot be parsed
        // keeps its path.
        m_file.clear();
        return;
    }
    int errorLine = 0;
    // The three calls run before doc is checked, so GetRootElement and GetName must cope with
    // null.
    xmlDocPtr doc = CXmlLibWrapper::ParseFile(file.c_str(), &errorLine);
    xmlNodePtr root = CXmlLibWrapper::GetRootElement(doc);
    const char* rootName = CXmlLibWrapper::GetName(root);
    if (!doc) {
        // A line number above 0 means the parser got as far as the text; otherwise the file could
        // not be read at all.
        Report(errorLine > 0 ? file.string() + ":" + std::to_string(errorLine) + ": not well-formed XML; using defaults"
                             : file.string() + ": cannot be read; using defaults");
    } else if (!rootName || std::string_view(rootName) != kRootName) {
        Report(file.string() + ": root element is not " + kRootName + "; using defaults");
    } else {
        const Reader r(m_file, root);
        r.Int("Edition", m_iEdition);
        r.Bool("LimitedCodeTypes", m_bLimitedCodeTypes);
        r.String("Banner", m_strBanner);
        r.Bool("UIServiceMode", m_bUIServiceModeConfigured);
        // The configured value is kept apart from the mode in force, which starts out equal to it.
        m_bUIServiceMode = m_bUIServiceModeConfigured;
        r.Bool("Filling/BiDirectional", m_bFillBidirectional);
        r.Bool("UI/ClassicFillingsDialog", m_bClassicFillingsDialog);
        r.Bool("UI/ClassicInfoDialog", m_bClassicInfoDialog);
        r.Bool("UI/LogoToGlyphHidden", m_bLogoToGlyphHidden);
        r.Int("MinMax/MinVectorLength", m_iMinVectorLength);
        r.Int("MinMax/MaxVectorLength", m_iMaxVectorLength);
        r.Double("MinMax/MinFillingLineDistance", m_dMinFillingLineDistance);
        r.Int("MinMax/MinLineWidth", m_iMinLineWidth);
        r.Int("MinMax/MaxPulsesPerRotation", m_iMaxPulsesPerRotation);
        r.Int("MinMax/MaxStandbyDelay", m_iMaxStandbyDelay);
        r.Int("MinMax/MaxTemplateTextSize", m_iMaxTemplateTextSize);
        // 0 or -5 is a valid integer to the Reader, so the range needs a check of its own.
        // GetMaxStoredTemplateTextSize builds on this value.
        if (m_iMaxTemplateTextSize < 1) {
            Report(file.string() + ": MinMax/MaxTemplateTextSize below 1; using " +
                   std::to_string(kDefaultMaxTemplateTextSize));
            m_iMaxTemplateTextSize = kDefaultMaxTemplateTextSize;
        }
        // The indexes 0, 1 and 2 must match kind minus kGreyValue in IsParameterPropertySupported.
        r.List("NonsupportedProperties/ParameterSet/GreyValue", m_unsupported[0]);
        r.List("NonsupportedProperties/ParameterSet/CWOperation", m_unsupported[1]);
        r.List("NonsupportedProperties/ParameterSet/FPSCorrection", m_unsupported[2]);
        r.List("IOEB", m_ioeb);
        r.Hash("Access/Level3Code", m_strLevel3CodeHash);
        r.Hash("Access/ServiceCode", m_strServiceCodeHash);
        // Index 0 is the international and index 1 the local text; GetServiceHeader and
        // GetServiceContent take the same number as centre.
        r.String("ServiceInternational/Header", m_strServiceHeader[0]);
        r.String("ServiceInternational/Content", m_strServiceContent[0]);
        r.String("ServiceLocal/Header", m_strServiceHeader[1]);
        r.String("ServiceLocal/Content", m_strServiceContent[1]);
    }
    // Reached from all three branches, also with a null doc. The Reader is out of scope by now and
    // the members hold copies, so nothing points into the document.
    CXmlLibWrapper::FreeDoc(doc);
}

// The static is initialised once, even when several threads call at the same time. The first
// existing candidate decides: if it turns out to be malformed, defaults apply and later candidates
// are not tried.
CQxConfig* CQxConfig::Instance()
{
    // Kept for the whole process, like the settings it stands for.
    static CQxConfig* const instance = [] {
        const auto candidates = qx::QxConfigCandidates();
        for (const auto& file : candidates) {
            std::error_code ec;
            if (std::filesystem::exists(file, ec))
                return new CQxConfig(file);
        }
        std::string looked;
        for (const auto& file : candidates)
            looked += (looked.empty() ? "" : ", ") + file.string();
        Report(std::string(kFileName) + ": not found (looked for " + looked + "); using defaults");
        return new CQxConfig();
    }();
    return instance;
}

// An edition other than 2 and 4 takes the default branch, including any unknown number from the
// file.
void CQxConfig::GetProductName(std::u16string& name) const
{
    switch (m_iEdition) {
    case 2:
        name = u"Drevka Draw";
        break;
    case 4:
        name = u"OlvendDraw";
        break;
    default:
        name = u"Quorvantix";
        break;
    }
}

// The lists name what is not supported, so an unlisted model and a kind outside the known range
// both count as supported. Model names must match exactly, including case.
bool CQxConfig::IsParameterPropertySupported(int kind, const std::string& laserModel) const
{
    if (kind < kGreyValue || kind > kFPSCorrection)
        return true;
    return m_unsupported[kind - kGreyValue].count(laserModel) == 0;
}

int CQxConfig::GetMaxStoredTemplateTextSize() const
{
    // Multiplied in 64 bits because the product may exceed an int. With a size of 2000000000 and a
    // growth factor of 2, the 4000000000 would come back as 2147483647.
    const long long bound = static_cast<long long>(m_iMaxTemplateTextSize) * kStoredTextGrowth;
    return static_cast<int>(std::min<long long>(bound, std::numeric_limits<int>::max()));
}

bool CQxConfig::HasIOEB(const std::string& laser) const { return m_ioeb.count(laser) != 0; }

std::u16string CQxConfig::GetServiceHeader(int centre) const
{
    // The range check comes before the array access; another centre gets an empty text.
    return centre == 0 || centre == 1 ? m_strServiceHeader[centre] : std::u16string();
}

std::u16string CQxConfig::GetServiceContent(int centre) const
{
    return centre == 0 || centre == 1 ? m_strServiceContent[centre] : std::u16string();
}

// A later call for the same head replaces the earlier value. Both speed maps share one mutex.
void CQxConfig::SetHeadMaxJumpSpeed(const std::string& head, unsigned int value)
{
    std::lock_guard lock(m_speedMutex);
    m_maxJumpSpeed[head] = value;
}

void CQxConfig::SetHeadMaxMarkingSpeed(const std::string& head, unsigned int value)
{
    std::lock_guard lock(m_speedMutex);
    m_maxMarkingSpeed[head] = value;
}

// -1 means that no value was set for the head. The result is wider than the stored unsigned int,
// so no real speed, not even the largest, can be taken for -1.
int64_t CQxConfig::GetMaxJumpSpeed(const std::string& head) const
{
    std::lock_guard lock(m_speedMutex);
    auto it = m_maxJumpSpeed.find(head);
    return it == m_maxJumpSpeed.end() ? -1 : static_cast<int64_t>(it->second);
}

int64_t CQxConfig::GetMaxMarkingSpeed(const std::string& head) const
{
    std::lock_guard lock(m_speedMutex);
    auto it = m_maxMarkingSpeed.find(head);
    return it == m_maxMarkingSpeed.end() ? -1 : static_cast<int64_t>(it->second);
}

namespace qx {

namespace {

// Splits a colon-separated folder list, keeping absolute entries only (as XDG asks).
void AddFolders(std::vector<std::filesystem::path>& out, std::string_view list)
{
    // "/a::rel:/b" gives candidates below /a and /b; the empty and the relative part are dropped.
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        std::filesystem::path folder(list.substr(0, colon));
        if (folder.is_absolute())
            out.push_back(folder / "quorvantix" / kFileName);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
}

// Treats an unset variable like an empty one. The view points into the environment and must not be
// kept across a change to it.
std::string_view Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

// Lists places without checking that the files exist; the order is the order of preference. The
// user's folder comes before the system folders, and the folder of the program comes last.
std::vector<std::filesystem::path> QxConfigCandidates()
{
    std::vector<std::filesystem::path> out;
    // An explicit file is the sole candidate. If it does not exist, Instance falls back to
    // defaults, not to the usual places.
    if (!Env("QX_CONFIG_FILE").empty()) {
        out.emplace_back(Env("QX_CONFIG_FILE"));
        return out;
    }
    const std::filesystem::path configHome(Env("XDG_CONFIG_HOME"));
    // An unset, empty or relative XDG_CONFIG_HOME is passed over in favour of .config below HOME.
    // Without either there is no candidate for the user.
    if (configHome.is_absolute())
        out.push_back(configHome / "quorvantix" / kFileName);
    else if (!Env("HOME").empty())
        out.push_back(std::filesystem::path(Env("HOME")) / ".config" / "quorvantix" / kFileName);
    AddFolders(out, Env("XDG_CONFIG_DIRS").empty() ? std::string_view("/etc/xdg") : Env("XDG_CONFIG_DIRS"));
    std::error_code ec;
    // On Linux this link leads to the running executable. If it cannot be read, the program's
    // folder is left out.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        out.push_back(program.parent_path() / kFileName);
    return out;
}

}  // namespace qx
