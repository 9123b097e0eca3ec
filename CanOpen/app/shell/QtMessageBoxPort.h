#pragma once
// The message-box port of the application: a modal QMessageBox with the icon
// and buttons the style bits select.
#include <QMessageBox>

#include "MessageBox.h"

class QWidget;

class QtMessageBoxPort : public IMessageBoxPort {
public:
    int Show(const std::string& text, int style) override;

    // The parts of a box a style asks for (also used by tests, which never
    // show a box).
    static QMessageBox::Icon IconForStyle(int style);
    // Buttons in their order on the box, each with the result it returns.
    struct Button {
        QMessageBox::StandardButton button;
        int result;
    };
    static std::vector<Button> ButtonsForStyle(int style);
    // The result when the box is closed without a button (Escape, close box).
    static int ResultWhenClosed(int style);
};
