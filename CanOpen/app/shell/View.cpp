/*
 * Keeps a view registered with at most one document, detaches it on destruction, and by default
 * repaints the widget on any update hint.
 */
#include "View.h"

#include "CanOpen4Doc.h"

CView::CView(QWidget* parent) : QWidget(parent) {}

CView::~CView() { SetDocument(nullptr); }

void CView::SetDocument(CCanOpen4Doc* doc)
{
    if (doc == m_document) return;
    if (m_document != nullptr) m_document->RemoveView(this);
    m_document = doc;
    if (m_document != nullptr) m_document->AddView(this);
}

void CView::OnUpdate(const void*, ViewHint, CObject*) { update(); }

void CView::OnActivateView(bool) {}
