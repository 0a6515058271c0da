#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/matrix/CGraphMatrixComponent.h"
#include "platform/diagram/Command.h"
#include "platform/diagram/Region.h"
#include "platform/diagram/Xform.h"

class CGraphBarcodeComponent;
class CGraphTextFieldComponent;

// The resize of the selected components by a size handle. Codes, text fields and
// matrices resize themselves (bar width and height, character heights, cell layout);
// codes and text fields inside a group keep their own proportions while the group is
// scaled; factors below 0.001 are applied in two steps. Undo runs an inverse that
// restores what each execution recorded: bar sizes, a 2-D code's transform, a matrix's
// frame, settings and cells as they were (scaling back would round the frame), and a
// redo puts back the matrix the first execution made. A result that leaves the limit
// rectangle is taken back and refused.
class CGraphScaleCommand : public qx::diagram::Command {
public:
    explicit CGraphScaleCommand(qx::diagram::Document& model);
    ~CGraphScaleCommand() override;

    void SetFactors(double x, double y)
    {
        m_fX = x;
        m_fY = y;
    }
    double GetFactorX() const { return m_fX; }
    double GetFactorY() const { return m_fY; }
    // The handle that stays in place: 0 lower-left, 1 lower-centre, 2 lower-right,
    // 3 middle-right, 4 upper-right, 5 upper-centre, 6 upper-left, 7 middle-left, any
    // other number the centre.
    void SetReferencePoint(int point) { m_iReference = point; }
    int GetReferencePoint() const { return m_iReference; }
    void SetRect(int left, int top, int right, int bottom);
    bool IsRestoreMode() const { return m_bRestore; }
    // The second-step factors of a split (0: not split).
    double GetTinyStepX() const { return m_fTinyX; }
    double GetTinyStepY() const { return m_fTinyY; }
    // The factors recorded for a code, text field or matrix by the last execution;
    // false for a component without a record.
    bool GetRecordedFactors(const qx::diagram::Node* component, double& x, double& y) const;

    // The reference point of the inverse of a scaling by (x, y): a mirrored axis moves
    // the kept handle to the other side.
    static int MirrorReferencePoint(int point, double x, double y);

    std::string GetDescription() const override;
    bool Execute() override;
    std::unique_ptr<qx::diagram::Command> MakeInverse() const override;
    std::unique_ptr<qx::diagram::Command> Clone() const override;

private:
    using Snapshot = std::vector<std::vector<std::unique_ptr<qx::diagram::Node>>>;
    // A matrix before and after its scaling; shared by the command and its inverse, never
    // changed once made.
    struct MatrixState {
        CGraphMatrixComponent::Shape shape;
        Snapshot cells;
    };
    struct MatrixRecord {
        MatrixState before, after;
    };
    struct Record {
        float barWidth = 0.0f;
        float barHeight = 0.0f;
        double x = 1.0;
        double y = 1.0;
        // A 2-D code's transform before the scaling (absent: it had none).
        bool hasTransform = false;
        std::optional<qx::diagram::Xform> transform;
        // A bar code's bars as the first execution left them: a redo sets them again, since
        // the fitting that made them hangs on what the page asked before (a stop, a direct
        // scale) and would come out otherwise.
        bool done = false;
        float doneWidth = 0.0f;
        float doneHeight = 0.0f;
        std::shared_ptr<const MatrixRecord> matrix;
    };

    qx::diagram::PointF AnchorOf(const qx::diagram::Node& node) const;
    void ScaleBarcode(CGraphBarcodeComponent& code, double x, double y, qx::diagram::PointF about, int pass);
    void ScaleText(CGraphTextFieldComponent& text, double x, double y, qx::diagram::PointF about, int pass);
    void ScaleMatrix(CGraphMatrixComponent& matrix);
    void ScaleGroup(qx::diagram::Node& group, int pass);
    void CopyStateInto(CGraphScaleCommand& copy) const;

    double m_fX = 1.0;
    double m_fY = 1.0;
    int m_iReference = 8;
    bool m_bRestore = false;
    std::map<const qx::diagram::Node*, Record> m_records;
    qx::diagram::IntRect m_rcLimit{0, 0, 0, 0};
    bool m_bLimitValid = false;
    double m_fTinyX = 0.0;
    double m_fTinyY = 0.0;
};
