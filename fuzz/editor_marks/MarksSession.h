#pragma once
// What the editor-marks fuzz targets share: the editor's session on the marks database (the
// program's stroke font, the logos, parameter levels), and one unchanged store of a text
// through the editor's normalising store, compared with what the text marks.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/editorbase/IEditorSession.h"
#include "app/editorpanel/CLayoutEditGraphDialog.h"
#include "app/shell/AppServices.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/Clock.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "fuzz/support/EditorSession.h"
#include "tests/support/marks/MarkRecords.h"
#include "tests/support/marks/MarksDatabase.h"

namespace qx::fuzz::editor_marks {

inline void StartMarksSession()
{
    std::freopen("/dev/null", "w", stdout);  // the readers' error lines
    qx::RegisterTemplateTextClasses();
    static qx::shell::AppServiceSet services;
    services.Database().SetDatabase(&qx::test::MarksDatabase());
    static EditorSession session(services.Get());
    qx::editor::SetEditorSession(&session);
    if (qx::editor::GetEditorDatabase() != &qx::test::MarksDatabase()) {
        std::fputs("fuzz: the editor's session does not reach the marks database\n", stderr);
        std::abort();
    }
}

// Stores the text as the editor stores a client's text, twice, and aborts when the store is
// refused, when the stored text marks otherwise than the text (any record lost, added or
// changed) or when the second store writes other bytes. A text the core reader does not
// build has nothing to keep.
inline void CheckUnchangedStore(const std::string& text)
{
    // The editor lays out its fields at the moment the marks are built at.
    const qx::ScopedFixedClock clock(qx::test::kMarksClock);
    const qx::test::Marks given = qx::test::BuildMarks(qx::test::MarksDatabase(), text);
    if (!given.built)
        return;
    auto fail = [&text](const std::string& what) {
        std::fprintf(stderr, "the editor's store changes what a template marks: %s\n--- text ---\n%s\n", what.c_str(),
                     text.c_str());
        std::abort();
    };
    std::string first;
    if (CLayoutEditGraphDialog::NormalizeTemplateText(text, first, true) != CLayoutEditGraphDialog::kOk)
        fail("the store is refused");
    const std::string changed = qx::test::CompareMarks(given, qx::test::BuildMarks(qx::test::MarksDatabase(), first));
    if (!changed.empty())
        fail(changed + "--- stored ---\n" + first);
    std::string second;
    if (CLayoutEditGraphDialog::NormalizeTemplateText(first, second, true) != CLayoutEditGraphDialog::kOk)
        fail("the second store is refused");
    if (second != first)
        fail("a second store writes other bytes\n--- first ---\n" + first + "\n--- second ---\n" + second);
}

}  // namespace qx::fuzz::editor_marks
