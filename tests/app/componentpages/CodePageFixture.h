/*
 * Gives tests of the barcode and 2-D code pages a bar with those pages registered and a database
 * that has a font. SetUp registers the page factories before the base fixture starts, and TearDown
 * takes them out after it ends, because they are static and would outlive the test. AddCode and
 * AddMatrix build a component, set its symbology, give it the runs that Content makes from a
 * string, and pass it to the base fixture's Add. ShowCode and ShowMatrix then open the matching
 * page on it, and LastMask tells what the last property command carried.
 */
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/componentpages/CGraphBarcodePP.h"
#include "app/componentpages/CGraphIDMatrixPP.h"
#include "app/editcmds/textedit/CGraphEditTextDialog.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "tests/app/componentpages/PageFixture.h"
#include "tests/support/TestFonts.h"

namespace qx::test {

// The property bar with the barcode page in its slot and the real text-edit window, over
// a database with the stroke font the codes' texts are drawn in.
class CodePageFixture : public PageFixture {
protected:
    void SetUp() override
    {
        CGraphPropertyContainer::SetPageFactory(CGraphPropertyContainer::kBarcode,
                                                [] { return std::make_unique<CGraphBarcodePP>(); });
        CGraphPropertyContainer::SetPageFactory(CGraphPropertyContainer::kIdMatrix,
                                                [] { return std::make_unique<CGraphIDMatrixPP>(); });
        PageFixture::SetUp();
        // db belongs to the base fixture, so the font is added after its SetUp. A fatal failure
        // here makes gtest skip the test body.
        ASSERT_NE(AddTickFont(db), nullptr);
    }
    void TearDown() override
    {
        // The base goes down while the factories are still registered, the reverse of SetUp; only
        // then are the static slots cleared.
        PageFixture::TearDown();
        CGraphPropertyContainer::SetPageFactory(CGraphPropertyContainer::kBarcode, nullptr);
        CGraphPropertyContainer::SetPageFactory(CGraphPropertyContainer::kIdMatrix, nullptr);
        CGraphIDMatrixPP::SetLimitedCodeTypesChoice(nullptr);
    }

    static std::unique_ptr<CDynamicFieldRef> Run(char kind, const char* text)
    {
        auto field = std::make_unique<CPrompt>();
        field->SetType(kind);
        field->SetValue(text);
        auto ref = std::make_unique<CDynamicFieldRef>();
        ref->SetField(std::move(field));
        return ref;
    }
    // Runs from text: "\n" becomes a line-break element.
    static std::vector<std::unique_ptr<CDynamicFieldRef>> Content(const std::string& text)
    {
        std::vector<std::unique_ptr<CDynamicFieldRef>> runs;
        std::size_t from = 0;
        // from equals text.size() when the text ends in a newline; substr accepts that position
        // and returns an empty part. "AB\nCD" gives C "AB", E, C "CD"; "AB\n" gives C "AB", E; an
        // empty text gives no runs.
        while (from <= text.size()) {
            const std::size_t at = text.find('\n', from);
            const std::string part = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
            if (!part.empty())
                runs.push_back(Run('C', part.c_str()));
            if (at == std::string::npos)
                break;
            runs.push_back(Run('E', ""));
            from = at + 1;
        }
        return runs;
    }
    // A linear code in the model at the origin.
    CGraphBarcodeComponent* AddCode(int codeType, const std::string& text, int textPosition = 2, bool gp = false)
    {
        auto code = std::make_unique<CGraphBarcodeComponent>();
        code->SetLayerId(0, false);
        CGraphBarcodeProperties& set = *code->GetSymbology();
        set.SetCodeType(codeType);
        set.SetTextPosition(textPosition);
        set.SetGpFlag(gp ? 1 : 0);
        // A second line is the composite part.
        set.m_bComposite = text.find('\n') != std::string::npos ? 1 : 0;
        code->SetBarcodeText(Content(text), true, false);
        code->UpdateRegion();
        // Ownership has moved into Add, so callers get a plain pointer they must not delete. The
        // cast relies on Add returning the object just passed in.
        return static_cast<CGraphBarcodeComponent*>(Add(std::move(code)));
    }
    // A 2-D code of that type (ECC000 ... PDF417) in the model.
    CGraphBarcodeComponent* AddMatrix(int matrixType, const std::string& text,
                                      const std::function<void(CGraphBarcodeProperties&)>& setUp = {})
    {
        auto code = std::make_unique<CGraphBarcodeComponent>();
        code->SetLayerId(0, false);
        CGraphBarcodeProperties& set = *code->GetSymbology();
        set.SetCodeType(20);
        set.SetIdMatrixType(matrixType);
        set.SetTextType(5);
        set.SetQuietZone(1.0f);
        set.SetModuleWidth(0.5f);
        // Runs after the defaults, so a test can replace them, and before the text goes in. An
        // empty function is skipped, since calling it would throw.
        if (setUp)
            setUp(set);
        code->SetBarcodeText(Content(text), true, false);
        code->UpdateDynamicPaths();
        return static_cast<CGraphBarcodeComponent*>(Add(std::move(code)));
    }
    CGraphIDMatrixPP* ShowMatrix(CGraphBarcodeComponent* code)
    {
        return Show<CGraphIDMatrixPP>(CGraphPropertyContainer::kIdMatrix, code);
    }
    CGraphBarcodePP* ShowCode(CGraphBarcodeComponent* code)
    {
        return Show<CGraphBarcodePP>(CGraphPropertyContainer::kBarcode, code);
    }
    std::uint32_t LastMask()
    {
        // Without a command the mask is 0, so callers can test bits without a null check.
        const CGraphPropertyCommand* command = LastPropertyCommand();
        return command != nullptr ? command->GetMask() : 0u;
    }
};

}  // namespace qx::test
