/*
 * Shows one picture window at a time and takes it away after a set time. ShowSplash does nothing
 * until EnableSplash has been called with true, and an image folder must also be set before it.
 * g_pSplash is filled once the image has loaded; the timer then leads to HideSplash, which clears
 * it.
 */
#include "app/shell/CSplashWnd.h"

#include <QFileInfo>
#include <QPainter>
#include <QTimerEvent>

#include "core/persist/PathHelpers.h"

namespace {
bool g_bEnabled = false;
CSplashWnd* g_pSplash = nullptr;
std::string g_strFolder;
constexpr int kShowMilliseconds = 2000;
}  // namespace

void CSplashWnd::EnableSplash(bool enable)
{
    g_bEnabled = enable;
}

void CSplashWnd::SetImageFolder(std::string folder)
{
    g_strFolder = std::move(folder);
}

CSplashWnd* CSplashWnd::GetSplash()
{
    return g_pSplash;
}

void CSplashWnd::ShowSplash(QWidget* parent)
{
    if (!g_bEnabled || g_pSplash)
        return;
    auto* splash = new CSplashWnd(parent);
    if (!splash->CreateSplash(parent))
        delete splash;
}

void CSplashWnd::HideSplash()
{
    if (!g_pSplash)
        return;
    CSplashWnd* splash = g_pSplash;
    g_pSplash = nullptr;
    QWidget* owner = splash->parentWidget();
    splash->hide();
    // HideSplash also runs inside the splash's own timerEvent, where deleting at once would
    // destroy the object still executing.
    splash->deleteLater();
    if (owner)
        owner->update();
}

CSplashWnd::CSplashWnd(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
}

CSplashWnd::~CSplashWnd()
{
    // Covers a parent that deletes its child splash without HideSplash; g_pSplash would otherwise
    // point to a dead window.
    if (g_pSplash == this)
        g_pSplash = nullptr;
}

bool CSplashWnd::CreateSplash(QWidget* parent)
{
    const std::string folder = g_strFolder.empty() ? GetModuleDirectory() : g_strFolder;
    // Most installations have no splash picture: asked for a missing file, the image reader
    // loads every image format plug-in first.
    const QString file = QString::fromStdString(folder + "/splash.bmp");
    if (!QFileInfo(file).isFile() || !m_Image.load(file, "BMP") || m_Image.isNull())
        return false;
    g_pSplash = this;
    setFixedSize(m_Image.size());
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent) {
        const QRect owner = parent->frameGeometry();
        // A 400 by 300 picture over an 800 by 600 frame at (100, 100) goes to (499 - 199, 399 -
        // 149), that is (300, 250).
        move(owner.center() - rect().center());
    }
    show();
    repaint();
    m_nTimer = startTimer(kShowMilliseconds);
    return true;
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_Image);
}

void CSplashWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nTimer)
        HideSplash();
}
