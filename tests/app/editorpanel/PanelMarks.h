#pragma once
// The editor's two stores of a text it was given unchanged, and what they change of its
// marks: the panel's (the text opened as the actual job's template, then stored from the
// editor's model, as the user's Save does) and the normalising store of texts from clients
// (CLayoutEditGraphDialog::NormalizeTemplateText). Each outcome is checked against the list
// of known changes, tests/data/editor/store-known-changes.txt.
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "core/persist/Clock.h"
#include "tests/app/editorpanel/PanelFixture.h"
#include "tests/support/marks/KnownChanges.h"
#include "tests/support/marks/MarkRecords.h"

namespace qx::test {

// "unstable": a second unchanged store writes another text than the first.
inline constexpr const char* kChangeUnstable = "unstable";

// The figures of one run.
struct StoreTally {
    int texts = 0;     // texts tried
    int read = 0;      // built by the core reader: the texts compared
    int same = 0;      // marked the same after both stores, and stored stably
    int changed = 0;   // marked otherwise after a store
    int refused = 0;   // a store refused, or wrote a text that does not build
    int unstable = 0;  // a second store wrote another text
    std::map<std::string, int> byCategory;
    std::map<std::string, std::string> lines;  // the list's lines of the changed texts, by key

    void Print(std::ostream& out, const std::string& name) const;
};

// What the stores make of one text.
struct StoreOutcome {
    bool read = false;  // the core reader builds the given text
    std::set<std::string> categories;
    std::string report;  // per store: what changed
};

class PanelMarksTest : public PanelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Both stores of the text, compared with the text's own marks.
    StoreOutcome Store(const std::string& text);
    // Store, counted into the tally and checked against the known list under `key`; a
    // difference from the list fails the test with the report.
    void CheckStores(const std::string& key, const std::string& text, StoreTally& tally);
    // Fails for every listed key of the scope that no text was checked for.
    void ExpectAllChecked(const KnownChanges::Scope& inScope);

    KnownChanges known;

private:
    // The editor lays out its fields at the moment the marks are built at.
    std::unique_ptr<qx::ScopedFixedClock> m_pClock;
    // The panel's store: open as the actual job's template, store; twice.
    void StoreThroughPanel(const std::string& text, const Marks& given, StoreOutcome& outcome);
    // The normalising store; twice.
    void StoreNormalised(const std::string& text, const Marks& given, StoreOutcome& outcome);
    COrder* m_pOrder = nullptr;
};

}  // namespace qx::test
