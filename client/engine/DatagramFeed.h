#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "client/engine/TelegramReader.h"

namespace qx::client {

// Cuts a received datagram into telegrams with a TelegramReader. A datagram carries whole
// telegrams: the framing starts afresh with each datagram, and one that ends inside a header or
// a payload is broken, because the rest may come from another sender or never come. Nothing of
// an announced length is allocated beyond what the datagram holds.
class DatagramFeed {
public:
    explicit DatagramFeed(TelegramReader& reader) : m_reader(reader) {}

    // Starts on the next datagram; the bytes must stay in place until the feed is used up.
    void Load(std::string_view datagram);
    // Drops what is left of the datagram.
    void Clear() {
        m_datagram = {};
        m_at = 0;
    }
    bool Empty() const { return m_at == m_datagram.size(); }

    // The next telegram of the datagram (Data or Xml), Pending when none completed (the datagram
    // is used up, or a header announced nothing), or FramingError, after which the rest of the
    // datagram is dropped and description() says why.
    TelegramReader::Status Next();
    const std::string& description() const { return m_description; }

private:
    TelegramReader::Status Broken(std::string description);

    TelegramReader& m_reader;
    std::string_view m_datagram;
    std::size_t m_at = 0;
    std::string m_description;
};

}  // namespace qx::client
