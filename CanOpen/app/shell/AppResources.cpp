/*
 * Loads the program's SVG pictures from the Qt resource system, registering the resources before
 * each lookup. Icons are built from the resource files directly; bitmaps are rendered into
 * transparent pixmaps.
 */
#include "AppResources.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

void InitAppResources()
{
    // The static's initializer runs once, so Q_INIT_RESOURCE is called only on the first call.
    static const bool done = [] {
        Q_INIT_RESOURCE(dorvane);
        return true;
    }();
    (void)done;
}

namespace {

QString Path(const char* kind, UINT id)
{
    // E.g. kind "icon" and id 5 give ":/res/icon5.svg".
    return QStringLiteral(":/res/%1%2.svg").arg(QLatin1String(kind)).arg(id);
}

QIcon IconFrom(const QString& path)
{
    InitAppResources();
    if (!QFile::exists(path)) return QIcon();
    return QIcon(path);
}

}  // namespace

QIcon AppIcon(UINT id) { return IconFrom(Path("icon", id)); }

QIcon CommandIcon(UINT id) { return IconFrom(Path("cmd", id)); }

bool HasAppBitmap(UINT id)
{
    InitAppResources();
    return QFile::exists(Path("bitmap", id));
}

namespace {

QPixmap Render(const QString& path, QSize size)
{
    InitAppResources();
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return QPixmap();
    // An empty size means the SVG's default size.
    if (size.isEmpty()) size = renderer.defaultSize();
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

}  // namespace

QPixmap AppBitmap(UINT id, QSize size) { return Render(Path("bitmap", id), size); }

QPixmap AppBitmap(const char* name, QSize size)
{
    return Render(QStringLiteral(":/res/bitmap%1.svg").arg(QLatin1String(name)), size);
}
