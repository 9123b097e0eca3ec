#pragma once
// A tabbed dialog of pages with OK, Cancel and Apply. A page builds its
// controls' values when it is first shown; OK and Apply first take and check
// every page that was shown, and only when all of them accept write them
// back, so a refused field leaves nothing half applied. Apply is enabled
// once the user changed something on a page.
#include <QDialog>
#include <QString>
#include <vector>

class QPushButton;
class QTabWidget;

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyPage(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    // Called when the page is shown for the first time.
    virtual void OnInitDialog() {}
    // Takes the controls into the page's values and checks them; false when
    // a field was refused (its message shown, the field focused).
    virtual bool Validate() { return true; }
    // Writes the page's values back; true when anything changed.
    virtual bool OnApply() { return false; }
    // Gives the field Validate refused the focus, once its page is shown.
    virtual void FocusRefusedField() {}

    // A user change on the page enables Apply.
    void SetModified(bool modified = true);
    bool IsModified() const { return m_modified; }
    bool WasShown() const { return m_shown; }
    // Shows the page's values the first time the page comes up.
    void EnsureInitialized();

signals:
    void modifiedChanged(bool modified);

private:
    QString m_caption;
    bool m_modified = false;
    bool m_shown = false;
};

class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    CPropertySheet(const QString& caption, QWidget* parent = nullptr);

    // The sheet takes the page.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;
    void SetActivePage(int index);
    QPushButton* ApplyButton() const { return m_apply; }

    // Validates, then applies every shown page; false when a page refused.
    bool ApplyPages();
    // Whether any Apply or OK of this sheet changed something.
    bool Changed() const { return m_changed; }

    void accept() override;

private:
    void UpdateApplyButton();

    QTabWidget* m_tabs;
    QPushButton* m_apply;
    std::vector<CPropertyPage*> m_pages;
    bool m_changed = false;
};
