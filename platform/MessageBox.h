#pragma once
// The message box as the model sees it: a port the application implements
// with a real dialog and tests implement with recorders and scripted answers.
#include <string>

#include "WinTypes.h"

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Style bits: buttons in the low nibble, icon in the next.
constexpr int MB_OK = 0x00000000;
constexpr int MB_OKCANCEL = 0x00000001;
constexpr int MB_ABORTRETRYIGNORE = 0x00000002;
constexpr int MB_YESNOCANCEL = 0x00000003;
constexpr int MB_YESNO = 0x00000004;
constexpr int MB_RETRYCANCEL = 0x00000005;
constexpr int MB_TYPEMASK = 0x0000000F;
constexpr int MB_ICONHAND = 0x00000010;
constexpr int MB_ICONERROR = MB_ICONHAND;
constexpr int MB_ICONQUESTION = 0x00000020;
constexpr int MB_ICONEXCLAMATION = 0x00000030;
constexpr int MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr int MB_ICONASTERISK = 0x00000040;
constexpr int MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr int MB_ICONMASK = 0x000000F0;
constexpr int MB_DEFBUTTON2 = 0x00000100;

class IMessageBoxPort {
public:
    virtual ~IMessageBoxPort() = default;
    // Shows text with the buttons and icon the style selects; returns IDOK,
    // IDCANCEL, IDYES, IDNO, ...
    virtual int Show(const std::string& text, int style) = 0;
};

// The process-wide port (set by the application, replaced by tests). Without
// one, boxes are not shown and the default button's result is returned:
// IDOK for OK styles, IDYES for Yes/No styles, IDRETRY for Retry/Cancel.
void SetMessageBoxPort(IMessageBoxPort* port);
IMessageBoxPort* GetMessageBoxPort();

// Shows a box through the port.
int AfxMessageBox(const std::string& text, int style = MB_OK);
