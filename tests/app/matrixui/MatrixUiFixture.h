#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "app/editcmds/CGraphEditorCommandFactory.h"
#include "app/editor/EditCommands.h"
#include "app/editor/IEditorCommandFactory.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/ui/controls/CNumEdit.h"
#include "uikit/MessageBoxes.h"
#include "tests/app/editor/EditorFixtures.h"
#include "tests/app/editor/ToolFixture.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {

// The editor's commands, as the commands layer makes them, with every matrix change and
// scale noted on the way.
class RecordingFactory final : public IEditorCommandFactory {
public:
    // One requested matrix command: its type bit and its value, which is in millimetres for
    // lengths and a plain number for counts.
    struct Change {
        std::uint32_t type;
        double value;
        bool operator==(const Change&) const = default;
    };
    struct Scale {
        double sx, sy;
        int anchor;
    };
    // The real factory works on the same model as the editor, so the commands it makes fit the
    // nodes the tests put there.
    explicit RecordingFactory(qx::diagram::Document& model) : m_real(model) {}

    std::unique_ptr<qx::diagram::Command> MakeCommand(int kind) override { return m_real.MakeCommand(kind); }
    // Notes the factors and the anchor, but neither the components nor the limit; those are just
    // passed on.
    std::unique_ptr<qx::diagram::Command> MakeScaleCommand(const std::vector<qx::diagram::Node*>& components,
                                                           double sx, double sy, int anchor,
                                                           const qx::diagram::IntRect* limit) override
    {
        scales.push_back({sx, sy, anchor});
        return m_real.MakeScaleCommand(components, sx, sy, anchor, limit);
    }
    std::unique_ptr<qx::diagram::Command> MakeUngroupCommand(const std::vector<qx::diagram::Node*>& components,
                                                             std::vector<qx::diagram::Node*>* cellList) override
    {
        return m_real.MakeUngroupCommand(components, cellList);
    }
    std::unique_ptr<qx::diagram::Command> MakePropertyCommand(const std::vector<qx::diagram::Node*>& components,
                                                              const qx::diagram::Property& property,
                                                              std::uint32_t mask, bool expandGroups,
                                                              const qx::diagram::IntRect* limit) override
    {
        return m_real.MakePropertyCommand(components, property, mask, expandGroups, limit);
    }
    std::unique_ptr<qx::diagram::Command> MakeTextCommand(const std::vector<qx::diagram::Node*>& components,
                                                          const TextCommandRequest& request,
                                                          const qx::diagram::IntRect* limit) override
    {
        return m_real.MakeTextCommand(components, request, limit);
    }
    int GetErrorId(const qx::diagram::Command& command) const override { return m_real.GetErrorId(command); }
    std::unique_ptr<qx::diagram::Command> MakeMatrixCommand(const std::vector<qx::diagram::Node*>& components,
                                                            std::uint32_t type, double value) override
    {
        // Noted before the real factory is called, so an entry means that a command was asked for,
        // not that it was carried out.
        changes.push_back({type, value});
        return m_real.MakeMatrixCommand(components, type, value);
    }
    std::unique_ptr<qx::diagram::Command> MakeMatrixContentCommand(
        const std::vector<qx::diagram::Node*>& components, int operation,
        const std::vector<std::vector<qx::diagram::Node*>>& givenCells) override
    {
        return m_real.MakeMatrixContentCommand(components, operation, givenCells);
    }

    // Both lists grow for the whole test unless the test clears them.
    std::vector<Change> changes;
    std::vector<Scale> scales;

private:
    CGraphEditorCommandFactory m_real;
};

// The property container as the bar sees it: its component, controller, skip flag,
// window and active page.
class BarHost final : public IPropertyHost {
public:
    // Has no property to offer and, in the next method, ignores those applied; a test works with
    // the plain fields below instead.
    qx::diagram::Property* GetProperty(std::uint32_t) override { return nullptr; }
    void ApplyProperty(const qx::diagram::Property&, std::uint32_t) override {}
    QWidget* GetWindow() override { return panelWindow; }
    qx::diagram::Node* GetComponent() const override { return component; }
    CGraphController* GetController() const override { return controller; }
    QWidget* GetActivePage() const override { return activePage; }
    int GetSkipNextApply() const override { return skip ? 1 : 0; }
    // The number is kept as a flag, so any value other than 0 reads back as 1.
    void SetSkipNextApply(int value) override { skip = value != 0; }

    // The test sets these fields directly. The pointers are borrowed, so what they point to has to
    // live as long as the host is used.
    qx::diagram::Node* component = nullptr;
    CGraphController* controller = nullptr;
    bool skip = false;
    QWidget* panelWindow = nullptr;
    QWidget* activePage = nullptr;
};

// The tool test's editor with the recording factory, a matrix on the model and helpers
// to type into fields.
class MatrixUiTest : public ToolTest {
protected:
    void SetUp() override
    {
        // The base comes first because the model and the controller used below are set up by it.
        ToolTest::SetUp();
        factory = std::make_unique<RecordingFactory>(*model);
        controller->Commands().SetCommandFactory(factory.get());
    }
    void TearDown() override
    {
        // The controller was given a bare pointer to the factory, so it has to let go of it before
        // the base is taken down.
        controller->Commands().SetCommandFactory(nullptr);
        ToolTest::TearDown();
    }
    // A 3 x 3 matrix over (0, 0)..(size, size) layout units: cells of 5/19 of it, gaps and
    // margins of 1/19.
    CGraphMatrixComponent* AddMatrix(int size)
    {
        // Across one side there are three cells and four gaps or margins: 3 x 5 + 4 x 1 = 19
        // parts. A size of 3800000 makes a part 200000 units, so cells are 1000000 units, or 100
        // mm. Sizes divisible by 19 come out without rounding.
        auto matrix = std::make_unique<CGraphMatrixComponent>();
        matrix->InitFromRectangle(0, 0, size, size);
        // Nine empty lists, one for each cell; the contents are in place before the template and
        // the region are worked out.
        matrix->TakeCellContents(std::vector<CGraphMatrixComponent::CellList>(9));
        matrix->RebuildTemplate();
        matrix->RecomputeRegion(false);
        // The model takes over the matrix, and the returned pointer is borrowed from it.
        return static_cast<CGraphMatrixComponent*>(model->Append(std::move(matrix)));
    }
    // A component that is not a matrix, for tests of what the windows do with one.
    qx::diagram::Node* AddRect() { return model->Append(Rect(1, 0, 0, 10000, 10000)); }
    // Types the text into the field and lets the field lose the focus.
    static void Type(QWidget& root, int id, const std::string& text)
    {
        auto* edit = FindControl<QLineEdit>(&root, id);
        // A missing field ends this helper before the focus event is sent, and the id in the
        // message tells which one it was.
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(QString::fromStdString(text));
        Leave(root, id);
    }
    // Leaves the focus alone, so a test can fill several fields or let something else, such as a
    // tab change, apply them.
    static void TypeOnly(QWidget& root, int id, const std::string& text)
    {
        auto* edit = FindControl<QLineEdit>(&root, id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(QString::fromStdString(text));
    }
    static void Leave(QWidget& root, int id)
    {
        // The event is sent directly, so the field need not have had the focus. The tab reason
        // makes it an ordinary leaving; QLineEdit treats focus lost to a popup or another window
        // differently.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(FindControl<QWidget>(&root, id), &out);
    }
    static std::string Text(QWidget& root, int id)
    {
        auto* control = FindControl<QWidget>(&root, id);
        if (auto* edit = dynamic_cast<QLineEdit*>(control))
            return edit->text().toStdString();
        return control != nullptr ? control->property("text").toString().toStdString() : "<none>";
    }
    // The field's value in layout units, not as displayed: 2250 mm reads as 22500000. The id has
    // to name a CNumEdit.
    static int Scaled(QWidget& root, int id)
    {
        int value = 0;
        bool ok = false;
        FindControl<CNumEdit>(&root, id)->GetScaledValue(value, ok);
        return value;
    }
    // The message boxes shown since `from`.
    static std::vector<std::string> Messages(std::size_t from)
    {
        std::vector<std::string> texts;
        const auto& log = qx::ui::ModalHost::Log();
        for (std::size_t i = from; i < log.size(); ++i)
            texts.push_back(log[i].text);
        return texts;
    }

    std::unique_ptr<RecordingFactory> factory;
};

// Inline, so that several test sources can include this header and share one definition.
inline constexpr const char* kTooBig = "Die Änderungen können nicht übernommen werden. Die Matrix ist zu groß.";

}  // namespace qx::test
