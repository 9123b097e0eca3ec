/*
 * Connects the library's message box and module dialog ports to Qt: InstallQtPorts points both
 * ports at file-scope objects, and RemoveQtPorts clears each one only while it still points at
 * them. The message port maps style bits to a QMessageBox icon and buttons, then maps the pressed
 * button back to an ID result. Both ports fall back when the process has no QApplication.
 */
#include "QtPorts.h"

#include <dlfcn.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <string>

#include "FileText.h"
#include "MessageBox.h"
#include "ModuleDialogPort.h"
#include "ModulePropDlg.h"

namespace {

// Message boxes take the library's file name without its extension as title.
QString LibraryTitle()
{
    Dl_info info{};
    std::string name = "lintaro";
    // dladdr on a function of this library finds the shared object that holds it; when it fails,
    // the default name stays.
    if (dladdr(reinterpret_cast<void*>(&InstallQtPorts), &info) && info.dli_fname) {
        name = info.dli_fname;
        const std::size_t slash = name.find_last_of('/');
        if (slash != std::string::npos) name = name.substr(slash + 1);
        const std::size_t dot = name.find('.');
        // Cuts at the first dot, so all extensions go at once; a name that starts with a dot is
        // kept whole.
        if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    }
    return QString::fromStdString(name);
}

// instance() is null with no application, and qobject_cast fails for a QCoreApplication or
// QGuiApplication, so both cases count as having no widgets.
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

class CQtMessagePort : public IMessageBoxPort {
public:
    int Show(const std::string& text, int style) override
    {
        // A program without widgets (a command-line host) still gets the text.
        if (!HaveWidgets()) {
            std::fprintf(stderr, "%s\n", text.c_str());
            return IDOK;
        }
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        switch (style & MB_ICONMASK) {
        case MB_ICONHAND: icon = QMessageBox::Critical; break;
        case MB_ICONQUESTION: icon = QMessageBox::Question; break;
        case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
        case MB_ICONASTERISK: icon = QMessageBox::Information; break;
        default: break;
        }
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
        case MB_ABORTRETRYIGNORE: buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
        case MB_YESNOCANCEL: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; break;
        case MB_RETRYCANCEL: buttons = QMessageBox::Retry | QMessageBox::Cancel; break;
        default: break;
        }
        QMessageBox box(icon, LibraryTitle(), FromFileText(text), buttons);
        switch (box.exec()) {
        case QMessageBox::Cancel: return IDCANCEL;
        case QMessageBox::Abort: return IDABORT;
        case QMessageBox::Retry: return IDRETRY;
        case QMessageBox::Ignore: return IDIGNORE;
        case QMessageBox::Yes: return IDYES;
        case QMessageBox::No: return IDNO;
        // Ok and every result not listed above give IDOK.
        default: return IDOK;
        }
    }
};

class CQtModuleDialogPort : public IModuleDialogPort {
public:
    bool RunModuleDialog(CModel& model, CModule& module) override
    {
        // Without a QApplication the dialog is not shown, and the result is false, as for Cancel.
        if (!HaveWidgets()) return false;
        CModulePropDlg dialog(&model, &module, nullptr);
        return dialog.exec() == QDialog::Accepted;
    }
};

// Static storage keeps these objects alive for the whole run, so the pointers handed to the ports
// remain usable until static destruction.
CQtMessagePort g_messagePort;
CQtModuleDialogPort g_dialogPort;

}  // namespace

void InstallQtPorts()
{
    SetMessageBoxPort(&g_messagePort);
    SetModuleDialogPort(&g_dialogPort);
}

void RemoveQtPorts()
{
    // Clears a port only if it still points at our object, so a port set later by a test or
    // another host is left in place.
    if (GetMessageBoxPort() == &g_messagePort) SetMessageBoxPort(nullptr);
    if (GetModuleDialogPort() == &g_dialogPort) SetModuleDialogPort(nullptr);
}
