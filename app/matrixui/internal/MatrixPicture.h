#pragma once
#include <QLabel>
#include <functional>

namespace qx::matrixui {

// A picture from the bitmap store by id, which may be clicked.
class CMatrixPicture : public QLabel {
public:
    explicit CMatrixPicture(QWidget* parent = nullptr);
    void SetBitmap(int id);
    int GetBitmap() const { return m_nBitmap; }
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_nBitmap = 0;
};

}  // namespace qx::matrixui
