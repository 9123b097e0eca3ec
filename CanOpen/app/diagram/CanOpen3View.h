#pragma once
// The view of a project window's "Layout" tab: the network diagram. It ties
// the document, its network model, the viewport and the viewport's diagram
// controller together, runs the diagram's commands and prints the diagram.
#include <functional>
#include <memory>

#include "View.h"

class CCanOpen3Controller;
class CCanOpen3Viewport;
class QPrinter;

class CCanOpen3View : public CView {
    Q_OBJECT
public:
    explicit CCanOpen3View(CCanOpen4Doc* doc, QWidget* parent = nullptr);
    ~CCanOpen3View() override;

    CCanOpen3Viewport* GetViewport() const { return m_viewport; }
    CCanOpen3Controller* GetController() const { return m_controller; }
    // Gives the viewport another model; the view and the document learn the
    // new controller.
    void ResetModel();

    void OnInitialUpdate() override;
    void OnUpdate(const void* sender, ViewHint hint, CObject* object) override;
    void OnActivateView(bool activate) override;

    // Prints the whole diagram fitted to one page.
    void PrintTo(QPrinter& printer);

    // The print dialog, replaceable so that tests never wait on it; returns
    // whether to print.
    using PrintDialogPort = std::function<bool(QPrinter& printer, QWidget* parent)>;
    static PrintDialogPort& PrintDialog();
    // The print preview, replaceable likewise; it calls paint for every
    // page image it wants.
    using PrintPreviewPort =
        std::function<void(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint)>;
    static PrintPreviewPort& PrintPreview();

private:
    class Host;
    void AttachController();
    void RegisterCommands();
    void ShowContextMenu(const QPoint& globalPos);
    void OnPrint(bool direct);
    void OnPrintPreview();

    CCanOpen3Viewport* m_viewport = nullptr;
    CCanOpen3Controller* m_controller = nullptr;
    std::unique_ptr<Host> m_host;
};
