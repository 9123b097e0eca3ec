#pragma once
// The start-up picture: on top of everything, closes itself after its time or
// at the first mouse-button or key press.
#include <QSplashScreen>

class QTimer;

class SplashWnd : public QSplashScreen {
    Q_OBJECT
public:
    SplashWnd(const QPixmap& picture, int displayTimeMs);
    // Shows the window and starts its timer.
    void Start();
    QTimer* Timer() const { return m_timer; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTimer* m_timer;
};
