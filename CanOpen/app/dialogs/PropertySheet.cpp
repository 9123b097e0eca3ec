/*
 * Runs a tabbed sheet and its pages. A page is initialized once, through EnsureInitialized: when
 * it is the first page added, or when its tab first becomes current. Each page signals changes to
 * its modified flag, and the sheet enables Apply while any page is modified. ApplyPages validates
 * every shown page before it applies any, then clears their modified flags and records whether an
 * OnApply reported a change.
 */
#include "PropertySheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CPropertyPage::CPropertyPage(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption) {}

void CPropertyPage::SetModified(bool modified)
{
    // Emits only on a real change, so repeated calls from each keystroke do not recheck the pages.
    if (m_modified == modified) return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void CPropertyPage::EnsureInitialized()
{
    // m_shown is set before OnInitDialog runs, so a tab change during it cannot start a second
    // initialization.
    if (m_shown) return;
    m_shown = true;
    OnInitDialog();
}

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    m_tabs = new QTabWidget(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    m_apply = buttons->button(QDialogButtonBox::Apply);
    m_apply->setText(QStringLiteral("&Apply"));
    m_apply->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPropertySheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPropertySheet::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] { ApplyPages(); });
    // GetPage returns null for indexes out of range, such as -1.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (CPropertyPage* page = GetPage(index)) page->EnsureInitialized();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (page == nullptr) return;
    m_pages.push_back(page);
    connect(page, &CPropertyPage::modifiedChanged, this, [this] { UpdateApplyButton(); });
    m_tabs->addTab(page, page->Caption());
    // The first page is the one visible when the sheet opens, so it is initialized now; the guard
    // in EnsureInitialized makes a second call do nothing.
    if (m_pages.size() == 1) page->EnsureInitialized();
}

int CPropertySheet::GetPageCount() const { return static_cast<int>(m_pages.size()); }

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_tabs->currentIndex()); }

void CPropertySheet::SetActivePage(int index) { m_tabs->setCurrentIndex(index); }

// Two passes. For example, with three shown pages where the second refuses, nothing is applied,
// tab 1 becomes active and its refused field gets the focus.
bool CPropertySheet::ApplyPages()
{
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = m_pages[static_cast<size_t>(i)];
        if (!page->WasShown()) continue;
        if (!page->Validate()) {
            SetActivePage(i);
            page->FocusRefusedField();
            return false;
        }
    }
    for (CPropertyPage* page : m_pages) {
        if (!page->WasShown()) continue;
        // m_changed stays true once set, so an Apply followed by Cancel still counts.
        if (page->OnApply()) m_changed = true;
        page->SetModified(false);
    }
    UpdateApplyButton();
    return true;
}

void CPropertySheet::accept()
{
    // A refused field keeps the sheet open.
    if (ApplyPages()) QDialog::accept();
}

void CPropertySheet::UpdateApplyButton()
{
    bool modified = false;
    for (const CPropertyPage* page : m_pages) modified = modified || page->IsModified();
    m_apply->setEnabled(modified);
}
