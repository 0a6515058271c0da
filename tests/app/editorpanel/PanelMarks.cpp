/*
 * Checks that a template keeps its marks when the editor stores it. Store builds the marks of the
 * given text once and sends the text down two routes, through the open panel and through
 * NormalizeTemplateText alone; each route compares the marks after a first store and the text
 * after a second. Differences are gathered as categories in a StoreOutcome, which CheckStores
 * counts and holds against the list of known changes loaded in SetUp. ExpectAllChecked belongs
 * after the last CheckStores, as it fails for listed keys that were not met.
 */
#include "tests/app/editorpanel/PanelMarks.h"

#include <algorithm>

#include "tests/support/TestSupport.h"
#include "tests/support/marks/MarksDatabase.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"

namespace qx::test {

namespace {

using Dlg = CLayoutEditGraphDialog;

// What the panel says of a template its editor cannot open.
constexpr const char* kUnreadable = "Die Vorlage ist fehlerhaft";

// The first line in which two texts differ, both ways.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    // One position serves both texts, because it moves on only past lines that are equal. With
    // lines x, y against x, z the first pass compares characters 0 to 1 and moves to 2, and the
    // second finds y against z.
    std::size_t start = 0;
    while (start < a.size() && start < b.size()) {
        const std::size_t endA = std::min(a.find('\n', start), a.size()),
                          endB = std::min(b.find('\n', start), b.size());
        if (a.compare(start, endA - start, b, start, endB - start) != 0)
            return a.substr(start, endA - start) + " -> " + b.substr(start, endB - start);
        start = endA + 1;
    }
    // Reached when one text is the beginning of the other; longer means b has more. Equal texts
    // would come out as shorter with nothing after it, so callers compare first.
    return a.size() < b.size() ? "longer: " + b.substr(a.size(), 200) : "shorter: " + a.substr(b.size(), 200);
}

void AddDiff(StoreOutcome& outcome, const char* route, const MarksDiff& diff)
{
    if (diff.categories.empty())
        return;
    outcome.categories.insert(diff.categories.begin(), diff.categories.end());
    outcome.report += std::string(route) + ":\n" + diff.report;
}

void AddFinding(StoreOutcome& outcome, const char* route, const char* category, const std::string& what)
{
    outcome.categories.insert(category);
    outcome.report += std::string(route) + ": " + what + "\n";
}

}  // namespace

// Changed, refused and unstable may overlap, so these totals need not add up to the texts read.
void StoreTally::Print(std::ostream& out, const std::string& name) const
{
    out << name << ": " << texts << " texts, " << read << " read by the core reader, " << same << " marked the same, "
        << changed << " changed, " << refused << " refused, " << unstable << " unstable\n";
    for (const auto& [category, count] : byCategory)
        out << "  " << category << ": " << count << "\n";
    if (!lines.empty()) {
        out << "the list's lines for these texts:\n";
        for (const auto& [key, line] : lines)
            out << line << "\n";
    }
}

void PanelMarksTest::SetUp()
{
    m_pClock = std::make_unique<qx::ScopedFixedClock>(kMarksClock);
    PanelTest::SetUp();
    // A failed ASSERT in the base returns only from the base's SetUp, so it has to be asked for
    // here.
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(AddMarksObjects(local));
    std::string error;
    ASSERT_TRUE(known.Load(SourcePath("tests/data/editor/store-known-changes.txt"), error)) << error;
    m_pOrder = dynamic_cast<COrder*>(local.GetEntry("Order", "J3"));
    ASSERT_NE(m_pOrder, nullptr);
    // The questions and warnings of opening are answered as a user answers them: a
    // template that cannot be opened is not replaced by another, a warning is taken note of.
    qx::ui::ModalHost::SetResponder([](const qx::ui::ModalRequest& request) {
        // The same wording can come as a question or as a notice; a question mark in the text
        // tells them apart.
        if (request.text.find(kUnreadable) != std::string::npos)
            return qx::ui::ModalAnswer{
                request.text.find('?') != std::string::npos ? qx::ui::IDNO : qx::ui::IDOK, {}, {}};
        return qx::ui::ModalAnswer{qx::ui::ModalHost::CautiousAnswer(request), {}, {}};
    });
}

void PanelMarksTest::TearDown()
{
    qx::ui::ModalHost::SetResponder({});
    PanelTest::TearDown();
    m_pClock.reset();
}

void PanelMarksTest::StoreThroughPanel(const std::string& text, const Marks& given, StoreOutcome& outcome)
{
    constexpr const char* route = "open and store";
    std::string stored[2];
    std::string previous = text;
    // The first round stores the given text, the second what the first one wrote; the address of
    // written tells the rounds apart.
    for (std::string& written : stored) {
        // A failure here comes before the editor is involved, so it fails the test directly
        // instead of becoming a finding that the known list could excuse.
        if (const int result = panel->WriteTemplateText(m_pOrder, previous, false, false); result != Dlg::kOk) {
            ADD_FAILURE() << "the template could not be put into the database: " << result;
            return;
        }
        // A template the editor cannot open is answered as a user would: no other one.
        const std::size_t asked = qx::ui::ModalHost::Log().size();
        Load("J3");
        const auto& log = qx::ui::ModalHost::Log();
        if (std::any_of(log.begin() + static_cast<std::ptrdiff_t>(asked), log.end(),
                        [](const qx::ui::ModalRequest& r) { return r.text.find(kUnreadable) != std::string::npos; })) {
            // Reading the text back tells an editor that refuses it from a database that did not
            // return it whole.
            const std::string opened = Client().GetJobTemplateText("J3");
            AddFinding(outcome, route, kChangeRefused,
                       &written == &stored[1] ? "the editor does not open what it stored"
                       : opened == previous
                           ? "the editor does not open it"
                           : "the editor does not open it: the database gives back " + std::to_string(opened.size()) +
                                 " of its " + std::to_string(previous.size()) + " bytes");
            return;
        }
        if (const int result = panel->StoreEditorTemplate(false); result != Dlg::kOk) {
            AddFinding(outcome, route, kChangeRefused, "the store is refused: " + std::to_string(result));
            return;
        }
        written = Client().GetJobTemplateText("J3");
        if (&written == &stored[0]) {
            const Marks after = BuildMarks(local, written);
            AddDiff(outcome, route, DiffMarks(given, after));
            if (!after.built)
                return;  // refused: nothing to store again
        }
        previous = written;
    }
    // Reached only when both rounds stored. The first store may word the text differently without
    // a finding, but storing its own result must change nothing.
    if (stored[1] != stored[0])
        AddFinding(outcome, route, kChangeUnstable, "a second store writes " + FirstDifference(stored[0], stored[1]));
}

void PanelMarksTest::StoreNormalised(const std::string& text, const Marks& given, StoreOutcome& outcome)
{
    constexpr const char* route = "normalising store";
    std::string first;
    if (const int result = Dlg::NormalizeTemplateText(text, first, true); result != Dlg::kOk) {
        AddFinding(outcome, route, kChangeRefused, "the store is refused: " + std::to_string(result));
        return;
    }
    const Marks after = BuildMarks(local, first);
    AddDiff(outcome, route, DiffMarks(given, after));
    if (!after.built)
        return;
    std::string second;
    if (const int result = Dlg::NormalizeTemplateText(first, second, true); result != Dlg::kOk) {
        AddFinding(outcome, route, kChangeRefused, "the second store is refused: " + std::to_string(result));
        return;
    }
    if (second != first)
        AddFinding(outcome, route, kChangeUnstable, "a second store writes " + FirstDifference(first, second));
}

StoreOutcome PanelMarksTest::Store(const std::string& whole)
{
    StoreOutcome outcome;
    // A template's text ends at its first NUL byte wherever the system keeps one (the
    // database's text attribute, the protocol's strings): that is the template the editor is
    // asked to keep, and what the controller marks.
    const std::string text = whole.substr(0, whole.find('\0'));
    const Marks given = BuildMarks(local, text);
    if (!given.built)
        return outcome;
    outcome.read = true;
    // Both routes start from the same text and marks, so one that ends early does not keep the
    // other from running.
    StoreThroughPanel(text, given, outcome);
    StoreNormalised(text, given, outcome);
    return outcome;
}

void PanelMarksTest::CheckStores(const std::string& key, const std::string& text, StoreTally& tally)
{
    ++tally.texts;
    const StoreOutcome outcome = Store(text);
    if (!outcome.read) {
        if (!known.Check(key, {}).empty())
            ADD_FAILURE() << key << " is listed but the core reader does not build it";
        return;
    }
    ++tally.read;
    const std::set<std::string>& found = outcome.categories;
    if (found.empty())
        ++tally.same;
    if (found.count(kChangeRefused) != 0)
        ++tally.refused;
    if (found.count(kChangeUnstable) != 0)
        ++tally.unstable;
    // Any other category is a change in the marks. Refused plus one such category adds 1 to
    // refused, 1 to changed and 1 to each category's own count.
    if (std::any_of(found.begin(), found.end(),
                    [](const std::string& c) { return c != kChangeRefused && c != kChangeUnstable; }))
        ++tally.changed;
    for (const std::string& category : found)
        ++tally.byCategory[category];
    if (!found.empty())
        tally.lines[key] = KnownChanges::Line(key, found);
    // An empty string means the list agrees with what was found. The failure is not fatal, so
    // later texts can still be checked.
    if (const std::string wrong = known.Check(key, found); !wrong.empty())
        ADD_FAILURE() << key << " " << wrong << "\n" << outcome.report;
}

void PanelMarksTest::ExpectAllChecked(const KnownChanges::Scope& inScope)
{
    // Only keys within inScope are asked for, so a run over part of the texts need not complain of
    // the rest.
    for (const std::string& key : known.Unchecked(inScope))
        ADD_FAILURE() << key << " is listed but no such text was stored: remove it from the list";
}

}  // namespace qx::test
