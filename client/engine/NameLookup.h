#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qx::client {

// Gives the host name of an IPv4 address (network byte order), "" when it has none; runs on a
// look-up thread. Tests replace it (no name server in tests).
using AddressResolver = std::function<std::string(uint32_t address)>;

// The host name of an address, looked up on a short-lived thread so that nobody waits for a
// name server. The thread keeps the answer alive; a caller that has gone leaves it nothing
// dangling.
class NameLookup {
public:
    static std::shared_ptr<NameLookup> Start(uint32_t address);
    // The name once the look-up has answered ("" when the address has none); nothing before.
    std::optional<std::string> Answer() const;

private:
    mutable std::mutex m_mutex;
    bool m_done = false;
    std::string m_name;
};

namespace MSocketSupport {
// The resolver every reverse look-up uses (process-wide); an empty function restores getnameinfo.
void SetAddressResolver(AddressResolver resolver);
}  // namespace MSocketSupport

}  // namespace qx::client
