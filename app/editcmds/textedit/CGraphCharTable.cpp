/*
 * Draws the characters of a font as pages of cells into an image and shows the cell under the
 * mouse enlarged on top of it. Reset starts at page 1 and has the page count computed; Render then
 * builds the image and the list of filled cells, and painting just copies images. HitTest searches
 * that cell list, remembers the code it hit and has the enlarged box drawn. The mouse events go
 * through HitTest and are passed to the parent's handler. Set the font before Reset, and keep it
 * alive while the table shows it, since paging and enlarging read it again.
 */
#include "app/editcmds/textedit/CGraphCharTable.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/screen/CQuorvantixJobCompDC.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "uikit/DeviceContext.h"

namespace char_table {

const QColor kBackground(0xFF, 0xFF, 0xFF);
const QColor kGrid(0xA0, 0xA0, 0xA0);
const QColor kShadow(0x64, 0x64, 0x64);
// The enlarged box reaches this far right and down from the cell's corner; DrawZoom adds 11 pixels
// to the left and 15 above.
constexpr int kZoomWidth = 42;
constexpr int kZoomHeight = 54;

// What a screen reader hears of the table: its name, its page and the character under the
// mouse (the table draws its cells itself; it has no child controls to name).
class CharTableAccessible : public QAccessibleWidget {
public:
    explicit CharTableAccessible(CGraphCharTable* table)
        : QAccessibleWidget(table, QAccessible::Table, QStringLiteral("Zeichentabelle")), m_pTable(table)
    {
    }
    // The value is put together at the time of the question, so it follows paging and the mouse
    // without being stored. Other kinds of text are left to Qt.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            QString value = QStringLiteral("Seite %1 von %2").arg(m_pTable->GetPage()).arg(m_pTable->GetPageCount());
            // No character is hit while the code is -1, so the value then names the page alone.
            if (const int code = m_pTable->GetCode(); code > 0)
                value += QStringLiteral(", ") + QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            return value;
        }
        return QAccessibleWidget::text(t);
    }

private:
    CGraphCharTable* m_pTable;
};

// Qt asks the installed factories about objects of other classes too; null leaves those to the
// other factories.
QAccessibleInterface* CharTableFactory(const QString&, QObject* object)
{
    if (auto* table = dynamic_cast<CGraphCharTable*>(object))
        return new CharTableAccessible(table);
    return nullptr;
}

}  // namespace char_table

CGraphCharTable::CGraphCharTable(QWidget* parent) : QWidget(parent)
{
    // The static's initialiser runs once in the process, so further tables do not install the
    // factory again.
    static const bool factory = (QAccessible::installFactory(&char_table::CharTableFactory), true);
    (void)factory;
    setObjectName(QStringLiteral("14949"));
    setFixedSize(kWidth, kHeight);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::ClickFocus);
    m_PageImage = QImage(kWidth, kHeight, QImage::Format_RGB32);
    m_PageImage.fill(char_table::kBackground);
}

CGraphCharTable::~CGraphCharTable() = default;

// Stores the pointer without drawing; the page shown stays that of the former font until Reset or
// Render.
void CGraphCharTable::SetFont(CCFont* font)
{
    m_pFont = font;
}

void CGraphCharTable::SetGrid(int columns, int rows, int cellWidth, int cellHeight)
{
    // Bounded so that a page image stays small whatever a caller passes.
    m_nColumns = std::clamp(columns, 1, 64);
    m_nRows = std::clamp(rows, 1, 64);
    m_nCellWidth = std::clamp(cellWidth, 1, 100);
    m_nCellHeight = std::clamp(cellHeight, 1, 100);
    // One pixel more than the cells take, for the grid line that closes the last column and row:
    // 24 cells of 19 give 457.
    const int width = m_nColumns * m_nCellWidth + 1;
    const int height = m_nRows * m_nCellHeight + 1;
    setFixedSize(width, height);
    m_PageImage = QImage(width, height, QImage::Format_RGB32);
    m_PageImage.fill(char_table::kBackground);
    Reset();
}

void CGraphCharTable::SetPosition(int x, int y)
{
    // Kept besides the widget's own position because Render moves the table back to it, and mouse
    // points and the enlarged box are shifted by it into the parent's coordinates.
    m_ptPos = QPoint(x, y);
    move(m_ptPos);
}

std::vector<int> CGraphCharTable::CharacterList(CCFont& font)
{
    if (!font.IsLoaded() && font.GetGlyphs().empty())
        font.GetElement(32);  // loads the glyphs kept in the font's own file
    std::vector<int> codes;
    codes.reserve(font.GetGlyphs().size());
    // Codes whose glyph pointer is empty are left out, so the list can be shorter than the font's
    // glyph map.
    for (const auto& [code, glyph] : font.GetGlyphs())
        if (glyph)
            codes.push_back(code);
    return codes;
}

void CGraphCharTable::Reset()
{
    if (m_pFont == nullptr) {
        m_nPage = 0;
        m_nPageCount = 0;
        m_cells.clear();
        m_PageImage.fill(char_table::kBackground);
        update();
        return;
    }
    m_nPage = 1;
    // A count of 0 is the sign for Render to compute it; paging leaves the count as it is.
    m_nPageCount = 0;
    Render();
}

void CGraphCharTable::DrawGlyph(QPainter& painter, int code, float scale, float baseX, float baseY)
{
    PPolygroup* glyph = m_pFont->GetElement(code);
    // The scale is a divisor below, so 0 has to be turned away here.
    if (glyph == nullptr || scale <= 0.0f)
        return;
    // A logical box of the font's units that maps one to one onto the pixels around the
    // glyph's origin: the device fits the box into the target. It maps x from 0 at the
    // target's left edge, so the painter is moved there; y from the target's bottom edge.
    const int left = static_cast<int>(baseX) - 40;
    const int top = static_cast<int>(baseY) - 80;
    // With baseX 50.5 the left edge is 10 and x0 is -40.5 / scale, so the origin falls 40.5 pixels
    // right of the edge. The target is 81 x 101 pixels with its top 80 above the base, which
    // leaves 20 below it for descending strokes; y0 says the same in font units.
    const float x0 = -(baseX - static_cast<float>(left)) / scale;
    const float y0 = -20.0f / scale;
    painter.save();
    painter.translate(left, 0);
    {
        qx::ui::DeviceContext dc(painter);
        const qx::ui::Rect area{0, top, 81, top + 101};
        CQuorvantixJobCompDC device(dc, area, static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                                    static_cast<int32_t>(x0 + 80.0f / scale), static_cast<int32_t>(y0 + 100.0f / scale));
        CTransMatrix identity;
        glyph->Draw(&device, &identity, 0.0f, ParamRef(), ParamRef());
    }
    painter.restore();
}

// Rebuilds the image and the cell list for the current page. The enlarged box goes first, because
// it belongs to a cell of the old list.
void CGraphCharTable::Render()
{
    if (m_pFont == nullptr)
        return;
    RemoveZoom();
    m_cells.clear();
    const float cellWidth = static_cast<float>(std::max(1, m_pFont->GetCellWidth()));
    const float cellHeight = static_cast<float>(std::max(1, m_pFont->GetCellHeight()));
    const int cw = m_nCellWidth, ch = m_nCellHeight;
    // The tighter direction decides. In cells of 19 x 25 a font cell of 17 x 38 units gives min(17
    // / 17, 19 / 38) = 0.5. Cells lower than 6 pixels would give a negative scale; it becomes 0,
    // and no glyph is drawn.
    m_fScale = std::max(0.0f, std::min((cw - 2) / cellWidth, (ch - 6) / cellHeight));
    const int width = m_nColumns * cw + 1, height = m_nRows * ch + 1;
    move(m_ptPos);
    resize(width, height);

    m_PageImage = QImage(width, height, QImage::Format_RGB32);
    m_PageImage.fill(char_table::kBackground);
    QPainter painter(&m_PageImage);
    painter.setPen(char_table::kGrid);
    const int entries = GetPageEntries();
    // A cell draws its left and top line; the last row and column add the closing lines, so shared
    // lines are not drawn twice.
    for (int index = 0; index < entries; ++index) {
        const int c = index % m_nColumns;
        const int r = index / m_nColumns;
        const int x = c * cw;
        const int y = r * ch;
        painter.drawLine(x, y, x, y + ch);
        painter.drawLine(x, y, x + cw, y);
        if (r == m_nRows - 1)
            painter.drawLine(x, y + ch, x + cw, y + ch);
        if (c == m_nColumns - 1)
            painter.drawLine(x + cw, y, x + cw, y + ch);
    }
    const std::vector<int> codes = CharacterList(*m_pFont);
    const auto pageEntries = static_cast<std::size_t>(entries);
    // Page 2 of a grid with 240 entries starts at index 240 of the list.
    const std::size_t first = static_cast<std::size_t>(std::max(0, m_nPage - 1)) * pageEntries;
    int cell = 0;
    painter.setPen(Qt::black);
    for (std::size_t i = first; i < codes.size() && i < first + pageEntries; ++i) {
        const int code = codes[i];
        const float advance = static_cast<float>(m_pFont->GetCharWidth(code)) * m_fScale;
        // A skipped code still counts towards the page's share of the list, but the next glyph
        // moves up into its cell. A page can therefore show fewer glyphs than it has entries.
        if (advance == 0.0f || m_pFont->FindElement(code) == nullptr)
            continue;
        const int c = cell % m_nColumns;
        const int r = cell / m_nColumns;
        ++cell;
        // QRect built from two corner points includes both, so neighbouring cells share their
        // border pixels; HitTest settles which one gets them.
        m_cells.push_back({QRect(QPoint(c * cw, r * ch), QPoint((c + 1) * cw, (r + 1) * ch)), code});
        // Centred in the cell: an advance of 9 in a width of 19 leaves 5 pixels on either side.
        // The base line lies 6 pixels above the cell's bottom line.
        const float x = static_cast<float>(c * cw) + (static_cast<float>(cw) - advance) / 2.0f;
        const float y = static_cast<float>((r + 1) * ch - 6);
        DrawGlyph(painter, code, m_fScale, x, y);
    }
    painter.end();
    // Rounded up: 241 codes at 240 a page give 2 pages, and an empty list gives 0. The skipped
    // codes are counted here as well, matching the share taken above.
    if (m_nPageCount == 0)
        m_nPageCount = static_cast<int>((codes.size() + pageEntries - 1) / pageEntries);
    update();
}

int CGraphCharTable::PrevPage()
{
    return GoToPage(m_nPage - 1);
}

int CGraphCharTable::NextPage()
{
    return GoToPage(m_nPage + 1);
}

// The enlarged box and the hit code are dropped even when the page is refused, as with PrevPage on
// page 1, which asks for 0.
int CGraphCharTable::GoToPage(int page)
{
    RemoveZoom();
    m_nCode = -1;
    if (page > 0 && page <= m_nPageCount && page != m_nPage) {
        m_nPage = page;
        Render();
    }
    return m_nPage;
}

bool CGraphCharTable::HitTest(int x, int y)
{
    // The second test gives a shared border to the cell right of it or below it: with a width of
    // 19, x = 19 belongs to the second column.
    for (const Cell& cell : m_cells)
        if (cell.rect.contains(x, y, true) || (x >= cell.rect.left() && x < cell.rect.right() &&
                                               y >= cell.rect.top() && y < cell.rect.bottom())) {
            // Moving within the same cell draws nothing again. A point outside the cells leaves
            // the last code and its box in place.
            if (cell.code != m_nCode) {
                m_nCode = cell.code;
                DrawZoom(cell);
            }
            return true;
        }
    return false;
}

void CGraphCharTable::RemoveZoom(const QRect* next)
{
    if (m_rcZoom.isEmpty())
        return;
    const QRect old = m_rcZoom;
    // Emptied before the repaint, since paintEvent draws the box as long as this rectangle is not
    // empty.
    m_rcZoom = QRect();
    update();
    // The box reached out of the table: the parent repaints what it covered there.
    if (QWidget* parent = parentWidget()) {
        // Both are in the parent's coordinates here, and the table's own area is taken out because
        // update() above covers it. The area of the next box is spared too.
        QRegion outside = QRegion(old.translated(m_ptPos)) - QRegion(geometry());
        if (next != nullptr)
            outside -= QRegion(next->translated(m_ptPos));
        if (!outside.isEmpty())
            parent->update(outside);
    }
}

void CGraphCharTable::DrawZoom(const Cell& cell)
{
    using namespace char_table;
    // Both corners are included, so the box is 53 x 69, the size of the image made below. A cell
    // at (38, 25) gives a box from (27, 10) to (79, 78).
    const QRect box(QPoint(cell.rect.left() - 11, cell.rect.top() - 15),
                    QPoint(cell.rect.left() + kZoomWidth - 1, cell.rect.top() + kZoomHeight - 1));
    RemoveZoom(&box);
    m_rcZoom = box;
    m_ZoomImage = QImage(kZoomWidth + 11, kZoomHeight + 15, QImage::Format_RGB32);
    m_ZoomImage.fill(kBackground);
    if (m_pFont != nullptr && m_pFont->GetElement(cell.code) != nullptr) {
        QPainter painter(&m_ZoomImage);
        const int w = m_ZoomImage.width();
        const int h = m_ZoomImage.height();
        painter.setPen(Qt::black);
        // The frame ends three pixels short of the right and lower edge; the shadow takes the last
        // two.
        painter.drawRect(0, 0, w - 4, h - 4);
        painter.fillRect(3, h - 2, w - 3, 2, kShadow);
        painter.fillRect(w - 2, 3, 2, h - 3, kShadow);
        const float scale = m_fScale * 2.0f;
        const float advance = static_cast<float>(m_pFont->GetCharWidth(cell.code)) * scale;
        const float cellHeight = static_cast<float>(m_pFont->GetCellHeight()) * scale;
        const float x = 4.0f + (static_cast<float>(w) - advance - 3.0f) / 2.0f;
        // With a height of 69 and an enlarged font cell of 38 the base line is at 69 - (9 + 12.5)
        // = 47.5.
        const float base = static_cast<float>(h) - (9.0f + (static_cast<float>(h) - cellHeight - 6.0f) / 2.0f);
        DrawGlyph(painter, cell.code, scale, x, base);
    }
    update();
}

void CGraphCharTable::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_PageImage);
    if (!m_rcZoom.isEmpty())
        painter.drawImage(m_rcZoom.topLeft(), m_ZoomImage);
}

void CGraphCharTable::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Tracking starts even when the press hits no cell, so a drag can begin beside the glyphs; the
    // handler hears of the press just when it hit one.
    m_bTracking = true;
    const QPoint point = event->position().toPoint();
    if (HitTest(point.x(), point.y()) && m_onMouse)
        m_onMouse(MouseEvent::Press, point + m_ptPos);
}

void CGraphCharTable::mouseReleaseEvent(QMouseEvent*)
{
    m_bTracking = false;
}

void CGraphCharTable::mouseMoveEvent(QMouseEvent* event)
{
    // The constructor has Qt report moves without a button too; those are dropped here. During a
    // drag the handler is told of moves off the cells as well.
    if (!m_bTracking)
        return;
    const QPoint point = event->position().toPoint();
    HitTest(point.x(), point.y());
    if (m_onMouse)
        m_onMouse(MouseEvent::Move, point + m_ptPos);
}

// Qt sends this in place of the second press, so tracking is not started by it.
void CGraphCharTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (HitTest(point.x(), point.y()) && m_onMouse)
        m_onMouse(MouseEvent::DoubleClick, point + m_ptPos);
}

void CGraphCharTable::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted so that Qt does not pass the request on to the parent, whose menu would open over
    // the table.
    event->accept();
}

void CGraphCharTable::focusOutEvent(QFocusEvent*)
{
    RemoveZoom();
}
