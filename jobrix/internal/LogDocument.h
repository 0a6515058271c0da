#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <libxml/tree.h>

#include "jobrix/internal/Xml.h"

namespace qx::jobrix {

// The job log in memory: root Jobrix_Log with nested Action entries and Error entries at the
// root. `current` is where the next Action goes; `depth` counts the open Actions written,
// `skipped` those not written because the depth limit was reached.
class LogDocument {
public:
    static constexpr int32_t kNoLimit = 99999999;

    // A new document holding only the root.
    void StartNew();
    // Takes the document of an existing log: the first Jobrix_Log element, wherever it stands,
    // becomes the root and new entries follow the old ones. False (the document unchanged)
    // when the text does not parse or holds no such element; `reason` says which.
    bool LoadForAppend(std::string_view bytes, std::string& reason);
    // Current to the root, counters to 0, the depth limit (-1: no limit).
    void ResetCounters(int32_t depthLimit);

    bool IsOpen() const { return m_doc != nullptr; }
    // The root is the document element: the document is a job log and nothing else.
    bool IsWholeDocument() const;
    void BeginAction(std::string_view id, std::string_view text, const std::string& started, int64_t tick);
    void EndAction(std::string_view text, int64_t tick);
    void AddError(std::string_view id, std::string_view text, const std::string& occurred);
    void CloseAll(std::string_view text, int64_t tick);

    // The document as UTF-8 with its declaration, indented.
    bool Dump(std::string& bytes) const;

    int32_t Depth() const { return m_depth; }
    int32_t Skipped() const { return m_skipped; }
    int32_t DepthLimit() const { return m_limit; }

private:
    void Close(std::string_view text, int64_t tick);

    XmlDocPtr m_doc;
    xmlNode* m_root = nullptr;
    xmlNode* m_current = nullptr;
    int32_t m_depth = 0;
    int32_t m_skipped = 0;
    int32_t m_limit = kNoLimit;
};

}  // namespace qx::jobrix
