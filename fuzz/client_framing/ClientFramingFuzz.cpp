// The client's receive framing on arbitrary bytes in arbitrary pieces: the telegrams it cuts
// must equal those of a plain splitter over the whole stream, it must stop exactly where the
// splitter finds the stream broken, and it never allocates more than its limit.
// With the high bit of the first byte set, the rest is a series of datagrams separated by 0xFF
// bytes: each one is cut on its own, a broken one costs only itself, and nothing is allocated
// beyond what the datagram holds.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/engine/DatagramFeed.h"
#include "client/engine/TelegramReader.h"

namespace {

constexpr int32_t kLimit = 4096;

struct Reference {
    std::vector<std::string> telegrams;
    bool broken = false;
};

Reference Split(const std::string& s) {
    Reference r;
    std::size_t at = 0;
    while (s.size() - at >= 10) {
        int64_t n = 0;
        for (std::size_t k = 0; k < 10; ++k) {
            const char c = s[at + k];
            if (c < '0' || c > '9') {
                r.broken = true;
                return r;
            }
            n = n * 10 + (c - '0');
        }
        if (n > kLimit) {
            r.broken = true;
            return r;
        }
        at += 10;
        if (n == 0) continue;
        if (s.size() - at < static_cast<std::size_t>(n)) return r;
        r.telegrams.push_back(s.substr(at, static_cast<std::size_t>(n)));
        at += static_cast<std::size_t>(n);
    }
    return r;
}

// The telegrams of one datagram, which must hold whole telegrams only.
Reference SplitDatagram(const std::string& d) {
    Reference r;
    std::size_t at = 0;
    while (at < d.size()) {
        if (d.size() - at < 10) {
            r.broken = true;
            return r;
        }
        int64_t n = 0;
        for (std::size_t k = 0; k < 10; ++k) {
            const char c = d[at + k];
            if (c < '0' || c > '9') {
                r.broken = true;
                return r;
            }
            n = n * 10 + (c - '0');
        }
        at += 10;
        if (n > kLimit || static_cast<std::size_t>(n) > d.size() - at) {
            r.broken = true;
            return r;
        }
        if (n == 0) continue;
        r.telegrams.push_back(d.substr(at, static_cast<std::size_t>(n)));
        at += static_cast<std::size_t>(n);
    }
    return r;
}

void Datagrams(const std::string& input) {
    using Status = qx::client::TelegramReader::Status;
    qx::client::TelegramReader reader;
    reader.SetLimit(kLimit);
    qx::client::DatagramFeed feed(reader);
    std::size_t from = 0;
    while (from <= input.size()) {
        std::size_t end = input.find('\xFF', from);
        if (end == std::string::npos) end = input.size();
        const std::string datagram = input.substr(from, end - from);
        from = end + 1;

        feed.Load(datagram);
        Reference got;
        // Each call uses up at least ten bytes or the rest of the datagram.
        for (std::size_t calls = 0; !feed.Empty() && calls <= datagram.size(); ++calls) {
            const Status status = feed.Next();
            if (status == Status::Data || status == Status::Xml) {
                // The buffer is made for each telegram, at its size.
                if (reader.Buffer().size() > datagram.size()) std::abort();
                const std::string payload(reader.Buffer());
                if ((status == Status::Xml) != (payload.compare(0, 5, ":XML:") == 0)) std::abort();
                got.telegrams.push_back(payload);
            }
            if (status == Status::FramingError) {
                got.broken = true;
                if (feed.description().empty() || !feed.Empty()) std::abort();
            }
            if (status == Status::ReadFailed) std::abort();
        }
        if (!feed.Empty()) std::abort();
        const Reference expected = SplitDatagram(datagram);
        if (got.telegrams != expected.telegrams || got.broken != expected.broken) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] & 0x80) {
        Datagrams(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
        return 0;
    }
    // The first byte chooses the piece sizes, the rest is the stream.
    unsigned seed = data[0];
    const std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t at = 0;
    const qx::client::TelegramReader::ReadFn read = [&](char* to, std::size_t max) -> ssize_t {
        if (at == stream.size()) {
            errno = EAGAIN;
            return -1;
        }
        seed = seed * 1103515245u + 12345u;
        const std::size_t piece = 1 + (seed >> 16) % 17;
        const std::size_t n = std::min({max, piece, stream.size() - at});
        std::memcpy(to, stream.data() + at, n);
        at += n;
        return static_cast<ssize_t>(n);
    };

    qx::client::TelegramReader reader;
    reader.SetLimit(kLimit);
    std::vector<std::string> telegrams;
    bool broken = false;
    // Each call consumes at least one byte while bytes are left (read now or held from an
    // earlier read), so this ends.
    for (std::size_t calls = 0; calls <= stream.size() + 1 && !broken; ++calls) {
        using Status = qx::client::TelegramReader::Status;
        const std::size_t before = at;
        const Status status = reader.ReadTelegram(read);
        if (reader.Buffer().size() > static_cast<std::size_t>(kLimit)) std::abort();
        if (status == Status::Data || status == Status::Xml) {
            const std::string payload(reader.Buffer());
            if ((status == Status::Xml) != (payload.compare(0, 5, ":XML:") == 0)) std::abort();
            telegrams.push_back(payload);
        }
        if (status == Status::FramingError) broken = true;
        if (status == Status::ReadFailed) std::abort();
        if (at == before && at == stream.size() && !reader.HasBuffered()) break;
    }
    const Reference expected = Split(stream);
    if (telegrams != expected.telegrams || broken != expected.broken) std::abort();
    return 0;
}
