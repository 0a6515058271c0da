/*
 * Builds the job log as a libxml2 tree that the class owns, with the root and the current element
 * as plain pointers into that tree. StartNew or LoadForAppend has to supply the tree first; until
 * then the entry calls do nothing. BeginAction adds an element and moves current down into it, and
 * EndAction fills in its duration and moves current back to the parent.
 */
#include "jobrix/internal/LogDocument.h"

#include <charconv>

#include "jobrix/internal/Text.h"

namespace qx::jobrix {

namespace {

// The name looked for when an existing log is loaded. StartNew writes the same name as its own
// literal, so the two must change together or new logs would no longer load.
constexpr std::string_view kRootName = "Jobrix_Log";

// Searches depth first in document order, siblings included, so an outer match wins over one
// nested in it.
xmlNode* FindElement(xmlNode* node, std::string_view name) {
    for (; node; node = node->next) {
        if (IsElement(node) && NodeName(node) == name) return node;
        if (xmlNode* found = FindElement(node->children, name)) return found;
    }
    return nullptr;
}

}  // namespace

void LogDocument::StartNew() {
    m_doc.reset(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    // The new root belongs to nobody until xmlDocSetRootElement hands it to the document.
    m_root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("Jobrix_Log"));
    xmlDocSetRootElement(m_doc.get(), m_root);
    ResetCounters(-1);
}

bool LogDocument::LoadForAppend(std::string_view bytes, std::string& reason) {
    XmlDocPtr doc = ParseXml(bytes, reason);
    if (!doc) return false;
    // Searched before anything is stored, so a refusal leaves the old tree and its pointers
    // intact.
    xmlNode* root = FindElement(doc->children, kRootName);
    if (!root) {
        reason = "the file holds no job log (Jobrix_Log)";
        return false;
    }
    m_doc = std::move(doc);
    m_root = root;
    // Needed after each change of tree: current would otherwise still point into the freed one.
    ResetCounters(-1);
    return true;
}

bool LogDocument::IsWholeDocument() const { return m_doc && xmlDocGetRootElement(m_doc.get()) == m_root; }

void LogDocument::ResetCounters(int32_t depthLimit) {
    m_current = m_root;
    m_depth = 0;
    m_skipped = 0;
    m_limit = depthLimit == -1 ? kNoLimit : depthLimit;
}

void LogDocument::BeginAction(std::string_view id, std::string_view text, const std::string& started, int64_t tick) {
    if (!m_doc) return;
    if (m_depth >= m_limit) {
        // Counted so that the matching EndAction closes nothing. With a limit of 2, a third nested
        // Action raises skipped to 1 and its end brings it back to 0.
        ++m_skipped;
        return;
    }
    ++m_depth;
    xmlNode* action = AddElement(m_current, "Action");
    SetAttribute(action, "ID", id);
    SetAttribute(action, "Txt", text);
    SetAttribute(action, "Started", started);
    // While the Action is open, Duration holds its start tick; Close turns it into the elapsed
    // time, so 5000 closed at 7500 becomes 2500.
    SetAttribute(action, "Duration", Decimal(tick));
    m_current = action;
}

// Finishes the current Action: its Duration becomes the time since its start, the text is
// appended to its Txt, and its parent becomes current.
void LogDocument::Close(std::string_view text, int64_t tick) {
    --m_depth;
    const std::string started = GetAttribute(m_current, "Duration");
    int64_t start = 0;
    std::from_chars(started.data(), started.data() + started.size(), start);
    SetAttribute(m_current, "Duration", Decimal(tick - start));
    SetAttribute(m_current, "Txt", GetAttribute(m_current, "Txt") + std::string(text));
    m_current = m_current->parent;
}

void LogDocument::EndAction(std::string_view text, int64_t tick) {
    if (!m_doc || m_current == m_root) return;
    if (m_skipped > 0) {
        --m_skipped;
        return;
    }
    Close(text, tick);
}

void LogDocument::AddError(std::string_view id, std::string_view text, const std::string& occurred) {
    if (!m_doc) return;
    xmlNode* error = AddElement(m_root, "Error");
    SetAttribute(error, "ID", id);
    SetAttribute(error, "Txt", text);
    SetAttribute(error, "Occured", occurred);
    m_current = m_root;
}

void LogDocument::CloseAll(std::string_view text, int64_t tick) {
    if (!m_doc) return;
    // Skipped Actions have no element to close, so their count is simply dropped.
    m_skipped = 0;
    while (m_current != m_root) Close(text, tick);
}

bool LogDocument::Dump(std::string& bytes) const { return m_doc && DumpXml(m_doc.get(), "UTF-8", true, bytes); }

}  // namespace qx::jobrix
