#pragma once
#include "app/editor/IEditorCommandFactory.h"

namespace qx::diagram {
class Document;
}

// The commands layer's factory for the editor's controller and model: it makes the
// property, scale, ungroup, text and matrix commands on the model it was made for.
class CGraphEditorCommandFactory : public IEditorCommandFactory {
public:
    explicit CGraphEditorCommandFactory(qx::diagram::Document& model) : m_model(model) {}
    virtual ~CGraphEditorCommandFactory() = default;

    // An empty command of that type number (scale 3, property 7, text 10, ungroup 17,
    // matrix 1025, matrix content 1026) for the caller to fill; null for other numbers.
    std::unique_ptr<qx::diagram::Command> MakeCommand(int kind) override;
    std::unique_ptr<qx::diagram::Command> MakeScaleCommand(const std::vector<qx::diagram::Node*>& components,
                                                           double sx, double sy, int anchor,
                                                           const qx::diagram::IntRect* limit) override;
    std::unique_ptr<qx::diagram::Command> MakeUngroupCommand(const std::vector<qx::diagram::Node*>& components,
                                                             std::vector<qx::diagram::Node*>* cellList) override;
    std::unique_ptr<qx::diagram::Command> MakePropertyCommand(const std::vector<qx::diagram::Node*>& components,
                                                              const qx::diagram::Property& property, std::uint32_t mask,
                                                              bool expandGroups,
                                                              const qx::diagram::IntRect* limit) override;
    std::unique_ptr<qx::diagram::Command> MakeTextCommand(const std::vector<qx::diagram::Node*>& components,
                                                          const TextCommandRequest& request,
                                                          const qx::diagram::IntRect* limit) override;
    int GetErrorId(const qx::diagram::Command& command) const override;
    std::unique_ptr<qx::diagram::Command> MakeMatrixCommand(const std::vector<qx::diagram::Node*>& components,
                                                            std::uint32_t type, double value) override;
    std::unique_ptr<qx::diagram::Command> MakeMatrixContentCommand(
        const std::vector<qx::diagram::Node*>& components, int operation,
        const std::vector<std::vector<qx::diagram::Node*>>& givenCells) override;

private:
    qx::diagram::Document& m_model;
};
