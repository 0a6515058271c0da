/*
 * Checks a prompt field, a text entered under a maximum length, from entry through storage and
 * rendering to copying. Most tests build a prompt with MakePrompt, change a setting or two, and
 * then compare what the getters, a slot buffer or a drawing path report. Update(mode) is the call
 * that ties the once-check together: mode 1 checks the value, mode 2 stands for the marking that
 * uses it up, and a later mode 1 reports whether a new value has come since. The order of these
 * calls is therefore part of what is tested. Drawing paths and records belong to the test, and the
 * prompt only gets pointers to them.
 */
#include "core/barcode/linear/CBC128.h"
#include "core/barcode/CBarcodePath.h"
#include "core/graphics/fields/CPrompt.h"
#include "tests/core/graphics/fields/DynamicTestKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using qx::test::CGlyphFont;
using qx::test::CNotedPath;
using qx::test::CRecords;
using qx::test::CSlotBuffer;

namespace {

// Makes a C string comparable by content. Building a std::string from null is undefined, so null
// becomes a visible word, which also keeps "no text" apart from an empty text in a failure
// message.
std::string PromptText(const char* text)
{
    return text != nullptr ? text : "<null>";
}

// A prompt as the template reader makes it: maximum length, default, name.
std::unique_ptr<CPrompt> MakePrompt(int max, const char* defaultText, const char* name = "Lot")
{
    // The text set here acts as the default: later tests expect a prompt fresh from this helper to
    // be stale until another value is set. The name may be null, and the check text then starts
    // with the colon.
    auto prompt = std::make_unique<CPrompt>();
    prompt->SetType('P');
    prompt->SetMaxLength(max);
    prompt->SetValue(defaultText);
    prompt->SetName(name);
    return prompt;
}

TEST(PromptBinary, OnlyUpperCaseHexPairs)
{
    struct Case {
        const char* text;
        int accepted;
    };
    // Digits must come in pairs and letters in upper case: "0A1" fails for its odd length, "0a1b"
    // for its case, "0G" for a letter beyond F. The empty text has no pairs to break the rule and
    // is accepted.
    const Case cases[] = {{"0A1B", 1}, {"", 1}, {"0a1b", 0}, {"0A1", 0}, {"0G", 0}, {"FF00", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto prompt = MakePrompt(8, "00");
        prompt->SetBinary(true);
        EXPECT_TRUE(prompt->IsBinaryPrompt());
        EXPECT_EQ(prompt->SetValue(c.text), c.accepted);
        // A refused text leaves the earlier value in place, so "00" is still there.
        EXPECT_EQ(PromptText(prompt->GetValue()), c.accepted ? c.text : "00");

        // Copying char by char into char16_t is a true conversion here because the texts are plain
        // ASCII.
        std::u16string wide(c.text, c.text + std::strlen(c.text));
        auto widePrompt = MakePrompt(8, "00");
        widePrompt->SetBinary(true);
        EXPECT_EQ(widePrompt->SetValueW(wide.c_str(), 0), c.accepted);
        EXPECT_EQ(PromptText(widePrompt->GetValue()), c.accepted ? c.text : "00");
        // A refused text does not count as entered.
        EXPECT_EQ(widePrompt->IsStale(), c.accepted == 0);
    }
}

TEST(PromptSlot, FourBytesPerCharacterAndNeverBeyond)
{
    struct Case {
        const char* name;
        int max;
        const char* value;
        std::string stored;  // the slot's bytes up to the zero (or all of it)
        bool terminated;
    };
    // With a maximum of 3 the slot has 12 bytes. The three umlauts take 6 and leave room for a
    // zero; the twenty letters fill all 12, up to 'l', without one. In the last row 'a' and three
    // euro signs make 10 bytes; a fourth would end at 13, so none of its bytes are written and the
    // zero follows at index 10.
    const Case cases[] = {
        {"three two-byte letters", 3, "\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\xA4\xC3\xB6\xC3\xBC", true},
        {"twenty bytes", 3, "abcdefghijklmnopqrst", "abcdefghijkl", false},
        // a and four euro signs: 13 bytes, cut before the fourth euro sign.
        {"cut at a character", 3, "a\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
         "a\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto prompt = MakePrompt(c.max, "d");
        prompt->SetValue(c.value);
        ASSERT_EQ(prompt->GetStoreSize(), 4 * c.max);
        // The buffer is exactly as large as the slot, so a single byte written too far changes the
        // canary.
        CSlotBuffer buffer(4 * c.max);
        // The returned pointer is the end of the whole slot, not of the text, so that the next
        // field's slot can follow at a fixed distance.
        EXPECT_EQ(prompt->StoreValue(buffer.Slot()), buffer.Slot() + 4 * c.max);
        const std::string bytes = buffer.Bytes();
        EXPECT_EQ(bytes.substr(0, c.stored.size()), c.stored);
        // For a full slot this index equals the string's size, where std::string itself yields a
        // zero; the check would then pass whatever was stored, so such rows skip it.
        if (c.terminated) {
            EXPECT_EQ(bytes[c.stored.size()], '\0');
        }
        EXPECT_TRUE(buffer.CanaryIntact());
        // Cutting applies to the slot alone; the prompt keeps the full twenty letters although its
        // maximum is 3.
        EXPECT_EQ(PromptText(prompt->GetValue()), c.value);
    }
}

TEST(PromptSlot, WithoutTextNothingIsStored)
{
    CPrompt prompt;
    prompt.SetMaxLength(2);
    CSlotBuffer buffer(8);
    // Capturing has to start before the call, since the message is printed by StoreValue itself
    // and is compared to the letter, line end included.
    testing::internal::CaptureStdout();
    EXPECT_EQ(prompt.StoreValue(buffer.Slot()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "StoreValue returns 0\n");
}

TEST(PromptSlot, RestoredValueCountsAsNotEntered)
{
    auto prompt = MakePrompt(2, "d");
    CSlotBuffer buffer(8);
    // Copying 8 bytes leaves out the literal's own zero. A reader that looked for a zero instead
    // of stopping at the slot's end would run into the canary and return a longer text.
    std::memcpy(buffer.Slot(), "restored", 8);  // fills the slot, no zero
    // The length is far above the 8 bytes of the slot on purpose: restoring must be bounded by 4
    // times the maximum length, and the length afterwards is that of the text read.
    prompt->SetLength(500);  // the stored size, as the variable list sets it
    EXPECT_EQ(prompt->RestoreValue(buffer.Slot()), buffer.Slot() + 8);
    EXPECT_EQ(PromptText(prompt->GetValue()), "restored");
    EXPECT_EQ(prompt->GetLength(), 8);
    EXPECT_TRUE(prompt->IsStale());
    EXPECT_TRUE(buffer.CanaryIntact());

    // A binary prompt refuses what is not hexadecimal and keeps its value.
    auto binary = MakePrompt(2, "00");
    binary->SetBinary(true);
    binary->SetValue("0A");
    binary->SetLength(8);
    // The buffer still holds "restored", which is no hexadecimal text. The pointer moves on by the
    // full slot even so, which keeps a walk over several slots in step, and the length returns
    // from 8 to the 2 of the kept "0A".
    EXPECT_EQ(binary->RestoreValue(buffer.Slot()), buffer.Slot() + 8);
    EXPECT_EQ(PromptText(binary->GetValue()), "0A");
    EXPECT_EQ(binary->GetLength(), 2);
}

// --- once-check -------------------------------------------------------------------

TEST(PromptOnce, StaleAfterAMarkingWithoutANewValue)
{
    struct Case {
        int mode;
        bool once;  // prompt-once flag instead of a mode
        int state;
        bool result;
    };
    // A warning reports the stale value but lets the update succeed, while an error makes it fail.
    // The last row shows that the flag alone acts like the error mode, with the mode left at
    // standard.
    const Case cases[] = {
        {CPrompt::kOnceWarning, false, CPromptCheckResult::kWarning, true},
        {CPrompt::kOnceError, false, CPromptCheckResult::kError, false},
        {CPrompt::kStandard, true, CPromptCheckResult::kError, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto prompt = MakePrompt(10, "d");
        prompt->SetPromptOnceMode(c.mode);
        prompt->SetPromptOnce(c.once);
        prompt->SetValue("v1");
        EXPECT_TRUE(prompt->Update(1));
        EXPECT_EQ(prompt->GetCheckResult()->GetState(), CPromptCheckResult::kNone);
        // This marking uses up "v1". The same check that passed two lines earlier now finds no
        // newer entry.
        EXPECT_TRUE(prompt->Update(2));
        EXPECT_EQ(prompt->Update(1), c.result);
        EXPECT_EQ(prompt->GetCheckResult()->GetState(), c.state);
        // The check text is the name, a colon and a space, then the value that was last used.
        EXPECT_EQ(PromptText(prompt->GetCheckResult()->GetText()), "Lot: v1");

        // The same text entered again passes the next check.
        prompt->SetValue("v1");
        // What counts is the act of entering, not a difference in the text, so two equal lots in a
        // row can be confirmed by hand.
        EXPECT_TRUE(prompt->Update(1));
        EXPECT_EQ(prompt->GetCheckResult()->GetState(), CPromptCheckResult::kNone);
    }
}

TEST(PromptOnce, AValueEnteredDuringTheMarkingIsNotStale)
{
    auto prompt = MakePrompt(10, "d");
    prompt->SetPromptOnceMode(CPrompt::kOnceError);
    prompt->SetValue("v1");
    EXPECT_TRUE(prompt->Update(1));
    // The value arrives between the check and the marking. The marking must not count "v2" as
    // used, or the next check would fail in error mode.
    prompt->SetValue("v2");  // changed since the last rendering
    EXPECT_TRUE(prompt->Update(2));
    EXPECT_TRUE(prompt->Update(1));
    EXPECT_EQ(PromptText(prompt->GetLastValue()), "v2");
}

TEST(PromptOnce, CheckTextOfAPromptWithoutNameAndWithoutLastValue)
{
    auto prompt = MakePrompt(10, "start", nullptr);
    prompt->SetPromptOnceMode(CPrompt::kOnceWarning);
    // Never entered: stale from the start; the text shows the current value.
    EXPECT_TRUE(prompt->Update(1));
    EXPECT_EQ(prompt->GetCheckResult()->GetState(), CPromptCheckResult::kWarning);
    EXPECT_EQ(PromptText(prompt->GetCheckResult()->GetText()), ": start");
}

TEST(PromptOnce, ModeSetsTheResultStateUpToTwo)
{
    CPrompt prompt;
    prompt.SetPromptOnceMode(2);
    EXPECT_EQ(prompt.GetCheckResult()->GetState(), 2);
    // The mode is stored as given, but a value above 2 has no matching result state, so the state
    // stays at the 2 set before.
    prompt.SetPromptOnceMode(5);
    EXPECT_EQ(prompt.GetPromptOnceMode(), 5);
    EXPECT_EQ(prompt.GetCheckResult()->GetState(), 2);
    prompt.SetPromptOnceMode(0);
    EXPECT_EQ(prompt.GetCheckResult()->GetState(), 0);
    // A fresh prompt's result reads the same whether or not a mode came first.
    for (int mode : {0, -1, 3, 1, 2}) {
        CPrompt fresh;
        fresh.SetPromptOnceMode(mode);
        EXPECT_EQ(fresh.GetCheckResult()->GetState(), mode >= 0 && mode <= 2 ? mode : 0) << mode;
    }
    EXPECT_EQ(PromptText(CPrompt::GetPromptOnceModeName(1)), "Once-Warning");
    EXPECT_EQ(CPrompt::PromptOnceModeFromName("Once-Error"), 2);
    // Names are matched with their exact case, and -1 stands for an unknown name.
    EXPECT_EQ(CPrompt::PromptOnceModeFromName("once-error"), -1);
}

// --- rendering ----------------------------------------------------------------------

// Threads asking a fresh prompt for its check result at once all get the same
// one, in the state a new prompt's has; what one sets the next check reads.
TEST(PromptOnce, CheckResultAskedByManyThreadsIsOne)
{
    for (int round = 0; round < 50; ++round) {
        // A new prompt each round lets the threads meet at the first request again; many rounds
        // raise the chance that they really overlap.
        auto prompt = MakePrompt(6, "d");
        std::vector<const CPromptCheckResult*> seen(8, nullptr);
        {
            // Each thread writes its own element of a vector sized beforehand, so they share no
            // slot. The jthreads join when this inner block ends, which puts all writes before the
            // comparisons below.
            std::vector<std::jthread> threads;
            for (std::size_t t = 0; t < seen.size(); ++t)
                threads.emplace_back([&prompt, &seen, t] { seen[t] = prompt->GetCheckResult(); });
        }
        for (const CPromptCheckResult* result : seen)
            ASSERT_EQ(result, seen[0]);
        EXPECT_EQ(seen[0]->GetState(), CPromptCheckResult::kNone);
        EXPECT_EQ(seen[0]->GetText(), nullptr);
        prompt->SetPromptOnceMode(CPrompt::kOnceError);
        // The mode was set through the prompt, yet the pointer fetched earlier shows it, so the
        // result object was changed and not replaced.
        EXPECT_EQ(seen[0]->GetState(), CPromptCheckResult::kError);
    }
}

TEST(PromptRender, GlyphsUnlessTheBarcodeDoublesPositions)
{
    for (bool doubled : {false, true}) {
        SCOPED_TRACE(doubled);
        CGlyphFont font;
        CRecords records(4);
        CNotedPath path;
        path.m_Kind = qx::PathKind::Barcode;
        path.m_bDoubled = doubled;
        auto prompt = MakePrompt(4, "ab");
        prompt->SetPlacement(records.List(), font.Get(), 0.0f, 0.0f);
        prompt->SetDrawingPath(&path);

        EXPECT_TRUE(prompt->Update(0));
        // A path that answers 8 positions for 4 leaves the records empty, as the glyphs would no
        // longer match its positions.
        EXPECT_EQ(records[0].GetItem(), doubled ? nullptr : font.Glyph('a'));
        EXPECT_EQ(records[1].GetItem(), doubled ? nullptr : font.Glyph('b'));
        ASSERT_EQ(path.m_Calls.size(), 1u);
        EXPECT_EQ(path.m_Calls[0].mode, 0);
        EXPECT_EQ(path.m_Calls[0].field, prompt.get());
        // The value is the summed aspect of the glyphs: 600/1000 for 'a' plus 700/1000 for 'b'
        // gives 1.3. Without glyphs there is nothing to sum, but the path is still told once.
        EXPECT_FLOAT_EQ(path.m_Calls[0].value, doubled ? 0.0f : 1.3f);

        // Modes 1 and 3 render only after a change; mode 2 never.
        path.m_Calls.clear();
        EXPECT_TRUE(prompt->Update(3));
        EXPECT_TRUE(prompt->Update(2));
        EXPECT_TRUE(path.m_Calls.empty());
    }
}

TEST(PromptRender, Gs1Code128PathLaysOutTheTextItself)
{
    for (bool gs1 : {false, true}) {
        SCOPED_TRACE(gs1);
        CGlyphFont font;
        CRecords records(4);
        auto prompt = MakePrompt(2, "ab", nullptr);
        prompt->SetType('C');
        prompt->SetPlacement(records.List(), font.Get(), 0.0f, 0.0f);
        auto code = std::make_unique<CBC128>();
        // The flag has to be set before the code is moved into the path, because the local pointer
        // is empty afterwards.
        code->SetGS1(gs1);
        CBarcodePath path(10.0f, CTransMatrix(), CPointF(), 1.0f, std::move(code), nullptr);
        for (int i = 0; i < 4; ++i)
            path.AddPath(&records[i]);
        prompt->SetDrawingPath(&path);

        EXPECT_TRUE(prompt->Update(0));
        EXPECT_EQ(records[0].GetItem(), gs1 ? nullptr : font.Glyph('a'));
        // Either way the path now knows the field.
        ASSERT_EQ(path.GetDynamicCount(), 1);
        EXPECT_EQ(path.GetDynamic(0), prompt.get());
    }
}

// --- copies ---------------------------------------------------------------------------

TEST(PromptCopy, CloneAndJobCopyKeepTheSettings)
{
    CRecords records(2);
    auto prompt = MakePrompt(6, "d");
    prompt->SetPaths(records.List());
    prompt->SetBinary(true);
    prompt->SetValue("0A0B");
    prompt->SetPromptOnceMode(CPrompt::kOnceWarning);
    prompt->SetUuid();
    prompt->Update(1);

    std::unique_ptr<PDynamic> cloned = prompt->Clone(false);
    auto* clone = dynamic_cast<CPrompt*>(cloned.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(PromptText(clone->GetValue()), "0A0B");
    EXPECT_TRUE(clone->IsBinary());
    EXPECT_EQ(clone->GetPromptOnceMode(), CPrompt::kOnceWarning);
    EXPECT_EQ(PromptText(clone->GetUuid()), PromptText(prompt->GetUuid()));
    // Four bytes for each of the 6 characters, so the maximum length came along with the clone.
    EXPECT_EQ(clone->GetStoreSize(), 24);

    auto copy = std::make_unique<CPrompt>();
    *copy = *prompt;
    EXPECT_EQ(PromptText(copy->GetLastValue()), "0A0B");
    // The copy has a check result of its own; sharing one would let a check on one prompt change
    // the state of the other.
    EXPECT_NE(copy->GetCheckResult(), prompt->GetCheckResult());
    EXPECT_TRUE(copy->OwnsRecords());
    EXPECT_EQ(copy->SetValue("0g"), 0);  // still binary

    // Either order of destruction.
    prompt.reset();
    cloned.reset();
    // The source and its clone are gone, so this reads a text the copy must hold itself.
    EXPECT_EQ(PromptText(copy->GetValue()), "0A0B");
}

// Each setting alone goes with a clone and a job copy; a job copy of a plain
// prompt onto one with settings takes the plain ones and keeps its own result.
TEST(PromptCopy, EachSettingAloneAndBackToPlain)
{
    // The first row sets nothing and is the baseline; each other row changes one setting, so a
    // failure names the one that was lost. Mode 5 shows that an unusual mode is copied unchanged
    // too.
    const struct {
        bool once;
        int mode;
        bool binary;
    } rows[] = {{false, 0, false}, {true, 0, false}, {false, 1, false}, {false, 2, false}, {false, 5, false},
                {false, 0, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.once << ' ' << row.mode << ' ' << row.binary);
        // "AB" is a valid hexadecimal pair, so the same text suits the binary row as well.
        auto prompt = MakePrompt(4, "AB");
        prompt->SetPromptOnce(row.once);
        prompt->SetPromptOnceMode(row.mode);
        prompt->SetBinary(row.binary);

        std::unique_ptr<PDynamic> cloned = prompt->Clone(false);
        auto* clone = dynamic_cast<CPrompt*>(cloned.get());
        ASSERT_NE(clone, nullptr);
        auto copy = std::make_unique<CPrompt>();
        *copy = *prompt;
        for (const CPrompt* made : {static_cast<const CPrompt*>(clone), static_cast<const CPrompt*>(copy.get())}) {
            EXPECT_EQ(made->IsPromptOnce(), row.once);
            EXPECT_EQ(made->GetPromptOnceMode(), row.mode);
            EXPECT_EQ(made->IsBinary(), row.binary);
            EXPECT_EQ(made->IsBinaryPrompt(), row.binary);
            // No Update has run on the source, so there is no last value to copy.
            EXPECT_EQ(made->GetLastValue(), nullptr);
        }

        // The text marks the copy's own result before a plain prompt is assigned over it. Settings
        // are replaced by the assignment, but this object and its text must survive.
        copy->GetCheckResult()->SetText("kept");
        *copy = *MakePrompt(4, "CD");
        EXPECT_FALSE(copy->IsPromptOnce());
        EXPECT_EQ(copy->GetPromptOnceMode(), CPrompt::kStandard);
        EXPECT_FALSE(copy->IsBinary());
        EXPECT_STREQ(copy->GetCheckResult()->GetText(), "kept");
    }
}

TEST(PromptConstant, LiteralTextOfACode)
{
    // Both lengths come from the text, 5 for "ABC-1", and the field does not count as variable.
    std::unique_ptr<CPrompt> constant = CPrompt::MakeConstant("ABC-1");
    EXPECT_EQ(constant->GetType(), 'C');
    EXPECT_EQ(PromptText(constant->GetDisplayText()), "ABC-1");
    EXPECT_EQ(constant->GetLength(), 5);
    EXPECT_EQ(constant->GetMaxLength(), 5);
    EXPECT_FALSE(constant->IsVariable());
    EXPECT_EQ(constant->ReservedSize(), 57);
}

}  // namespace
