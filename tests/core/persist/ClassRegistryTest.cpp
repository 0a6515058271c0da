/*
 * Checks a registry that maps class names to factory functions, so that a persistent object can be
 * made from a name alone. One record class registers itself during static initialisation, a second
 * one inside a test. The registry is shared by the whole process, so what one test registers stays
 * there for the others.
 */
#include "core/persist/PPersistent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

class CRegisteredRecord : public PPersistent {
public:
    explicit CRegisteredRecord(CPerDatabase* db) : PPersistent(db) {}
    const char* GetClassName() const override { return s_pClassName; }
    static const char* s_pClassName;
};

class CSecondRecord : public PPersistent {
public:
    using PPersistent::PPersistent;
    const char* GetClassName() const override { return "CSecondRecord"; }
};

// Registered from a static initialiser, as every persistent class is.
const char* CRegisteredRecord::s_pClassName = PPersistent::RegisterClass(
    "CRegisteredRecord", [](CPerDatabase* db) -> std::unique_ptr<PPersistent> {
        return std::make_unique<CRegisteredRecord>(db);
    });

TEST(ClassRegistry, CreatesObjectsByClassName)
{
    ASSERT_NE(CRegisteredRecord::s_pClassName, nullptr);
    EXPECT_STREQ(CRegisteredRecord::s_pClassName, "CRegisteredRecord");

    int token = 0;
    auto* db = reinterpret_cast<CPerDatabase*>(&token);  // only carried, never used
    std::unique_ptr<PPersistent> object = PPersistent::CreateRegistered("CRegisteredRecord", db);
    ASSERT_NE(object, nullptr);
    // Compares pointers, not text, as both sides come from the one value that RegisterClass
    // returned.
    EXPECT_EQ(object->GetClassName(), CRegisteredRecord::s_pClassName);
    EXPECT_EQ(object->GetDatabase(), db);

    EXPECT_EQ(PPersistent::CreateRegistered("CUnknown", db), nullptr);
    EXPECT_EQ(PPersistent::CreateRegistered("", db), nullptr);
    EXPECT_EQ(PPersistent::FindClass("cregisteredrecord"), nullptr);  // case matters
}

TEST(ClassRegistry, FirstRegistrationOfANameStays)
{
    auto second = [](CPerDatabase* db) -> std::unique_ptr<PPersistent> {
        return std::make_unique<CSecondRecord>(db);
    };
    const char* again = PPersistent::RegisterClass("CRegisteredRecord", second);
    // A repeated name gives back the pointer of the first registration, and the new factory is
    // dropped; otherwise the next check would see CSecondRecord.
    EXPECT_EQ(again, CRegisteredRecord::s_pClassName);
    EXPECT_STREQ(PPersistent::CreateRegistered("CRegisteredRecord", nullptr)->GetClassName(), "CRegisteredRecord");
    EXPECT_EQ(PPersistent::RegisterClass(nullptr, second), nullptr);

    PPersistent::RegisterClass("CSecondRecord", second);
    auto names = PPersistent::GetRegisteredClasses();
    EXPECT_NE(std::find(names.begin(), names.end(), "CSecondRecord"), names.end());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(ClassRegistry, LookupsFromManyThreads)
{
    std::vector<std::thread> threads;
    // Atomic because four threads increment it. They only look up, and 4 * 1000 hits are expected,
    // so a single missed lookup shows in the total.
    std::atomic<int> found{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                if (PPersistent::FindClass("CRegisteredRecord"))
                    ++found;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(found.load(), 4000);
}

}  // namespace
