/*
 * Checks the type library tables against sampled entries, the identifiers built by NewID, and two
 * cache helpers together with the parameter number check. The table tests read constant data only.
 * The identifier tests swap the global clock and random sources through IdSources, which puts the
 * previous ones back at the end of its scope. The cache tests work on a CQuorvantix object
 * directly, with no server session.
 */
#include "client/api/TypeLibrary.h"

#include <gtest/gtest.h>

#include <set>

#include "client/api/internal/CQuorvantixAccess.h"
#include "client/api/internal/NewID.h"

namespace qx::client {
namespace {

using typelib::MemberKind;

TEST(TypeLibraryTest, QuorvantixMemberTable) {
    const auto& members = typelib::kQuorvantixMembers;
    // ASSERT stops the test on a wrong size, since the rows below index up to position 179.
    ASSERT_EQ(members.size(), 179u);
    struct Row {
        int position;
        uint32_t id;
        MemberKind kind;
        std::string_view name;
    };
    const Row rows[] = {
        {1, 0x40030010, MemberKind::Get, "m_XmlData"},
        {13, 0x60030018, MemberKind::Method, "ProtocolHub"},
        {55, 0x68030007, MemberKind::Put, "m_iCommandTimeout"},
        {56, 0x68030007, MemberKind::Get, "m_iCommandTimeout"},
        {67, 0x6003005D, MemberKind::Method, "Connect"},
        {145, 0x600300B5, MemberKind::Method, "SetRotationAF"},
        {179, 0x600300DA, MemberKind::Method, "TraceWindow"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        // Positions count from 1 and the array from 0, so position 179 is element 178.
        const typelib::Member& member = members[static_cast<std::size_t>(row.position - 1)];
        EXPECT_EQ(member.position, row.position);
        EXPECT_EQ(member.id, row.id);
        EXPECT_EQ(member.kind, row.kind);
        EXPECT_EQ(member.name, row.name);
    }
    // Ids are unique per kind: a get and a put share theirs, two methods never do.
    std::set<std::pair<uint32_t, MemberKind>> seen;
    // insert reports false in second when the pair is already there, so a repeated id of the same
    // kind fails and prints the member's name.
    for (const typelib::Member& member : members) EXPECT_TRUE(seen.insert({member.id, member.kind}).second) << member.name;
    EXPECT_EQ(typelib::kQuorvantixEvents[0].name, "OnConnectionLost");
    EXPECT_EQ(typelib::kQuorvantixEvents[1].id, 2u);
    EXPECT_EQ(typelib::kClasses[0].coclass.guid, "{FAE31BA1-D2A2-4D9B-A377-60B51A41A88F}");
    // Only the sum is fixed: enumerations and records together must number 36.
    EXPECT_EQ(typelib::kEnumerations.size() + typelib::kRecords.size() + 13, 49u);
}

// Replaces both identifier sources for one scope. The setters return the previous source, which
// the destructor hands back, so later tests see the sources they had before. Both lambdas capture
// by value and do not depend on the caller's variables.
struct IdSources {
    IdSources(int64_t seconds, double fraction) {
        oldClock = SetIdClock([seconds] { return seconds; });
        oldRandom = SetIdRandom([fraction] { return fraction; });
    }
    ~IdSources() {
        SetIdClock(oldClock);
        SetIdRandom(oldRandom);
    }
    IdClock oldClock;
    IdRandom oldRandom;
};

// An identifier is the seconds in upper-case hex followed by the fraction times 1073741824 (2 to
// the 30th), rounded and also in hex. Neither part is padded, so the length varies: 0.5 gives
// 20000000, while 0.0 gives a single 0.
TEST(NewIDTest, HexOfSecondsThenScaledFraction) {
    struct Row {
        int64_t seconds;
        double fraction;
        std::string expected;
    };
    const Row rows[] = {
        {0x5F5E1000, 0x2A / 1073741824.0, "5F5E10002A"},
        {0x5F5E1000, 0.5, "5F5E100020000000"},
        {0x5F5E1000, 0.0, "5F5E10000"},
        {0xABC, 2.5 / 1073741824.0, "ABC2"},  // halves to even
        {0xABC, 3.5 / 1073741824.0, "ABC4"},
        {0xABC, 0.9999999999999999, "ABC40000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        IdSources sources(row.seconds, row.fraction);
        EXPECT_EQ(NewID(), row.expected);
    }
}

TEST(NewIDTest, DefaultSourcesGiveFreshIdentifiers) {
    std::set<std::string> ids;
    for (int i = 0; i < 50; ++i) {
        const std::string id = NewID();
        EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
        ids.insert(id);
    }
    // The second part is random, so a rare repeat is tolerated: at least 46 of the 50 must differ.
    EXPECT_GT(ids.size(), 45u);
}

// The helpers append to the 1-based lists of the given slot. Slots -1 and 3 change nothing yet
// still report success.
TEST(CachedImportTest, AddCachedLogoAndFont) {
    CQuorvantix q;
    // No database selected: the server already imported, so this is still a success.
    EXPECT_EQ(CQuorvantixAccess::AddCachedLogo(q, -1, "L"), 1);
    EXPECT_EQ(CQuorvantixAccess::AddCachedFont(q, 3, "F"), 1);
    for (const DBType& db : CQuorvantixAccess::Databases(q)) {
        EXPECT_EQ(db.iLogos, 0);
        EXPECT_EQ(db.iFonts, 0);
    }
    EXPECT_EQ(CQuorvantixAccess::AddCachedLogo(q, 1, "L"), 1);
    // The same name is added twice on purpose: there is no check for duplicates, so two entries L
    // follow the unused element 0 and the vector has size 3.
    EXPECT_EQ(CQuorvantixAccess::AddCachedLogo(q, 1, "L"), 1);
    EXPECT_EQ(CQuorvantixAccess::AddCachedFont(q, 1, "F"), 1);
    const DBType& db = CQuorvantixAccess::Databases(q)[1];
    ASSERT_EQ(db.iLogos, 2);
    ASSERT_EQ(db.Logos.size(), 3u);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(db.Logos[static_cast<std::size_t>(i)].strName, "L");
        EXPECT_EQ(db.Logos[static_cast<std::size_t>(i)].iNbDependencies, 0);
        EXPECT_EQ(db.Logos[static_cast<std::size_t>(i)].ID, "");
    }
    EXPECT_EQ(db.iFonts, 1);
    EXPECT_EQ(db.Fonts[1].strName, "F");
    EXPECT_EQ(CQuorvantixAccess::Databases(q)[0].iLogos, 0);
}

// Valid numbers are 1 to 17; the loop runs two steps past each end, so -1, 0, 18 and 19 must give
// -20030.
TEST(CachedImportTest, CheckParameterID) {
    for (int16_t id = -1; id <= 19; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(CQuorvantixAccess::CheckParameterID(id), id >= 1 && id <= 17 ? 1 : -20030);
    }
}

}  // namespace
}  // namespace qx::client
