#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "client/engine/ClientApi.h"
#include "client/engine/CMicroTiming.h"

namespace qx::client {

// The client's protocol log: one line per event, stamped with the time since logging began,
// appended to a rotating series of files in one folder (each line opens, appends and closes).
// Off until switched on; the first switch-on sets the folder (the per-user log folder), the
// file count (255) and the size limit (1 MiB) and writes the START line, once per object.
// Used on its owner's thread only.
class QXC_API CLog {
public:
    CLog();
    ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // elapsed "HHH:MM:SS.mmm.uuu" + channel + s + CR LF. A failed write raises
    // AutomationError kLogWriteError.
    void Log(const std::string& channel, const std::string& s);
    // The same with s preceded by its UTF-8 byte count in nine digits.
    void Log2(const std::string& channel, const std::string& s);

    bool get_m_bDoLog() const { return m_bDoLog; }
    void put_m_bDoLog(bool on);
    void put_m_iNbLogFileSize(int32_t bytes);  // 1024 and below are ignored
    int32_t get_m_iLogFileSize() const { return m_iNbLogFileSize; }
    int32_t get_m_iNbLogFiles() const { return m_iNbLogFiles; }
    void put_m_iNbLogFiles(int32_t count);  // 1 and below are ignored
    const std::string& get_m_sLogDir() const { return m_sLogDir; }
    void put_m_sLogDir(const std::string& folder);  // an empty text is ignored

    // Name of the file that receives the next line (no folder).
    const std::string& CurrentFileName() const { return m_fileName; }

private:
    void Start();

    bool m_bDoLog = false;
    bool m_opened = false;
    std::string m_sLogDir;
    int32_t m_iNbLogFiles = 0;
    int32_t m_iNbLogFileSize = 0;
    std::unique_ptr<CMicroTiming> m_timing;
    int32_t m_fileCounter = 0;
    std::string m_fileName;
};

// Number of the AutomationError a failed log write raises (a file that cannot be opened or
// written); source "CLog.Log".
constexpr int32_t kLogWriteError = 75;

// The trace hooks: kept as call points, they do nothing.
namespace Trace {
QXC_API void TraceInit();
QXC_API void TraceText(const std::string& text);
}  // namespace Trace

}  // namespace qx::client
