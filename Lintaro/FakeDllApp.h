#pragma once
// The library's application object: one instance, set up when the library
// is loaded and taken down when it is unloaded. It connects the model to the
// dialog and the message box of the host program's UI.

class CFakeDllApp {
public:
    CFakeDllApp();
    ~CFakeDllApp();
    CFakeDllApp(const CFakeDllApp&) = delete;
    CFakeDllApp& operator=(const CFakeDllApp&) = delete;

    int InitInstance();
    int ExitInstance();
};
