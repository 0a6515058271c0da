#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx::dexvelin {

// Cuts DXF text into lines, from a file (read in blocks, never whole) or from memory. A line
// ends with CR LF, LF or CR. Faults raise the library's RuntimeError.
class DxfLineSource {
public:
    // No DXF line comes near this; a longer one means the input is no DXF text.
    static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 16;

    explicit DxfLineSource(std::string_view text);
    // Opens the file for reading; raises "File not found" or a file access error.
    static DxfLineSource OpenFile(const std::string& path);
    DxfLineSource(DxfLineSource&& other) noexcept;
    DxfLineSource& operator=(DxfLineSource&&) = delete;
    DxfLineSource(const DxfLineSource&) = delete;
    ~DxfLineSource();

    // The next line without its end; it stays valid until the next call. False at the end.
    bool NextLine(std::string_view& line);
    // Number of the line returned last, from 1.
    int64_t LineNumber() const { return m_lineNumber; }

private:
    DxfLineSource(int fd, std::string path);
    bool Refill();

    int m_fd = -1;
    std::string m_path;
    std::string m_buffer;  // file blocks; unused for text in memory
    std::string_view m_data;
    std::size_t m_pos = 0;
    bool m_atEnd = true;   // nothing more to read beyond m_data
    int64_t m_lineNumber = 0;
};

}  // namespace qx::dexvelin
