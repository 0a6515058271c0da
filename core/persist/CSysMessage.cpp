/*
 * Holds message texts in a map keyed by language, group and code, and turns them into a "V1"
 * record and back. Store writes the count and then four length-prefixed texts per message,
 * followed by the base class's part; Restore must read in exactly that order.
 */
#include "core/persist/CSysMessage.h"

#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/internal/RecordText.h"

namespace {
// Language keys, groups and codes are short names.
constexpr std::size_t kMaxKeyPart = 256;
}

const char* const CSysMessage::kClassName = PPersistent::RegisterClass(
    "CSysMessage", [](CPerDatabase* db) -> std::unique_ptr<PPersistent> { return std::make_unique<CSysMessage>(db); });

CSysMessage::CSysMessage(CPerDatabase* database) : PPersistent(database)
{
}

void CSysMessage::SetMessage(std::string_view language, std::string_view group, std::string_view code,
                             std::string_view text)
{
    // A second text for the same key replaces the first.
    m_messages[Key(language, group, code)] = std::string(text);
}

const std::string* CSysMessage::FindMessage(std::string_view language, std::string_view group,
                                            std::string_view code) const
{
    // The pointer refers to the map's own string, so Restore or Assign, which replace the
    // contents, can leave it dangling.
    auto it = m_messages.find(Key(language, group, code));
    return it == m_messages.end() ? nullptr : &it->second;
}

void CSysMessage::Store(COStream& os)
{
    if (!IsWriteNothing()) {
        os.WriteString("V1:");
        os.WriteUInt64(m_messages.size());
        os.WriteString(":\n");
        // The map's key order decides the record order, so equal contents are written alike
        // whatever order they were set in.
        for (const auto& [key, text] : m_messages) {
            qx::WriteLengthText(os, std::get<0>(key));
            qx::WriteLengthText(os, std::get<1>(key));
            qx::WriteLengthText(os, std::get<2>(key));
            qx::WriteLengthText(os, text);
            os.WriteChar('\n');
        }
    }
    PPersistent::Store(os);
}

void CSysMessage::Restore(CIStream& is)
{
    std::string tag;
    is.ReadToken(tag, ':', 8);
    if (is.fail() || tag != "V1") {
        is.setstate(qx::StreamState::failbit);
        return;
    }
    std::uint64_t count = 0;
    if (!qx::ReadPlainUInt(is, count) || is.ReadChar() != '\n') {
        is.setstate(qx::StreamState::failbit);
        return;
    }
    // Filled aside and moved in only after the last record was read, so a malformed record leaves
    // the present messages untouched.
    std::map<Key, std::string> messages;
    std::string language, group, code, text;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!qx::ReadLengthText(is, language, kMaxKeyPart) || !qx::ReadLengthText(is, group, kMaxKeyPart) ||
            !qx::ReadLengthText(is, code, kMaxKeyPart) || !qx::ReadLengthText(is, text) ||
            is.ReadChar() != '\n') {
            is.setstate(qx::StreamState::failbit);
            return;
        }
        // If a key occurs twice in the record, the later text wins.
        messages[Key(language, group, code)] = std::move(text);
    }
    m_messages = std::move(messages);
    PPersistent::Restore(is);
}

void CSysMessage::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    PPersistent::Assign(other);
    // A source of another type passes on only its base part; the messages here then stay.
    if (const auto* source = dynamic_cast<const CSysMessage*>(&other))
        m_messages = source->m_messages;
}
