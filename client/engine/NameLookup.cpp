/*
 * Resolves an address to a name on a detached thread while the caller polls Answer. The thread
 * shares ownership of the object and writes name and flag under its mutex, so a poll sees either
 * nothing or the complete answer. The replaceable resolver has a mutex of its own and is copied
 * out under it, so a slow look-up holds no lock.
 */
#include "client/engine/NameLookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <system_error>
#include <thread>

namespace qx::client {

namespace {

std::string SystemAddressName(uint32_t address) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    char name[NI_MAXHOST] = {};
    // NI_NAMEREQD makes an address without a name fail here instead of coming back as its dotted
    // digits.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&a), sizeof a, name, sizeof name, nullptr, 0, NI_NAMEREQD) != 0)
        return std::string();
    return name;
}

std::mutex g_addressResolverMutex;
AddressResolver g_addressResolver;

AddressResolver CurrentAddressResolver() {
    std::lock_guard lock(g_addressResolverMutex);
    return g_addressResolver ? g_addressResolver : AddressResolver(SystemAddressName);
}

}  // namespace

std::shared_ptr<NameLookup> NameLookup::Start(uint32_t address) {
    auto lookup = std::make_shared<NameLookup>();
    try {
        // The resolver is copied before the thread starts, so replacing it later does not touch
        // this look-up.
        std::thread([lookup, resolver = CurrentAddressResolver(), address] {
            std::string name = resolver(address);
            std::lock_guard lock(lookup->m_mutex);
            lookup->m_name = std::move(name);
            lookup->m_done = true;
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the address has no name then.
        lookup->m_done = true;
    }
    return lookup;
}

std::optional<std::string> NameLookup::Answer() const {
    std::lock_guard lock(m_mutex);
    if (!m_done) return std::nullopt;
    return m_name;
}

namespace MSocketSupport {

void SetAddressResolver(AddressResolver resolver) {
    std::lock_guard lock(g_addressResolverMutex);
    g_addressResolver = std::move(resolver);
}

}  // namespace MSocketSupport

}  // namespace qx::client
