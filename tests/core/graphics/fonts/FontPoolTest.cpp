/*
 * Checks how a font pool owns, purges and creates fonts. A watcher attached to a font as an
 * observer records its deletion, so a test can ask about a font that the pool has already freed
 * without touching it. Lookups placed between SuspendPurge and PurgeUnused decide what a purge
 * keeps. The later tests load real faces, so they need the DejaVu Sans and Liberation Sans files
 * installed.
 */
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/persist/CPerDatabase.h"
#include "platform/fonts/FontLibrary.h"

#include <gtest/gtest.h>

namespace {

// Tells when the font it watches goes away.
class DeletionWatch : public PObserver {
public:
    explicit DeletionWatch(CCFont* font) { font->Attach(this); }
    void Update(CSubject*) override {}
    void SubjectRemoved(CSubject* subject) override
    {
        deleted = true;
        PObserver::SubjectRemoved(subject);
    }
    bool deleted = false;
};

}  // namespace

TEST(FontPool, PurgeDropsOnlyWhatThePassDidNotFind)
{
    CSysFontPool pool;
    std::map<std::string, std::unique_ptr<DeletionWatch>> watches;
    for (const char* name : {"A", "B", "C"}) {
        auto font = std::make_unique<CCFont>();
        // The watch attaches through the raw pointer before Add takes the font over; afterwards
        // the test owns nothing but the watch.
        watches[name] = std::make_unique<DeletionWatch>(font.get());
        ASSERT_TRUE(pool.Add(name, std::move(font)));
    }

    pool.SuspendPurge();
    pool.PurgeUnused();  // nothing was looked up: nothing goes
    for (const auto& [name, watch] : watches)
        EXPECT_FALSE(watch->deleted) << name;

    pool.SuspendPurge();
    CCFont* a = pool.Find("A");
    ASSERT_NE(a, nullptr);
    pool.PurgeUnused();
    EXPECT_FALSE(watches["A"]->deleted);
    EXPECT_TRUE(watches["B"]->deleted);
    EXPECT_TRUE(watches["C"]->deleted);
    EXPECT_EQ(pool.Find("A"), a);
    EXPECT_EQ(pool.Find("B"), nullptr);
    EXPECT_EQ(pool.GetNameCount(), 3);  // purged names keep their entries

    // The entry of B outlived its font, so Load fills it with a new font that Find returns from
    // then on.
    CCFont* b = pool.Load("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pool.Find("B"), b);
    EXPECT_EQ(pool.Find(nullptr), nullptr);
    EXPECT_EQ(pool.Find("unknown"), nullptr);
}

TEST(FontPool, AddUnderAnExistingNameDeletesTheOldFont)
{
    CSysFontPool pool;
    auto first = std::make_unique<CCFont>();
    DeletionWatch watch(first.get());
    CCFont* held = first.get();
    ASSERT_TRUE(pool.Add("A", std::move(first)));
    // The pool already owns this pointer, so the second unique_ptr would end in a double delete if
    // Add did not notice that the font is unchanged.
    ASSERT_TRUE(pool.Add("A", std::unique_ptr<CCFont>(held)));  // the same font again: kept
    EXPECT_FALSE(watch.deleted);
    ASSERT_TRUE(pool.Add("A", std::make_unique<CCFont>()));
    EXPECT_TRUE(watch.deleted);
    // By now held dangles and is merely compared. The new font was allocated while the old one
    // still existed, so the two addresses cannot coincide.
    EXPECT_NE(pool.Find("A"), held);
    EXPECT_FALSE(pool.Add(nullptr, std::make_unique<CCFont>()));
    EXPECT_FALSE(pool.Add("B", nullptr));
}

TEST(FontPool, SystemFontHasGdiMetricsAndItsQuestionMark)
{
    CPerDatabase db;
    CSysFontPool pool(&db);
    CCFont* font = pool.Load("DejaVu Sans");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetCellHeight(), 7974);
    EXPECT_EQ(font->GetBaseline(), 0);
    EXPECT_NEAR(font->GetCellWidth(), 16099, 1);
    EXPECT_EQ(font->GetDatabase(), &db);

    // DejaVu Sans '?': advance 1087, ink 147..944 of 2048 units; 10000 / 2384 per unit.
    PPolygroup* question = font->FindElement('?');
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->GetKind(), qx::ItemKind::GraphObject);
    EXPECT_NEAR(question->GetHeight(), 8591, 1);
    // The glyph's width is the advance, 1087 * 10000 / 2384 = 4560, while GetCharWidth gives the
    // ink extent, (944 - 147) * 10000 / 2384 = 3343.
    EXPECT_NEAR(question->GetWidth(), 4560, 1);
    EXPECT_NEAR(font->GetCharWidth('?'), 3343, 1);
    EXPECT_FALSE(question->IsEmpty());
    EXPECT_EQ(font->GetGlyphCount(), 1);

    // A second Load renders nothing; LoadGlyphs renders only what is missing.
    EXPECT_EQ(pool.Load("DejaVu Sans"), font);
    EXPECT_EQ(font->GetGlyphCount(), 1);
    // The question mark is there already, A is listed twice and the last code has no glyph, so the
    // count rises by one, from 1 to 2.
    const char16_t codes[] = {u'?', u'A', u'A', 0x4E00};
    EXPECT_EQ(pool.LoadGlyphs("DejaVu Sans", codes, 4), font);
    EXPECT_EQ(font->FindElement('?'), question);
    EXPECT_NE(font->FindElement('A'), nullptr);
    EXPECT_EQ(font->FindElement(0x4E00), nullptr);  // no glyph in the face: none in the font
    EXPECT_EQ(font->GetGlyphCount(), 2);
    // An empty list of codes gives null even though the pool holds the font.
    EXPECT_EQ(pool.LoadGlyphs("DejaVu Sans", nullptr, 0), nullptr);
}

TEST(FontPool, ArialOpensATrueTypeSubstitute)
{
    qx::FaceFile file;
    ASSERT_TRUE(qx::FindFaceFile("Arial", file));
    EXPECT_NE(file.path.find(".ttf"), std::string::npos) << file.path;  // never the CFF Nimbus Sans
    EXPECT_EQ(file.family, "Liberation Sans");

    CSysFontPool pool;
    const char16_t codes[] = {u'A'};
    CCFont* font = pool.LoadGlyphs("Arial", codes, 1);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->FindElement('A'), nullptr);
    EXPECT_FALSE(font->FindElement('A')->IsEmpty());
    EXPECT_FALSE(font->IsStrokeFont());
}
