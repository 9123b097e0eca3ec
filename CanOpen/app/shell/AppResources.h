#pragma once
// The program's own pictures (drawn for it, kept as SVG in the resources):
// icons and bitmaps by their resource ids, toolbar images by command id.
#include <QIcon>
#include <QPixmap>

#include "WinTypes.h"

// Makes the resources of the program's library available (once).
void InitAppResources();

// Icon resource id; a null icon when there is none.
QIcon AppIcon(UINT id);
// Bitmap resource id drawn at size (its own size when size is empty); a null
// pixmap when there is none.
QPixmap AppBitmap(UINT id, QSize size = QSize());
bool HasAppBitmap(UINT id);
// A bitmap resource known by name ("CHKBOXS"), as AppBitmap.
QPixmap AppBitmap(const char* name, QSize size = QSize());
// The toolbar image of a command; a null icon when it has none.
QIcon CommandIcon(UINT id);
