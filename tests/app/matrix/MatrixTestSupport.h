#pragma once
#include <memory>

#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/EditorBase.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "platform/sys/ClassFactory.h"

namespace qx::test {

// A rectangle component with the given layout bounds on a layer.
inline std::unique_ptr<CGraphRectComponent> MatrixRect(int layer, int left, int bottom, int right, int top)
{
    auto rect = std::make_unique<CGraphRectComponent>();
    rect->SetRect(left, bottom, right - left, top - bottom);
    rect->SetLayerId(layer, false);
    return rect;
}

// A 3 x 3 matrix of 5 mm cells with 1 mm gaps and margins over (0, 0)..(19, 19) mm.
inline std::unique_ptr<CGraphMatrixComponent> SmallMatrix()
{
    auto matrix = std::make_unique<CGraphMatrixComponent>();
    matrix->InitFromRectangle(0, 0, 190000, 190000);
    matrix->RecomputeRegion(false);
    return matrix;
}

// The archive classes of the editor base and the matrix.
inline const qx::platform::ClassFactory& MatrixClasses()
{
    static const qx::platform::ClassFactory factory = [] {
        qx::platform::ClassFactory f;
        qx::editor::RegisterEditorBaseClasses(f);
        qx::matrix::RegisterMatrixClasses(f);
        return f;
    }();
    return factory;
}

}  // namespace qx::test
