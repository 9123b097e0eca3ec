/*
 * Builds a header row: a 32×32 icon aligned to the top, and a word-wrapped label that takes all
 * remaining width.
 */
#include "DialogHeader.h"

#include <QHBoxLayout>
#include <QLabel>

#include "AppResources.h"

QHBoxLayout* MakeDialogHeader(UINT iconId, const QString& text)
{
    auto* icon = new QLabel;
    icon->setPixmap(AppIcon(iconId).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto* intro = new QLabel(text);
    intro->setWordWrap(true);
    auto* head = new QHBoxLayout;
    head->addWidget(icon);
    head->addWidget(intro, 1);
    return head;
}
