/*
 * Builds a project window as an MDI subwindow holding a bottom tab widget, with the diagram view
 * at tab 0 and the connection grid at tab 1, and links the window and its document to each other.
 * Tab switches tell the outgoing and incoming views of their activation and refresh the command
 * states. Window activation refreshes the main window's panes through the document. The close box
 * never closes the window itself: it hands the request to the application, and only
 * CloseForDocument lets a close through.
 */
#include "ChildFrame.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

#include "CanOpen4App.h"
#include "CanOpen3View.h"
#include "CanOpen4Doc.h"
#include "GridViewEx.h"
#include "View.h"

namespace {
constexpr int kLayoutTab = 0;
constexpr int kConnectionsTab = 1;
}  // namespace

CChildFrame::CChildFrame(CCanOpen4Doc* doc, QWidget* parent) : QMdiSubWindow(parent), m_document(doc)
{
    // With this off, close() hides the frame without deleting it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_tabs = new QTabWidget(this);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(new CCanOpen3View(doc), QStringLiteral("Layout"));
    auto* connections = new CGridViewEx;
    connections->SetDocument(doc);
    m_tabs->addTab(connections, QStringLiteral("Connections"));
    // The tab starts disabled; the document's UpdateConnectionsTab enables it once the network
    // holds a device.
    m_tabs->setTabEnabled(kConnectionsTab, false);
    m_tabs->setCurrentIndex(kLayoutTab);
    setWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CChildFrame::OnTabChanged);

    if (m_document != nullptr) {
        m_document->SetFrame(this);
        connect(m_document, &CCanOpen4Doc::titleChanged, this, &CChildFrame::UpdateTitle);
    }
    UpdateTitle();
}

CChildFrame::~CChildFrame()
{
    if (m_document != nullptr && m_document->GetFrame() == this) m_document->SetFrame(nullptr);
}

CView* CChildFrame::GetLayoutView() const { return dynamic_cast<CView*>(m_tabs->widget(kLayoutTab)); }

CView* CChildFrame::GetConnectionsView() const { return dynamic_cast<CView*>(m_tabs->widget(kConnectionsTab)); }

CView* CChildFrame::GetActiveTabView() const { return dynamic_cast<CView*>(m_tabs->currentWidget()); }

bool CChildFrame::IsConnectionsTabActive() const { return m_tabs->currentIndex() == kConnectionsTab; }

void CChildFrame::EnableConnectionsTab(bool enable)
{
    // Moves to Layout first, so a disabled tab is never the current one; that switch runs
    // OnTabChanged, which deactivates the grid view.
    if (!enable && IsConnectionsTabActive()) m_tabs->setCurrentIndex(kLayoutTab);
    m_tabs->setTabEnabled(kConnectionsTab, enable);
}

bool CChildFrame::IsConnectionsTabEnabled() const { return m_tabs->isTabEnabled(kConnectionsTab); }

void CChildFrame::ActivateFrame()
{
    showMaximized();
    if (mdiArea() != nullptr) mdiArea()->setActiveSubWindow(this);
}

void CChildFrame::OnMDIActivate(bool activate)
{
    // Deactivation only empties the panes, while activation also announces this project's devices
    // and connected PDOs again.
    if (m_document != nullptr) m_document->RefreshPanes(!activate);
    if (CView* view = GetActiveTabView()) view->OnActivateView(activate);
}

void CChildFrame::OnTabChanged(int index)
{
    // currentChanged passes only the new index, so m_activeTab still names the previous tab here;
    // it starts at 0, matching the initial Layout tab.
    if (auto* old = dynamic_cast<CView*>(m_tabs->widget(m_activeTab)); old != nullptr && m_activeTab != index)
        old->OnActivateView(false);
    m_activeTab = index;
    if (CView* view = GetActiveTabView()) view->OnActivateView(true);
    if (CCanOpen4App* app = CCanOpen4App::Instance()) app->UpdateCommandStates();
}

void CChildFrame::UpdateTitle()
{
    setWindowTitle(m_document != nullptr ? m_document->GetTitle() : QString());
    if (CCanOpen4App* app = CCanOpen4App::Instance()) app->UpdateFrameTitle();
}

void CChildFrame::CloseForDocument()
{
    m_closing = true;
    close();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // m_closing means the document has already decided to close; a frame without a document simply
    // closes.
    if (m_closing || m_document == nullptr) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // The close box asks the document, which may keep the project open; the
    // frame is taken down by the document once it has closed, after this
    // event has returned.
    event->ignore();
    QPointer<CCanOpen4Doc> doc = m_document;
    // The QPointer becomes null if the document is destroyed before the timer fires, and the
    // request is then dropped.
    QTimer::singleShot(0, [doc] {
        CCanOpen4App* app = CCanOpen4App::Instance();
        if (doc != nullptr && app != nullptr) app->CloseDocument(doc);
    });
}
