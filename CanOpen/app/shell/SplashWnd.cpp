/*
 * A splash screen that deletes itself on close; a single-shot timer closes it, and a key or mouse
 * press closes it early while the timer is still running.
 */
#include "SplashWnd.h"

#include <QTimer>

SplashWnd::SplashWnd(const QPixmap& picture, int displayTimeMs)
    : QSplashScreen(picture, Qt::WindowStaysOnTopHint), m_timer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Dorvane"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_timer->setSingleShot(true);
    m_timer->setInterval(displayTimeMs);
    connect(m_timer, &QTimer::timeout, this, &QWidget::close);
}

void SplashWnd::Start()
{
    show();
    m_timer->start();
}

void SplashWnd::keyPressEvent(QKeyEvent*)
{
    if (m_timer->isActive()) close();
}

void SplashWnd::mousePressEvent(QMouseEvent*)
{
    if (m_timer->isActive()) close();
}
