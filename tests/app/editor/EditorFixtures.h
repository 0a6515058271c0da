#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/AppServices.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/CUnitSettings.h"
#include "platform/diagram/Node.h"

namespace qx::test {

// A rectangle component on a layer.
inline std::unique_ptr<CGraphRectComponent> Rect(int layer, int left, int top, int right, int bottom)
{
    auto rect = std::make_unique<CGraphRectComponent>();
    rect->SetRect(left, top, right - left, bottom - top);
    rect->SetLayerId(layer, false);
    rect->UpdateTemplate();
    return rect;
}

inline std::unique_ptr<CLayer> Layer(int id, int vseq, bool active = false)
{
    auto layer = std::make_unique<CLayer>();
    layer->m_iNumber = id;
    layer->m_iVSeq = vseq;
    layer->m_iMSeq = vseq;
    layer->m_bActive = active;
    layer->m_strName = "L" + std::to_string(id);
    return layer;
}

// A component reader that answers texts from a table: each entry builds the result; a
// text not in the table does not parse.
class ScriptedReader final : public ITemplateComponentReader {
public:
    using Build = std::function<void(TemplateReadResult&, CSysFontPool*)>;
    explicit ScriptedReader(std::map<std::string, Build>* table) : m_table(table) {}
    bool Read(const std::string& text, CSysFontPool* pool, CParameterSet*, bool, TemplateReadResult& result,
              CGraphParseObjectLists&) override
    {
        auto it = m_table->find(text);
        if (it == m_table->end())
            return false;
        it->second(result, pool);
        return true;
    }

private:
    std::map<std::string, Build>* m_table;
};

// A model with a scripted reader and helpers to fill it.
class EditorModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = std::make_unique<CGraphModel>(services.Get());
        model->SetTemplateReader([this] { return std::make_unique<ScriptedReader>(&texts); });
    }
    // Adds top-level components, each a rectangle on the layer given.
    std::vector<qx::diagram::Node*> AddRects(const std::vector<int>& layers)
    {
        std::vector<qx::diagram::Node*> added;
        int x = 0;
        for (int layer : layers) {
            added.push_back(model->Append(Rect(layer, x, 0, x + 10000, 10000)));
            x += 20000;
        }
        return added;
    }
    std::vector<qx::diagram::Node*> Nodes() const
    {
        std::vector<qx::diagram::Node*> nodes;
        for (const auto& n : model->GetNodes())
            nodes.push_back(n.get());
        return nodes;
    }

    std::map<std::string, ScriptedReader::Build> texts;
    // The model's own services: nothing of the process's.
    qx::shell::AppServiceSet services;
    std::unique_ptr<CGraphModel> model;
};

}  // namespace qx::test
