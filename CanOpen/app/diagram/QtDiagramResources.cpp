/*
 * Answers the diagram's resource questions from the program's own pictures. Symbol sizes come from
 * an SVG's default size, bitmaps from the application's table, and image files from whether Qt can
 * read them.
 */
#include "QtDiagramResources.h"

#include <QFile>
#include <QImageReader>
#include <QSvgRenderer>

#include "AppResources.h"
#include "DisplayText.h"

bool QtDiagramResources::LoadSymbol(UINT id, DiagramSymbolInfo& info)
{
    InitAppResources();
    QSvgRenderer symbol(QStringLiteral(":/res/symbol%1.svg").arg(id));
    // An id without a valid SVG reports false and leaves info untouched.
    if (!symbol.isValid()) return false;
    const QSize size = symbol.defaultSize();
    info.width = size.width();
    info.height = size.height();
    // One connection port in the middle: links are drawn centre to centre.
    info.ports = {DiagramPoint{size.width() / 2, size.height() / 2}};
    return true;
}

bool QtDiagramResources::HasBitmap(UINT id) { return HasAppBitmap(id); }

bool QtDiagramResources::CanLoadImageFile(const std::string& path)
{
    QImageReader reader(FromFilePath(path));
    return reader.canRead();
}
