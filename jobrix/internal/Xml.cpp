/*
 * Wraps libxml2 and the file calls so that callers handle standard strings and receive failures as
 * return values, mostly with a reason text. Reading goes from ReadFileBytes to ParseXml, and
 * writing from DumpXml to WriteFileReplacing. Strings that libxml2 allocates are copied and
 * released within the function that asked for them, while the nodes returned stay owned by their
 * document.
 */
#include "jobrix/internal/Xml.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/persist/XmlEntityBound.h"
#include "jobrix/internal/Text.h"
#include "platform/sys/BoundedFile.h"

namespace qx::jobrix {

namespace {

// Changes the type and converts nothing, so the text must already be UTF-8, as libxml2 expects.
const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

std::string ErrnoText(int error) { return std::generic_category().message(error); }

// One write may take less than it was given: if 4096 of 10000 bytes go out, the loop continues
// with the remaining 5904. An interrupted call is repeated; on other errors errno is left for the
// caller.
bool WriteAllTo(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

XmlDocPtr ParseXml(std::string_view bytes, std::string& reason) {
    reason.clear();
    // The parser takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        reason = "the document is too large";
        return nullptr;
    }
    xmlParserCtxt* context = xmlNewParserCtxt();
    if (!context) {
        reason = "out of memory";
        return nullptr;
    }
    XmlDocPtr doc;
    bool exceeded = false;
    {
        XmlEntityBound bound(context);  // unhooked before the context goes
        doc.reset(xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                    kXmlReadOptions | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        // Read inside the block, because the bound no longer exists after it.
        exceeded = bound.Exceeded();
    }
    // Tested first: a document that went over the entity bound is dropped even if the parser
    // returned one, and the reason names the bound instead of a parse error.
    if (exceeded) {
        doc.reset();
        reason = XmlEntityBound::kRefusal;
    } else if (!doc || !context->wellFormed) {
        doc.reset();
        const xmlError* error = xmlCtxtGetLastError(context);
        // Parser messages end in a line feed; trimming it keeps the line number on the same line.
        // The text is copied into reason before the context that owns it is freed.
        reason = TrimBlanks(error && error->message ? error->message : "the document does not parse");
        if (error && error->line > 0) reason += " (line " + Decimal(error->line) + ")";
    }
    xmlFreeParserCtxt(context);
    return doc;
}

FileRead ReadFileBytes(const std::string& path, std::string& bytes, std::string& reason, std::size_t maxBytes) {
    bytes.clear();
    // Opened without blocking: a named pipe or a device is refused before a byte is read.
    switch (ReadOutsideFile(path, maxBytes, bytes)) {
    case OutsideFileError::None:
        return FileRead::Ok;
    case OutsideFileError::Missing:
        // A missing file has a result of its own, so callers can tell it from one that exists but
        // was not read. The other failures leave the switch and share the clearing below.
        reason = path + ": " + ErrnoText(ENOENT);
        return FileRead::Missing;
    case OutsideFileError::NotRegular:
        reason = path + ": not a file";
        break;
    case OutsideFileError::TooLarge:
        reason = path + ": the file is too large";
        break;
    case OutsideFileError::Unreadable:
        reason = path + ": the file cannot be read";
        break;
    }
    bytes.clear();
    return FileRead::Failed;
}

std::string NodeText(const xmlNode* node) {
    if (!node) return {};
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::string_view NodeName(const xmlNode* node) {
    return node && node->name ? std::string_view(reinterpret_cast<const char*>(node->name)) : std::string_view();
}

bool IsElement(const xmlNode* node) { return node && node->type == XML_ELEMENT_NODE; }

// A null parent gives null, so lookups can be nested without a test at each level.
xmlNode* FirstChildElement(xmlNode* parent, std::string_view name) {
    for (xmlNode* child = parent ? parent->children : nullptr; child; child = child->next)
        if (IsElement(child) && NodeName(child) == name) return child;
    return nullptr;
}

xmlNode* AddElement(xmlNode* parent, std::string_view name) {
    // A string_view need not end in a zero byte, hence the temporary string; libxml2 copies the
    // name before it goes.
    return xmlNewChild(parent, nullptr, X(std::string(name).c_str()), nullptr);
}

xmlNode* AddTextElement(xmlNode* parent, std::string_view name, std::string_view text) {
    // xmlNewTextChild takes the text literally, whereas xmlNewChild would read an ampersand in it
    // as the start of an entity reference.
    return xmlNewTextChild(parent, nullptr, X(std::string(name).c_str()), X(std::string(text).c_str()));
}

void SetAttribute(xmlNode* element, std::string_view name, std::string_view value) {
    // Replaces the value of an existing attribute, which the log relies on when it closes an
    // Action.
    xmlSetProp(element, X(std::string(name).c_str()), X(std::string(value).c_str()));
}

// A missing attribute and an empty one both read as "".
std::string GetAttribute(const xmlNode* element, std::string_view name) {
    xmlChar* value = xmlGetProp(element, X(std::string(name).c_str()));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

bool DumpXml(xmlDoc* doc, const char* encoding, bool indent, std::string& bytes) {
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &buffer, &size, encoding, indent ? 1 : 0);
    if (!buffer || size <= 0) {
        xmlFree(buffer);
        return false;
    }
    // Assigned after the check, so bytes keeps its old content when the dump fails.
    bytes.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    xmlFree(buffer);
    return true;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& reason) {
    std::string temporary = path + ".XXXXXX";
    // Fills in the X characters in place, so temporary then holds the real name for the rename and
    // the unlink. Standing in the same folder, the new file can be renamed without crossing file
    // systems.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        reason = path + ": " + ErrnoText(errno);
        return false;
    }
    // An existing file keeps its permissions; a new one gets the usual ones of a document.
    struct stat old {};
    // The mask drops the file type and keeps the permission bits: 0100640 becomes 0640.
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    // The chain stops at the first failing step, so errno belongs to that step. The sync comes
    // before the rename, so that the final name does not come to stand for data not yet on disk.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAllTo(fd, bytes) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    // The descriptor is closed in either case, but an earlier error takes precedence over one from
    // close.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        reason = path + ": " + ErrnoText(error ? error : EIO);
    }
    return ok;
}

}  // namespace qx::jobrix
