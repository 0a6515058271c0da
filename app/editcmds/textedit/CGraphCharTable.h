#pragma once
#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

class CCFont;

// The glyphs of one stroke font as a table of 24 x 10 cells of 19 x 25 pixels, page by
// page (240 entries of the font's character list each, in code order). A glyph without
// advance takes no cell. The glyph under the mouse is shown magnified in a box around its
// cell. The table draws each page once into an image and paints from it.
//
// Used by the character picker and the TrueType character-set dialog of the font import:
// construct, SetPosition, SetFont, Reset; then the paging and hit-test calls. The font
// import sets a grid of its own (SetGrid); the picker keeps the one above.
class CGraphCharTable : public QWidget {
public:
    static constexpr int kCellWidth = 19;
    static constexpr int kCellHeight = 25;
    static constexpr int kColumns = 24;
    static constexpr int kRows = 10;
    static constexpr int kPageEntries = kColumns * kRows;
    static constexpr int kWidth = kColumns * kCellWidth + 1;
    static constexpr int kHeight = kRows * kCellHeight + 1;

    struct Cell {
        QRect rect;  // table pixels
        int code = 0;
    };
    // Mouse notices for the parent, the point in the parent's coordinates.
    enum class MouseEvent { Press, Move, DoubleClick };
    using MouseHandler = std::function<void(MouseEvent event, QPoint point)>;

    explicit CGraphCharTable(QWidget* parent = nullptr);
    ~CGraphCharTable() override;

    // Columns and rows of a page and the cell size in pixels (each at least 1); the table
    // takes the size of the grid and shows page 1 again.
    void SetGrid(int columns, int rows, int cellWidth, int cellHeight);
    int GetColumns() const { return m_nColumns; }
    int GetRows() const { return m_nRows; }
    int GetCellWidth() const { return m_nCellWidth; }
    int GetCellHeight() const { return m_nCellHeight; }
    int GetPageEntries() const { return m_nColumns * m_nRows; }

    // Not owned; null shows an empty grid.
    void SetFont(CCFont* font);
    CCFont* GetFont() const { return m_pFont; }
    // Where the table lies in its parent.
    void SetPosition(int x, int y);
    QPoint GetPosition() const { return m_ptPos; }
    // With a font: page 1, the page count computed again, drawn.
    void Reset();
    void Render();
    // Each returns the page now shown; a page outside 1..count is not taken.
    int PrevPage();
    int NextPage();
    int GoToPage(int page);
    int GetPage() const { return m_nPage; }
    int GetPageCount() const { return m_nPageCount; }
    // The code of the cell under the mouse, -1 when none.
    int GetCode() const { return m_nCode; }
    // The cell holding the point (table pixels): magnifies it when it is a new one.
    bool HitTest(int x, int y);
    const std::vector<Cell>& GetCells() const { return m_cells; }
    const QImage& GetPageImage() const { return m_PageImage; }
    const QRect& GetZoomRect() const { return m_rcZoom; }
    float GetScale() const { return m_fScale; }
    void SetMouseHandler(MouseHandler handler) { m_onMouse = std::move(handler); }
    // The font's codes in ascending order.
    static std::vector<int> CharacterList(CCFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void RemoveZoom(const QRect* next = nullptr);
    void DrawZoom(const Cell& cell);
    // Draws the glyph into the painter's device with its origin at the base point.
    void DrawGlyph(QPainter& painter, int code, float scale, float baseX, float baseY);

    CCFont* m_pFont = nullptr;
    int m_nColumns = kColumns;
    int m_nRows = kRows;
    int m_nCellWidth = kCellWidth;
    int m_nCellHeight = kCellHeight;
    int m_nPage = 0;
    int m_nPageCount = 0;
    float m_fScale = 1.0f;
    std::vector<Cell> m_cells;
    QImage m_PageImage;
    QImage m_ZoomImage;
    int m_nCode = -1;
    bool m_bTracking = false;
    QRect m_rcZoom;
    QPoint m_ptPos;
    MouseHandler m_onMouse;
};
