/*
 * Builds fields, runs and components for the editor command tests and records what the document
 * reports. The builders nest: a field goes into a run, the run into a list, and the list into a
 * text or barcode component, with ownership handed on by unique_ptr at each step. NoticeLog
 * listens to a document for as long as it lives, and CommandModel supplies the model that the
 * components are added to.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "platform/diagram/Document.h"
#include "uikit/ModalHost.h"
#include "tests/app/editor/EditorFixtures.h"

// Components, fields and a notice log for the editor command tests.
namespace qx::test {

using Runs = std::vector<std::unique_ptr<CDynamicFieldRef>>;

inline std::unique_ptr<CDynamicFieldRef> Run(std::unique_ptr<PDynamic> field, float height = 2.0f)
{
    auto run = std::make_unique<CDynamicFieldRef>();
    run->m_strFontName = "STAND-1L";
    run->m_fHeight = height;
    run->m_strAlignment = "Left";
    run->SetField(std::move(field));
    return run;
}

inline std::unique_ptr<PDynamic> DateField(const char* name, int first)
{
    auto date = std::make_unique<CDate>();
    // The count passed to SetFormat must match this array; only the first item varies between
    // callers.
    int items[] = {first, 1};
    date->SetFormat(items, 2, {});
    date->SetType('D');
    date->SetName(name);
    return date;
}

inline std::unique_ptr<PDynamic> SerialField(const char* name, const char* first = "1")
{
    auto serial = std::make_unique<CSerial>();
    serial->SetParameters(first, "99", 1, 2, 2, true, '0', '9', true);
    serial->SetType('S');
    serial->SetName(name);
    return serial;
}

inline std::unique_ptr<PDynamic> ConstantField(const char* text)
{
    return CPrompt::MakeConstant(text);
}

inline Runs OneRun(std::unique_ptr<PDynamic> field, float height = 2.0f)
{
    Runs runs;
    // The runs are moved in one by one because a vector of unique_ptr cannot be filled from an
    // initializer list, which would copy.
    runs.push_back(Run(std::move(field), height));
    return runs;
}

inline std::unique_ptr<CGraphTextFieldComponent> TextWith(std::unique_ptr<PDynamic> field, float height = 2.0f)
{
    auto text = std::make_unique<CGraphTextFieldComponent>();
    text->SetCharacterData(OneRun(std::move(field), height), true, false);
    return text;
}

// A linear code (type 7) over the points, showing the field.
inline std::unique_ptr<CGraphBarcodeComponent> CodeWith(std::unique_ptr<PDynamic> field)
{
    auto code = std::make_unique<CGraphBarcodeComponent>();
    code->GetSymbology()->SetCodeType(7);
    code->SetBarcodeText(OneRun(std::move(field)), true, false);
    // Comes last, when both the code type and the text are in place for the paths to be made from.
    code->UpdateDynamicPaths();
    return code;
}

// The notices the model sends, with their update codes.
struct NoticeLog {
    struct Entry {
        int code;
        // Plain pointers that may outlive their nodes in the log. CodesFor only compares them;
        // reading through one is valid only while its node still exists.
        std::vector<qx::diagram::Node*> nodes;
        const qx::diagram::Command* command;
    };
    explicit NoticeLog(qx::diagram::Document& document) : m_document(document)
    {
        // The observer captures this, so the log has to stay where it was created, and the
        // document must outlive it because the destructor still calls it.
        m_id = document.AddObserver(
            [this](const qx::diagram::UpdateNotice& n) { entries.push_back({n.code, n.nodes, n.command}); });
    }
    ~NoticeLog() { m_document.RemoveObserver(m_id); }
    // The codes of the notices that named the node.
    std::vector<int> CodesFor(const qx::diagram::Node* node) const
    {
        // Codes come in the order of the notices, and those with code 0 are left out: notices 3, 0
        // and 5 naming the node give {3, 5}. A node listed twice in one notice adds its code
        // twice.
        std::vector<int> codes;
        for (const Entry& e : entries)
            if (e.code != 0)
                for (const auto* n : e.nodes)
                    if (n == node)
                        codes.push_back(e.code);
        return codes;
    }
    std::vector<Entry> entries;

private:
    qx::diagram::Document& m_document;
    int m_id = 0;
};

class CommandModel : public EditorModel {
protected:
    void SetUp() override
    {
        // Cleared first, so that answers left over from another test cannot be used up while the
        // model is set up.
        qx::ui::ModalHost::Reset();
        EditorModel::SetUp();
    }
    // Ownership goes to the model; the returned pointer is for finding the node again and must not
    // be deleted.
    qx::diagram::Node* Add(std::unique_ptr<qx::diagram::Node> node) { return model->Append(std::move(node)); }
};

}  // namespace qx::test
