#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

// A class or interface identifier, kept as its 16 bytes in text order.
struct Guid {
    std::array<uint8_t, 16> bytes{};

    // "{8-4-4-4-12}" in hex digits of either case, braces required; none otherwise.
    static std::optional<Guid> Parse(std::string_view text);
    // Parse for identifiers written in the code; a malformed one is a build fault
    // and gives the null identifier.
    static Guid FromText(std::string_view text);
    // Upper-case braced form.
    std::string ToString() const;
    bool IsNull() const;

    friend bool operator==(const Guid&, const Guid&) = default;
    friend auto operator<=>(const Guid&, const Guid&) = default;
};

// The identifiers every object answers to.
extern const Guid IID_IUnknown;
extern const Guid IID_IDispatch;

}  // namespace qx
