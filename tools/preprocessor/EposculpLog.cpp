/*
 * Writes log lines through one C file handle; while none is open, Line and Close do nothing, so
 * callers need not test whether Open succeeded.
 */
#include "tools/preprocessor/EposculpLog.h"

#include "core/persist/PathHelpers.h"

#include <charconv>

EposculpLog::~EposculpLog()
{
    Close();
}

bool EposculpLog::Open(const std::string& path)
{
    Close();
    CreateFolderOfFile(path);
    m_pFile = std::fopen(path.c_str(), "wb");
    return m_pFile != nullptr;
}

void EposculpLog::Line(std::string_view text)
{
    if (!m_pFile)
        return;
    std::fwrite(text.data(), 1, text.size(), m_pFile);
    std::fputs("\r\n", m_pFile);
    std::fflush(m_pFile);
}

void EposculpLog::Close()
{
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
}

std::string LogNumber(double value)
{
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    // A negative number has its sign in that column: 2.5 gives " 2.5", -2.5 gives "-2.5".
    std::string text(buffer, r.ec == std::errc() ? r.ptr : buffer);
    return value < 0 ? text : " " + text;
}
