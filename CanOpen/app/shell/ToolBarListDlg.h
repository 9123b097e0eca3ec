#pragma once
// The toolbar list (View, Toolbar): which toolbars are shown and the toolbar
// options. It ends with OK, Cancel or its Customize button, after which the
// customize sheet follows.
#include <QDialog>
#include <QWidget>

#include "MainFrame.h"

class QCheckBox;
class QListWidget;

// The list of toolbars with their visibility and the three options; shared
// by the toolbar list and the customize sheet. Changes stay in the page
// until Apply.
class ToolBarsPage : public QWidget {
    Q_OBJECT
public:
    explicit ToolBarsPage(CMainFrame* frame, QWidget* parent = nullptr);
    void Apply();

    QListWidget* List() const { return m_list; }
    QCheckBox* ToolTipsBox() const { return m_toolTips; }
    QCheckBox* CoolLookBox() const { return m_coolLook; }
    QCheckBox* LargeButtonsBox() const { return m_largeButtons; }

private:
    CMainFrame* m_frame;
    QListWidget* m_list;
    QCheckBox* m_toolTips;
    QCheckBox* m_coolLook;
    QCheckBox* m_largeButtons;
};

class ToolBarListDlg : public QDialog {
    Q_OBJECT
public:
    explicit ToolBarListDlg(CMainFrame* frame);
    ToolBarsPage* Page() const { return m_page; }
    void Apply() { m_page->Apply(); }

private:
    ToolBarsPage* m_page;
};
