/*
 * Keeps one length-counted byte text in a reference-counted block with a closing zero and moves it
 * to and from records. Setters and Assign end in Replace, which copies into a fresh block, while
 * Restore takes over the block the record reader hands out. A null block means no text, which
 * HasText tells apart from an empty text; Store writes both alike, because GetView gives an empty
 * view for either.
 */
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
        qx::WriteLengthText(os, GetView());
    PPersistent::Store(os);
}

void CTextString::Restore(CIStream& is)
{
    qx::LengthText text;
    if (!qx::ReadLengthText(is, text))
        return;  // fail is set; the object keeps its text
    // Block and size change together, as GetView pairs them.
    m_pText = std::move(text.bytes);
    m_size = text.size;
    PPersistent::Restore(is);
}

void CTextString::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    PPersistent::Assign(other);
    // A copy of its own: the buffer is written in place.
    if (const auto* source = dynamic_cast<const CTextString*>(&other)) {
        // GetView alone would turn a missing text into an empty one.
        if (source->HasText())
            Replace(source->GetView());
        else
            Replace(std::nullopt);
    }
}

bool CTextString::GetAttribute(std::string_view name, std::string& value) const
{
    if (name != "Text")
        return PPersistent::GetAttribute(name, value);
    value = GetView();
    return true;
}

bool CTextString::SetAttribute(std::string_view name, const char* text)
{
    if (name != "Text")
        return PPersistent::SetAttribute(name, text);
    // Null becomes an empty text here, whereas SetText(nullptr) leaves the object without one.
    SetText(text ? text : "");
    return true;
}

void CTextString::SetText(const char* text)
{
    if (text) {
        SetText(text, std::strlen(text));
    } else {
        Replace(std::nullopt);
        Touch();
    }
}

void CTextString::SetText(const char* bytes, std::size_t length)
{
    Replace(bytes ? std::string_view(bytes, length) : std::string_view());
    Touch();
}

void CTextString::GetText(const char*& bytes, std::size_t& length) const
{
    bytes = m_pText ? m_pText.get() : "";
    length = m_size;
}

void CTextString::Replace(std::optional<std::string_view> text)
{
    if (!text) {
        m_pText.reset();
        m_size = 0;
        return;
    }
    // A new block, since the old one may be shared with other texts; "abc" takes four bytes.
    auto block = std::make_shared_for_overwrite<char[]>(text->size() + 1);
    if (!text->empty())
        std::memcpy(block.get(), text->data(), text->size());
    block[text->size()] = '\0';
    m_pText = std::move(block);
    m_size = text->size();
}
