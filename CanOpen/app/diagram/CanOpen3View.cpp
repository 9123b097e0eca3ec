/*
 * Implements the diagram view. A CCanOpen3Viewport fills the widget, and the viewport's controller
 * is attached both to the document and to a Host adapter that routes the controller's requests to
 * the document, the main frame and the application. Menu command ids are mapped to diagram
 * commands with enable and check rules. Context menus are built from the application's menu
 * tables, and printing goes through replaceable dialog ports. The viewport owns the controller,
 * while the view and the document hold only raw pointers to it, so ResetModel and the destructor
 * clear the document's pointer before the controller can go away.
 */
#include "CanOpen3View.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include "CanDevice.h"
#include "CanOpen3Controller.h"
#include "CanOpen3Viewport.h"
#include "CanOpen4App.h"
#include "CanOpen4Doc.h"
#include "CommandIds.h"
#include "MainFrame.h"
#include "MenuTables.h"
#include "OutputControlBar.h"
#include "PrintSetup.h"
#include "ProjectWorkspaceWnd.h"
#include "QSNotifyMngr.h"

namespace {

// Pairs a menu command id with the diagram command it runs.
struct CommandMap {
    UINT id;
    DiagramCommand command;
};

// RegisterCommands turns each entry into an action that runs the command and a rule that takes the
// enabled and checked states from the controller.
constexpr CommandMap kCommands[] = {
    {cmd::ID_NEW_NODE, DiagramCommand::NewNode},
    {cmd::ID_NEW_GROUP, DiagramCommand::NewGroup},
    {cmd::ID_DELETE, DiagramCommand::Delete},
    {cmd::ID_OBJECT_DICTIONARY, DiagramCommand::ObjectDictionary},
    {cmd::ID_DEVICE_INFO, DiagramCommand::DeviceInfo},
    {cmd::ID_PLC_PARAMETERS, DiagramCommand::PlcParameters},
    {cmd::ID_MODULE_CONFIGURATION, DiagramCommand::ModuleConfiguration},
    {cmd::ID_CANOPEN_MANAGER, DiagramCommand::CanOpenManager},
    {cmd::ID_HEARTBEAT_CONFIG, DiagramCommand::HeartbeatConfig},
    {cmd::ID_EXPORT, DiagramCommand::Export},
    {cmd::ID_SELECT, DiagramCommand::Select},
    {cmd::ID_PAN, DiagramCommand::Pan},
    {cmd::ID_ZOOM, DiagramCommand::Zoom},
    {cmd::ID_ZOOM_FIT, DiagramCommand::ZoomToFit},
    {cmd::ID_ZOOM_SELECTION, DiagramCommand::ZoomToSelection},
};

}  // namespace

// What the controller asks of the project window, done through the
// document and the main window.
class CCanOpen3View::Host : public IDiagramHost {
public:
    // Holds a reference to the view. The view owns the Host through m_host, so the Host never
    // outlives it.
    explicit Host(CCanOpen3View& view) : view_(view) {}

    void UpdateAllViews(ViewHint hint, CObject* object) override
    {
        // The null sender means every view of the document gets the hint, this one included.
        if (CCanOpen4Doc* doc = view_.GetDocument()) doc->UpdateAllViews(nullptr, hint, object);
    }
    void SetModified() override
    {
        if (CCanOpen4Doc* doc = view_.GetDocument()) doc->SetModifiedFlag(true);
    }
    void ShowDevice(CCanDevice* device) override
    {
        CMainFrame* frame = MainFrame();
        if (frame == nullptr) return;
        // A wait cursor is shown while both bars load the device.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (ProjectWorkspaceWnd* workspace = frame->GetWorkspaceBar()) workspace->ShowDevice(device);
        if (OutputControlBar* output = frame->GetOutputBar()) output->ShowDevice(device);
        QApplication::restoreOverrideCursor();
    }
    void SendToMainFrame(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        if (CMainFrame* frame = MainFrame()) frame->SendMessage(msg, wParam, lParam);
    }
    void FireDeviceDeleted(CCanDevice* device) override
    {
        // Device deletion is announced through the application's notification manager.
        if (CCanOpen4App* app = CCanOpen4App::Instance()) app->GetNotifyMngr().Fire(NOTIFY_DEVICE_DELETED, device);
    }
    void CommandStatesChanged() override
    {
        if (CCanOpen4App* app = CCanOpen4App::Instance()) app->UpdateCommandStates();
    }

private:
    static CMainFrame* MainFrame()
    {
        CCanOpen4App* app = CCanOpen4App::Instance();
        return app != nullptr ? app->GetMainFrame() : nullptr;
    }
    CCanOpen3View& view_;
};

// The function object is built once on first use and returned by reference, so a test can assign
// another callable. The default runs a modal QPrintDialog and is true only when the dialog is
// accepted.
CCanOpen3View::PrintDialogPort& CCanOpen3View::PrintDialog()
{
    static PrintDialogPort port = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return port;
}

CCanOpen3View::PrintPreviewPort& CCanOpen3View::PrintPreview()
{
    // paint is captured by reference; this holds because exec blocks until the dialog closes,
    // inside this call.
    static PrintPreviewPort port = [](QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint) {
        QPrintPreviewDialog dialog(&printer, parent);
        // Every paintRequested from the preview calls paint with the preview's printer.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter* p) { paint(p); });
        dialog.exec();
    };
    return port;
}

// m_host is created in the initializer list, so it already exists when AttachController hands out
// m_host.get().
CCanOpen3View::CCanOpen3View(CCanOpen4Doc* doc, QWidget* parent) : CView(parent), m_host(std::make_unique<Host>(*this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the viewport fill the whole view.
    layout->setContentsMargins(0, 0, 0, 0);
    m_viewport = new CCanOpen3Viewport(this);
    layout->addWidget(m_viewport);
    connect(m_viewport, &CCanOpen3Viewport::contextMenuWanted, this, &CCanOpen3View::ShowContextMenu);

    // The order matters: AttachController reads GetDocument, and the controller only exists once
    // SetModel has made it.
    SetDocument(doc);
    if (doc != nullptr) {
        m_viewport->SetModel(doc->GetModel());
        // The model is also told which document holds it.
        doc->GetModel()->SetDocument(doc);
        AttachController();
    }
    // Commands are registered even without a document; their handlers then find no controller and
    // do nothing but repaint.
    RegisterCommands();
}

CCanOpen3View::~CCanOpen3View()
{
    // The document outlives the view: it must not keep the controller.
    if (CCanOpen4Doc* doc = GetDocument(); doc != nullptr && doc->GetController() == m_controller)
        doc->SetController(nullptr);
    // The viewport, and with it the controller, is a child widget that is destroyed after m_host.
    // The controller must therefore stop calling the Host first.
    if (m_controller != nullptr) m_controller->SetHost(nullptr);
}

void CCanOpen3View::AttachController()
{
    CCanOpen4Doc* doc = GetDocument();
    // The controller is null when the viewport has no model, and then the document gets null too.
    m_controller = m_viewport->GetController();
    if (m_controller != nullptr) {
        m_controller->SetDocument(doc);
        m_controller->SetHost(m_host.get());
    }
    if (doc != nullptr) doc->SetController(m_controller);
}

void CCanOpen3View::ResetModel()
{
    CCanOpen4Doc* doc = GetDocument();
    if (doc == nullptr) return;
    // The viewport deletes the old controller: nobody may keep it.
    if (doc->GetController() == m_controller) doc->SetController(nullptr);
    // SetModel deletes the old controller, so the pointer is dropped before that call.
    m_controller = nullptr;
    m_viewport->SetModel(doc->GetModel());
    AttachController();
}

void CCanOpen3View::RegisterCommands()
{
    for (const CommandMap& entry : kCommands) {
        const DiagramCommand command = entry.command;
        // The enable rule falls back to a default-constructed state when no controller exists.
        OnCommand(
            entry.id,
            [this, command] {
                if (m_controller != nullptr) m_controller->Run(command);
                // A command may change zoom or the extent, so the scroll bars are synced and the
                // diagram repainted after it.
                m_viewport->SyncScrollBars();
                m_viewport->viewport()->update();
            },
            [this, command](CCmdUI& ui) {
                const DiagramCommandState state =
                    m_controller != nullptr ? m_controller->GetCommandState(command) : DiagramCommandState{};
                ui.enabled = state.enabled;
                ui.checked = state.checked;
            });
    }
    OnCommand(cmd::ID_FILE_PRINT, [this] { OnPrint(false); });
    OnCommand(cmd::ID_FILE_PRINT_DIRECT, [this] { OnPrint(true); });
    OnCommand(cmd::ID_FILE_PRINT_PREVIEW, [this] { OnPrintPreview(); });
}

void CCanOpen3View::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    // Once the view is set up, the scroll bars are fitted to its real size.
    m_viewport->SyncScrollBars();
}

void CCanOpen3View::OnUpdate(const void* sender, ViewHint hint, CObject* object)
{
    CView::OnUpdate(sender, hint, object);
    m_viewport->viewport()->update();
}

void CCanOpen3View::OnActivateView(bool activate)
{
    if (activate)
        if (CCanOpen4App* app = CCanOpen4App::Instance(); app != nullptr && app->GetMainFrame() != nullptr)
            app->GetMainFrame()->SendMessage(WM_SELECT_PANE_TAB, 0, 0);
    CView::OnActivateView(activate);
}

void CCanOpen3View::ShowContextMenu(const QPoint& globalPos)
{
    if (m_controller == nullptr) return;
    const std::vector<MenuItemDef>* items = nullptr;
    // The controller decides which table the menu comes from; any other id shows no menu at all.
    switch (m_controller->GetContextMenuId()) {
    case DIAGRAM_MENU_GROUP: items = &GroupContextMenu()[0].items; break;
    case DIAGRAM_MENU_DEVICE: items = &ProjectMenu()[3].items; break;
    default: return;
    }
    QMenu menu(this);
    for (const MenuItemDef& item : *items) {
        if (item.kind == MenuItemDef::Kind::Separator) {
            menu.addSeparator();
            continue;
        }
        // Only commands and separators are shown; other kinds of entries are skipped.
        if (item.kind != MenuItemDef::Kind::Command) continue;
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        CCmdUI ui;
        // An item is enabled only when a handler answers the update query and sets ui.enabled.
        action->setEnabled(OnUpdateCmdMsg(item.id, ui) && ui.enabled);
        const UINT id = item.id;
        // Choosing an item goes through this view's command dispatch, so the same handlers as the
        // menu bar run.
        connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
    }
    menu.exec(globalPos);
}

void CCanOpen3View::PrintTo(QPrinter& printer)
{
    QPainter painter(&printer);
    // When the printer cannot be painted on, nothing is printed.
    if (!painter.isActive()) return;
    // The whole diagram is fitted into the painter's viewport, the printable page area.
    m_viewport->PaintWhole(painter, painter.viewport());
}

void CCanOpen3View::OnPrint(bool direct)
{
    QPrinter printer(QPrinter::HighResolution);
    // The session setup is applied before the dialog opens, so the dialog starts from it.
    ApplySessionSetup(printer);
    // A direct print skips the dialog; otherwise declining the dialog prints nothing.
    if (!direct && !PrintDialog()(printer, this)) return;
    PrintTo(printer);
}

void CCanOpen3View::OnPrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    ApplySessionSetup(printer);
    // The preview calls back with its own printer for each page image it wants.
    PrintPreview()(printer, this, [this](QPrinter* target) {
        if (target != nullptr) PrintTo(*target);
    });
}
