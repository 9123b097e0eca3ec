/*
 * A static application object calls InitInstance on construction and ExitInstance on destruction,
 * installing and removing the Qt ports when the dialog is built in.
 */
#include "FakeDllApp.h"

#ifdef LINTARO_WITH_DIALOG
#include "QtPorts.h"
#endif

namespace {
CFakeDllApp theApp;
}

CFakeDllApp::CFakeDllApp() { InitInstance(); }
CFakeDllApp::~CFakeDllApp() { ExitInstance(); }

int CFakeDllApp::InitInstance()
{
#ifdef LINTARO_WITH_DIALOG
    InstallQtPorts();
#endif
    return 1;
}

int CFakeDllApp::ExitInstance()
{
#ifdef LINTARO_WITH_DIALOG
    RemoveQtPorts();
#endif
    return 0;
}
