#pragma once
// Whether windows can be made partly transparent here, and the fading of one
// window. The settings sheet asks it whether to offer the navigator page; the
// navigator windows fade themselves through one of their own.
#include <QPointer>
#include <optional>

class QWidget;

class QSFaderEngine {
public:
    QSFaderEngine();
    virtual ~QSFaderEngine();
    QSFaderEngine(const QSFaderEngine&) = delete;
    QSFaderEngine& operator=(const QSFaderEngine&) = delete;

    // True on window systems that blend top-level windows (X11, Windows,
    // macOS); not on Wayland or the offscreen and minimal platforms.
    bool IsAvailable() const { return m_available; }
    // The window to fade: made a top-level tool window.
    void Attach(QWidget* window);
    QWidget* GetWindow() const { return m_window; }
    // Opacity 0 (clear) to 255 (solid); nothing when unavailable or the
    // window is gone.
    void SetAlpha(int alpha);

    // Tests decide the answer of every engine made afterwards; nullopt asks
    // the platform again.
    static void SetAvailableForTests(std::optional<bool> available);

private:
    QPointer<QWidget> m_window;
    bool m_available = false;
};
