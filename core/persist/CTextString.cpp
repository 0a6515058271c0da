#include "core/persist/CTextString.h"

#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/internal/RecordText.h"

#include <cstring>

const char* const CTextString::kClassName = PPersistent::RegisterClass(
    "CTextString", [](CPerDatabase* db) -> std::unique_ptr<PPersistent> { return std::make_unique<CTextString>(db); });

CTextString::CTextString(CPerDatabase* database) : PPersistent(database)
{
}

void CTextString::Store(COStream& os)
{
    if (!IsWriteNothing())
        qx::WriteLengthText(os, m_text);
    PPersistent::Store(os);
}

void CTextString::Restore(CIStream& is)
{
    std::string text;
    if (!qx::ReadLengthText(is, text))
        return;  // fail is set; the object keeps its text
    m_text = std::move(text);
    m_bHasText = true;
    PPersistent::Restore(is);
}

void CTextString::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    PPersistent::Assign(other);
    if (const auto* source = dynamic_cast<const CTextString*>(&other)) {
        m_text = source->m_text;
        m_bHasText = source->m_bHasText;
    }
}

bool CTextString::GetAttribute(std::string_view name, std::string& value) const
{
    if (name != "Text")
        return PPersistent::GetAttribute(name, value);
    value = m_text;
    return true;
}

bool CTextString::SetAttribute(std::string_view name, const char* text)
{
    if (name != "Text")
        return PPersistent::SetAttribute(name, text);
    SetText(text ? text : "");
    return true;
}

void CTextString::SetText(const char* text)
{
    if (text)
        SetText(text, std::strlen(text));
    else {
        m_text.clear();
        m_bHasText = false;
        Touch();
    }
}

void CTextString::SetText(const char* bytes, std::size_t length)
{
    if (bytes)
        m_text.assign(bytes, length);
    else
        m_text.clear();
    m_bHasText = true;
    Touch();
}

void CTextString::GetText(const char*& bytes, std::size_t& length) const
{
    bytes = m_text.c_str();
    length = m_text.size();
}
