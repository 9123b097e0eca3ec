#pragma once
// Base of the views a project window shows in its tabs: a widget attached to
// one document, told of the document's view hints and of its activation, and
// the first stop of a command's route while it is the active view.
#include <QWidget>

#include "AppMessages.h"
#include "CmdTarget.h"

class CCanOpen4Doc;
class CObject;

class CView : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    explicit CView(QWidget* parent = nullptr);
    ~CView() override;

    CCanOpen4Doc* GetDocument() const { return m_document; }
    // Attaches the view to doc (and detaches it from the previous one).
    void SetDocument(CCanOpen4Doc* doc);

    // Called once after the frame is built and the document is loaded.
    virtual void OnInitialUpdate() {}
    // A hint of the document's update of all views; sender is the view that
    // caused it (never this one).
    virtual void OnUpdate(const void* sender, ViewHint hint, CObject* object);
    // The view became (activate) or stopped being the active view.
    virtual void OnActivateView(bool activate);

private:
    CCanOpen4Doc* m_document = nullptr;
};
