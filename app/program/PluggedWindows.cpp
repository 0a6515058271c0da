#include "app/program/PluggedWindows.h"

#include <memory>

#include "app/componentpages/CGraphPropertyContainer.h"
#include "app/matrixui/CGraphMatrixInsertModeDlg.h"
#include "app/matrixui/CGraphMatrixPP.h"
#include "app/program/EditorToolWindows.h"
#include "app/program/Seams.h"

namespace qx::program {

void InstallMatrixBarPage()
{
    CGraphPropertyContainer::SetPageFactory(CGraphPropertyContainer::kMatrix,
                                            [] { return std::make_unique<CGraphMatrixPP>(); });
}

void InstallEditorToolWindows(SeamBook& seams)
{
    // The matrix bar: the one page of the property bar from a layer above it.
    seams.Fill("CGraphPropertyContainer::SetPageFactory", [] { InstallMatrixBarPage(); });
    seams.Fill("IMatrixInsertModeChooser", [] { qx::matrixui::RegisterMatrixWindows(); });
}

void InstallEditorToolWindows()
{
    SeamBook seams;
    InstallEditorToolWindows(seams);
}

}  // namespace qx::program
