#pragma once
// The head row several dialogs open with: their icon at the top left and an
// explaining text beside it, wrapped.
#include <QString>

#include "WinTypes.h"

class QHBoxLayout;

QHBoxLayout* MakeDialogHeader(UINT iconId, const QString& text);
