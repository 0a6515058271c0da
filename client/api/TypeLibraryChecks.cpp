// Compile-time checks of the contract: every row of the member table names a member of
// CQuorvantix, and the table is whole and in order.
#include "client/api/CQuorvantix.h"
#include "client/api/TypeLibrary.h"
#include "client/engine/CSocket.h"

namespace qx::client {

#define QX_MEMBER(position, id, kind, name, cxx) \
    static_assert(requires { &CQuorvantix::cxx; }, "no C++ member for " #name);
#include "client/api/QuorvantixMembers.inl"
#undef QX_MEMBER

namespace {

constexpr bool PositionsInOrder() {
    for (std::size_t i = 0; i < typelib::kQuorvantixMembers.size(); ++i)
        if (typelib::kQuorvantixMembers[i].position != static_cast<int>(i + 1)) return false;
    return true;
}

constexpr int CountKind(typelib::MemberKind kind) {
    int count = 0;
    for (const typelib::Member& member : typelib::kQuorvantixMembers) count += member.kind == kind ? 1 : 0;
    return count;
}

}  // namespace

static_assert(PositionsInOrder());
static_assert(CountKind(typelib::MemberKind::Method) == 144);
static_assert(CountKind(typelib::MemberKind::Get) == 24);
static_assert(CountKind(typelib::MemberKind::Put) == 11);
static_assert(sckInvalidArg == sckInvalidArgument && sckInvalidArg == -10014);

}  // namespace qx::client
