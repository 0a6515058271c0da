#pragma once
#include <QPainterPath>
#include <QWidget>
#include <string>

// The import dialog's picture of an SVG drawing: the contours the logo import reads from
// the file (the same reader, nothing stored), scaled to fit, and what the drawing holds
// that the import cannot read.
class CSvgPreview : public QWidget {
public:
    explicit CSvgPreview(QWidget* parent = nullptr);

    // Reads the drawing; false when nothing of it can be drawn (the picture is then empty
    // and GetError says why: a catalogue number).
    bool Load(const std::string& path);
    void Clear();

    // The contours in micrometres, y up.
    const QPainterPath& GetPath() const { return m_path; }
    // One kind a line ("<rect>: 2"), as the import names them; empty when all was read.
    const std::string& GetUnread() const { return m_strUnread; }
    int GetError() const { return m_iError; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPainterPath m_path;
    std::string m_strUnread;
    int m_iError = 0;
};
