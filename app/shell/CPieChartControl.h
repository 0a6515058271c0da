#pragma once
#include <QWidget>
#include <memory>

#include "core/persist/STLpIntVector.h"
#include "uikit/DeviceContext.h"

// The layout information dialog's marking-time chart: a pie of the time's parts, each in
// its colour, clockwise from 12 o'clock, largest first; and the legend swatch of one part.

// One part of the pie: its share and the pen and brush of its colour.
class CPiePiece {
public:
    CPiePiece(float percent, qx::ui::COLORREF colour);
    virtual ~CPiePiece();

    float m_fPercent;
    std::unique_ptr<qx::ui::Brush> m_pBrush;  // solid, the piece's colour
    std::unique_ptr<qx::ui::Pen> m_pPen;      // solid, width 1, the piece's colour
};

class CPieChartControl : public QWidget {
public:
    explicit CPieChartControl(QWidget* parent = nullptr);
    ~CPieChartControl() override;
    CPieChartControl(const CPieChartControl&) = delete;
    CPieChartControl& operator=(const CPieChartControl&) = delete;

    // Appends a piece; a share of exactly 0 (and one that is no number) is not stored.
    // Whether it was.
    bool AddPiece(float percent, qx::ui::COLORREF colour);
    bool AddSlice(float percent, qx::ui::COLORREF colour) { return AddPiece(percent, colour); }
    int GetPieceCount() const { return m_pieces.Count(); }
    const CPiePiece* GetPiece(int index) const;

    // Paints the chart into the control's client area: in its centred square, wedges from
    // 12 o'clock clockwise, largest first; the smallest closes the circle. One piece fills
    // the whole disk.
    void Paint(qx::ui::DeviceContext& dc);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    STLpIntVector m_pieces{4};  // owned CPiePiece*, in the order added (sorted by painting)
};

class CPieLegendControl : public QWidget {
public:
    explicit CPieLegendControl(QWidget* parent = nullptr);
    ~CPieLegendControl() override;

    void SetColor(qx::ui::COLORREF colour);
    qx::ui::COLORREF GetColor() const { return m_Color; }
    // Fills the client area with the colour.
    void Paint(qx::ui::DeviceContext& dc);

    qx::ui::COLORREF m_Color = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};
