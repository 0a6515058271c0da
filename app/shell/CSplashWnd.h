#pragma once
#include <QImage>
#include <QWidget>
#include <string>

// The splash window: "splash.bmp" of the program folder, shown over the main window for
// two seconds; no image, no window. Input does not close it early.
class CSplashWnd : public QWidget {
public:
    static void EnableSplash(bool enable);
    static void ShowSplash(QWidget* parent);
    static void HideSplash();
    // The one splash window, or null.
    static CSplashWnd* GetSplash();
    // The folder the image is read from (the program folder unless set).
    static void SetImageFolder(std::string folder);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    explicit CSplashWnd(QWidget* parent);
    ~CSplashWnd() override;
    bool CreateSplash(QWidget* parent);
    QImage m_Image;
    int m_nTimer = 0;
};
