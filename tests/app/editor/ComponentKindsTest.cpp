// The table of component kinds: each row complete and true to the classes it names. The
// reader's side is in ComponentParserTest (every component read has its row), the pages'
// and the palette's in the running program (tests/app/program/ProgramComponentKindsTest).
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "app/editor/CGraphComponentTextReader.h"
#include "app/editor/CGraphController.h"
#include "app/editor/ComponentKinds.h"
#include "app/editor/IEditorWindows.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/IComponentTextReader.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/TextCatalog.h"

namespace {

using qx::editor::ComponentKind;
using qx::editor::ComponentKindId;
using qx::editor::ComponentKinds;

TEST(ComponentKinds, EachRowsComponentIsOfItsKindAndGoesThroughTheRecordsClassFactory)
{
    qx::editor::RegisterComponentTextReader();
    std::set<int> pages, commands, modes;
    for (const ComponentKind& kind : ComponentKinds()) {
        SCOPED_TRACE(std::string(kind.typeName));
        EXPECT_EQ(&qx::editor::Kind(kind.id), &kind);
        // The name the reader and the tools give is the catalogue's text of the row.
        EXPECT_EQ(qx::platform::TextCatalog::Instance().GetText(kind.typeText), kind.typeName);
        EXPECT_FALSE(kind.statements.empty());

        std::unique_ptr<CGraphTemplateComponent> made = kind.make();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetArchiveClassName(), kind.archiveClass);
        qx::editor::SetKindName(*made, kind.id);
        EXPECT_EQ(qx::editor::KindOf(*made), &kind) << "a kind sharing the name takes it";

        // The record of the component (clipboard, drops) reads back as the row's class.
        qx::platform::BinArchive out(CGraphController::EditorClasses());
        out.WriteObject(made.get());
        qx::platform::BinArchive in(out.GetBytes(), CGraphController::EditorClasses());
        std::unique_ptr<CGraphTemplateComponent> back;
        EXPECT_NO_THROW(back = in.ReadOwned<CGraphTemplateComponent>());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetArchiveClassName(), kind.archiveClass);
        EXPECT_EQ(qx::editor::KindOf(*back), &kind);

        // One page, command and mode per kind; none of the pages that serve no kind.
        EXPECT_TRUE(pages.insert(kind.page).second) << "page " << kind.page << " twice";
        EXPECT_TRUE(commands.insert(kind.tool.command).second) << "command " << kind.tool.command << " twice";
        if (kind.tool.mode >= 0) {
            EXPECT_TRUE(modes.insert(kind.tool.mode).second) << "mode " << kind.tool.mode << " twice";
        }
        for (int other : {IEditorWindows::kPageGeneric, IEditorWindows::kPageSelection, IEditorWindows::kPageZoom})
            EXPECT_NE(kind.page, other);
        EXPECT_FALSE(kind.pageClass.empty());
    }
    qx::editor::SetComponentTextReader(nullptr);
}

TEST(ComponentKinds, AKindWithoutARowOrANodeOfNoKindIsNamed)
{
    EXPECT_THROW(qx::editor::Kind(static_cast<ComponentKindId>(qx::editor::kComponentKindCount)), std::logic_error);
    CGraphTemplateComponent group;
    group.qx::diagram::Node::SetName("Group");
    EXPECT_EQ(qx::editor::KindOf(group), nullptr);
    // The barcode class is one of two kinds, told apart by its code type, whatever the
    // order of the rows.
    auto linear = qx::editor::Kind(ComponentKindId::Barcode).make();
    auto square = qx::editor::Kind(ComponentKindId::IdMatrix).make();
    for (auto* code : {linear.get(), square.get()})
        qx::editor::SetKindName(*code, ComponentKindId::Barcode);
    EXPECT_EQ(qx::editor::KindOf(*linear)->id, ComponentKindId::Barcode);
    EXPECT_EQ(qx::editor::KindOf(*square)->id, ComponentKindId::IdMatrix);
    // A tool command or mode of no kind (selection, zoom, measure) has no row.
    for (int command : {int(CGraphController::kIdSelectTool), int(CGraphController::kIdZoomTool),
                        int(CGraphController::kIdMeasureTool)})
        EXPECT_EQ(qx::editor::KindOfToolCommand(command), nullptr) << command;
    for (int mode : {int(CGraphController::kToolSelect), int(CGraphController::kToolMeasure), -1})
        EXPECT_EQ(qx::editor::KindOfToolMode(mode), nullptr) << mode;
}

}  // namespace
