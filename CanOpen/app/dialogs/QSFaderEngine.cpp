/*
 * Each engine decides once, from the test override or else the platform name, whether windows can
 * be faded, and SetAlpha scales alpha into the attached window's opacity.
 */
#include "QSFaderEngine.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>

namespace {
// While this is empty, each new engine asks the platform.
std::optional<bool> g_availableForTests;

bool PlatformBlendsWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows") ||
           platform == QLatin1String("cocoa");
}
}  // namespace

QSFaderEngine::QSFaderEngine() : m_available(g_availableForTests.value_or(PlatformBlendsWindows())) {}

QSFaderEngine::~QSFaderEngine() = default;

void QSFaderEngine::SetAvailableForTests(std::optional<bool> available) { g_availableForTests = available; }

void QSFaderEngine::Attach(QWidget* window)
{
    m_window = window;
    if (window != nullptr) window->setWindowFlag(Qt::Tool, true);
}

void QSFaderEngine::SetAlpha(int alpha)
{
    if (!m_available || m_window == nullptr) return;
    // For example, alpha 128 gives about 0.502 opacity, and 300 is clamped to 1.0.
    m_window->setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
}
