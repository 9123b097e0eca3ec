#include "VirtualDialog.h"

#include <QKeyEvent>

VirtualDialog::VirtualDialog(PdoTabView* view, QWidget* parent) : QWidget(parent), m_view(view)
{
    setAutoFillBackground(true);
    // The panes are laid out in dialog units of a small dialog font.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
}

void VirtualDialog::RecordSize(int width, int height)
{
    m_width = width;
    m_height = height;
    resize(width, height);
}

void VirtualDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->accept(); return;
    default: QWidget::keyPressEvent(event);
    }
}
