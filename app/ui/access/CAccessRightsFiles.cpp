// The files of the access rights: "AccessRights.xml" and the password file in this
// program's format or the legacy one.
#include "app/ui/access/CAccessRights.h"

#include <sys/stat.h>

#include <array>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/persist/AsciiChars.h"
#include "core/persist/GzFile.h"
#include "core/persist/PathHelpers.h"
#include "platform/sys/BoundedFile.h"

namespace {

struct RightName {
    const char* name;
    CAccessRights::Right right;
};
constexpr RightName kRightNames[] = {
    {"TplEdit", CAccessRights::kTplEdit},
    {"TplAdjustMove", CAccessRights::kTplAdjustMove},
    {"TplAdjustRotate", CAccessRights::kTplAdjustRotate},
    {"JobSelect", CAccessRights::kJobSelect},
    {"PSetJumpSpeed", CAccessRights::kPSetJumpSpeed},
    {"PSetMarkSpeed", CAccessRights::kPSetMarkSpeed},
    {"PSetJumpDelay", CAccessRights::kPSetJumpDelay},
    {"PSetMarkDelay", CAccessRights::kPSetMarkDelay},
    {"PSetStrokeDelay", CAccessRights::kPSetStrokeDelay},
    {"PSetLaserOnDelay", CAccessRights::kPSetLaserOnDelay},
    {"PSetLaserOffDelay", CAccessRights::kPSetLaserOffDelay},
    {"PSetLineWidth", CAccessRights::kPSetLineWidth},
    {"PSetOverlap", CAccessRights::kPSetOverlap},
    {"PSetMinVector", CAccessRights::kPSetMinVector},
    {"PSetMaxVector", CAccessRights::kPSetMaxVector},
    {"PSetPower", CAccessRights::kPSetPower},
    {"PSetFrequency", CAccessRights::kPSetFrequency},
    {"PSetQSWidth", CAccessRights::kPSetQSWidth},
    {"PSetFPSCorrection", CAccessRights::kPSetFPSCorrection},
    {"PSetGreyScale", CAccessRights::kPSetGreyScale},
    {"PSetComment", CAccessRights::kPSetComment},
    {"VarChange", CAccessRights::kVarChange},
};

constexpr const char* kLevelPaths[] = {"/AccessRights/Level0", "/AccessRights/Level1", "/AccessRights/Level2",
                                       "/AccessRights/Level3"};

// The controls of job selection, which need one level more than a level denied "JobSelect".
constexpr int kJobSelectControls[] = {9221, 9129, 9130, 9131};

// The key of the legacy file's cipher, used for reading such a file only.
constexpr char kLegacyKey[] = "wlaetbvocfumg7zx";

// More than any password file holds.
constexpr std::size_t kMaxPasswordFileBytes = 64 * 1024;
// More than any rights file holds (22 rights at four levels are a few kilobytes).
constexpr std::uint64_t kMaxRightsFileBytes = 1024 * 1024;

// Granted only by the text "true" in any case, nothing around it.
bool IsGranted(xmlNodePtr element)
{
    qx::XmlText content(CXmlLibWrapper::GetContent(element));
    return content && qx::LowerAscii(content.get()) == "true";
}

// Lines split at "\n", a carriage return before it dropped; nothing after a last line end.
std::vector<std::string_view> SplitLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    }
    return lines;
}

bool IsLevelDigit(char c)
{
    return c >= '0' && c <= '3';
}

void Wipe(std::string& text)
{
    qx::appui::WipeText(text);
}

}  // namespace

// What a password file holds: per level its password (a hash in this program's format,
// the text in the legacy one) when present, and the switch.
struct CAccessRights::FileContent {
    std::array<std::optional<std::string>, 4> password;
    bool on = false;
    bool legacy = false;

    ~FileContent()
    {
        for (auto& entry : password)
            if (entry)
                Wipe(*entry);
    }
};

const char* CAccessRights::GetRightName(Right right)
{
    for (const RightName& entry : kRightNames)
        if (entry.right == right)
            return entry.name;
    return nullptr;
}

std::string CAccessRights::GetRightsFilePath()
{
    return qx::GetConfigRoot() + "/" + kRightsFileName;
}

std::string CAccessRights::GetPasswordFilePath()
{
    return qx::GetConfigRoot() + "/" + kPasswordFileName;
}

void CAccessRights::ReadRightsXml()
{
    SetDefaults();
    m_strRightsFileProblem.clear();
    const std::string path = GetRightsFilePath();
    // Read by us within a bound: a pipe or a device in its place is refused without blocking.
    std::string bytes;
    const qx::OutsideFileError read = qx::ReadOutsideFile(path, kMaxRightsFileBytes, bytes);
    if (read == qx::OutsideFileError::Missing)
        return;
    // A file that is there but gives no rights is the plant's rights lost: it is reported
    // (the main window shows it after the log-in) and the built-in rights hold, never a part
    // of what it says.
    const auto refuse = [&](std::string why) {
        SetDefaults();
        m_strRightsFileProblem = std::move(why);
        std::cerr << "*** <Error> " << path << ": " << m_strRightsFileProblem << "; the built-in rights hold\n";
    };
    if (read != qx::OutsideFileError::None)
        return refuse(qx::OutsideFileErrorText(read));
    // The wrapper starts the XML library itself; no data tree is needed to read the file.
    int errorLine = 0;
    xmlDocPtr doc = CXmlLibWrapper::ParseMemory(bytes.data(), bytes.size(), &errorLine);
    if (!doc)
        return refuse(errorLine > 0 ? "not well-formed XML (line " + std::to_string(errorLine) + ")"
                                    : std::string("not well-formed XML"));
    xmlNodePtr root = CXmlLibWrapper::GetRootElement(doc);
    const char* rootName = root ? CXmlLibWrapper::GetName(root) : nullptr;
    if (!rootName || std::string_view(rootName) != "AccessRights") {
        CXmlLibWrapper::FreeDoc(doc);
        return refuse("its root element is not AccessRights");
    }
    for (int level = 0; level < 4; ++level)
        if (xmlNodePtr element = CXmlLibWrapper::SelectNode(doc, kLevelPaths[level]))
            ReadLevelRights(level, element);
    CXmlLibWrapper::FreeDoc(doc);
}

void CAccessRights::ReadLevelRights(int level, xmlNodePtr element)
{
    if (level < 0 || level > 3)
        return;
    for (xmlNodePtr child = CXmlLibWrapper::GetChildren(element); child; child = CXmlLibWrapper::GetNext(child)) {
        const char* name = CXmlLibWrapper::GetName(child);
        if (!name)
            continue;
        const std::string_view tag(name);
        if (level == 3) {
            if (tag == "EditPassword")
                m_bLevel3Editable = IsGranted(child);
            continue;
        }
        if (tag == "Password") {
            if (level == 0)
                m_bPasswordAtStart = IsGranted(child);
            continue;
        }
        for (const RightName& entry : kRightNames) {
            if (tag != entry.name)
                continue;
            const bool granted = IsGranted(child);
            m_bRights[std::size_t(entry.right + level)] = granted;
            if (entry.right == kJobSelect && !granted)
                for (const int id : kJobSelectControls)
                    m_controlLevels[id] = level + 1;
            break;
        }
    }
}

int CAccessRights::Rc4Crypt(unsigned char* buffer, int length)
{
    unsigned char state[256];
    for (int i = 0; i < 256; ++i)
        state[i] = static_cast<unsigned char>(i);
    const std::size_t keyLength = sizeof kLegacyKey - 1;
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + static_cast<unsigned char>(kLegacyKey[std::size_t(i) % keyLength])) & 0xFF;
        std::swap(state[i], state[j]);
    }
    for (int n = 0, i = 0, j = 0; buffer && n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + state[i]) & 0xFF;
        std::swap(state[i], state[j]);
        buffer[n] ^= state[(state[i] + state[j]) & 0xFF];
    }
    return length;
}

bool CAccessRights::ParseNewFormat(std::string_view bytes, FileContent& content) const
{
    const std::vector<std::string_view> lines = SplitLines(bytes);
    if (lines.size() < 2 || lines.front() != kPasswordFileMarker)
        return false;
    for (std::size_t n = 1; n + 1 < lines.size(); ++n) {
        const std::string_view line = lines[n];
        if (line.empty() || !IsLevelDigit(line.front()))
            return false;
        const std::string_view value = line.substr(1);
        if (!value.empty() && !qx::appui::IsPasswordHash(value))
            return false;
        const std::size_t level = std::size_t(line.front() - '0');
        // Levels 1 and 2 always have a password (the change dialog refuses an empty one): an
        // empty line there is one not given, as an installer's first file leaves them, so
        // that the empty log-in text never opens more than level 0.
        if (value.empty() && (level == 1 || level == 2))
            continue;
        content.password[level] = std::string(value);
    }
    if (lines.back() != "ON" && lines.back() != "OFF")
        return false;
    content.on = lines.back() == "ON";
    return true;
}

bool CAccessRights::ParseLegacyFormat(std::string_view bytes, FileContent& content) const
{
    // Read in text mode, the file ended at the first end-of-file character.
    bytes = bytes.substr(0, bytes.find('\x1A'));
    const std::vector<std::string_view> lines = SplitLines(bytes);
    if (lines.size() < 4)
        return false;
    content.legacy = true;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string line(lines[n]);
        Rc4Crypt(reinterpret_cast<unsigned char*>(line.data()), int(line.size()));
        const bool last = n + 1 == lines.size();
        if (last) {
            const bool valid = line == "ON" || line == "OFF";
            content.on = line == "ON";
            Wipe(line);
            if (!valid)
                return false;
        } else {
            if (line.empty() || !IsLevelDigit(line.front())) {
                Wipe(line);
                return false;
            }
            content.password[std::size_t(line.front() - '0')] = line.substr(1);
            Wipe(line);
        }
    }
    return content.password[0] && content.password[1] && content.password[2];
}

bool CAccessRights::ReadPasswordFile()
{
    const std::string path = GetPasswordFilePath();
    std::string bytes;
    const qx::FileReadResult read = qx::ReadWholeFile(path, bytes, kMaxPasswordFileBytes);
    if (read != qx::FileReadResult::Ok) {
        if (read == qx::FileReadResult::Failed)
            std::cerr << "*** <Error> " << path << ": cannot be read; the default passwords are written\n";
        return false;
    }
    FileContent content;
    const bool parsed =
        bytes.starts_with(kPasswordFileMarker) ? ParseNewFormat(bytes, content) : ParseLegacyFormat(bytes, content);
    Wipe(bytes);
    if (!parsed) {
        std::cerr << "*** <Error> " << path << ": not a password file; the default passwords are written\n";
        return false;
    }
    // Levels the file leaves out get the passwords of a first start, and the file is
    // written in full.
    bool filled = false;
    for (std::size_t level = 0; level < 3; ++level) {
        if (!content.password[level]) {
            m_strPassword[level] = level == 0 ? std::string() : NewHash(kDefaultPasswords[level]);
            filled = true;
            continue;
        }
        m_strPassword[level] = content.legacy ? NewHash(*content.password[level]) : *content.password[level];
    }
    if (filled)
        std::cerr << path << ": a level without a password gets its first start's password\n";
    // A level-3 password of the file's own makes it editable.
    if (const auto& level3 = content.password[3]; level3 && !level3->empty()) {
        const bool builtIn =
            content.legacy ? qx::appui::VerifyPassword(*level3, m_strPassword[3]) : *level3 == m_strPassword[3];
        if (!builtIn) {
            m_bLevel3Editable = true;
            m_strPassword[3] = content.legacy ? NewHash(*level3) : *level3;
        }
    }
    const bool wasOn = m_bAccessControl;
    SetAccessControl(content.on);
    // A legacy file is read once: it is replaced by this program's format now; so is one
    // that left levels out.
    if ((content.legacy || filled) && wasOn == m_bAccessControl)
        WritePasswordFile();
    return true;
}

bool CAccessRights::WritePasswordFile()
{
    std::string bytes = std::string(kPasswordFileMarker) + "\n";
    for (std::size_t level = 0; level < 3; ++level)
        bytes += char('0' + level) + m_strPassword[level] + "\n";
    // The built-in code is not written: the setting keeps it.
    if (m_bLevel3Editable)
        bytes += "3" + (m_strPassword[3] == m_codes.level3 ? std::string() : m_strPassword[3]) + "\n";
    bytes += m_bAccessControl ? "ON\n" : "OFF\n";
    return WriteFileBytes(GetPasswordFilePath(), bytes);
}

bool CAccessRights::WriteFileBytes(const std::string& path, std::string_view bytes)
{
    std::string error;
    if (!CreateFolderOfFile(path)) {
        std::cerr << "*** <Error> " << path << ": its folder cannot be made\n";
        return false;
    }
    // A file left readable by others from elsewhere becomes private before it is replaced.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(path.c_str(), st.st_mode & 0700);
    if (!qx::WriteBytesAtomically(path, false, bytes, &error, 0600)) {
        std::cerr << "*** <Error> " << path << ": " << error << '\n';
        return false;
    }
    return true;
}
