/*
 * Turns a message-box style word into a modal QMessageBox: the icon and button bits are masked out
 * and mapped to Qt values, the box is run, and the clicked button is mapped back to its ID result.
 * Closing without a button falls back to a default chosen per style.
 */
#include "QtMessageBoxPort.h"

#include <QApplication>
#include <QPushButton>
#include <QSplashScreen>

#include "DisplayText.h"

QMessageBox::Icon QtMessageBoxPort::IconForStyle(int style)
{
    // Only the icon bits count; an unknown or absent icon gives no icon.
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

std::vector<QtMessageBoxPort::Button> QtMessageBoxPort::ButtonsForStyle(int style)
{
    // Any other button type falls back to a single OK button.
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

// Each type maps to the result of its cancel-like button: Yes/No has no Cancel, so No is used, and
// Abort/Retry/Ignore uses Abort.
int QtMessageBoxPort::ResultWhenClosed(int style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
    }
}

int QtMessageBoxPort::Show(const std::string& text, int style)
{
    // The splash window deletes itself when its time is up, and with it any
    // box it owns: a box shown at start-up must not belong to it.
    QWidget* parent = QApplication::activeWindow();
    if (qobject_cast<QSplashScreen*>(parent) != nullptr) parent = nullptr;
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Dorvane"));
    box.setText(ToDisplayText(text));
    box.setIcon(IconForStyle(style));
    const std::vector<Button> buttons = ButtonsForStyle(style);
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons) set |= b.button;
    box.setStandardButtons(set);
    // MB_DEFBUTTON2 picks the second button only when there is one: MB_YESNO with it defaults to
    // No, while a plain OK box stays on OK.
    const std::size_t defIndex = (style & MB_DEFBUTTON2) != 0 && buttons.size() > 1 ? 1 : 0;
    box.setDefaultButton(buttons[defIndex].button);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const Button& b : buttons)
        if (clicked != nullptr && clicked == box.button(b.button)) return b.result;
    return ResultWhenClosed(style);
}
