#pragma once
// The customize sheet (Tools, Customize): the toolbars page and the commands
// page, on which commands of the "File" toolbar and of the menu can be added
// to a toolbar. Nothing changes before OK.
#include <QDialog>
#include <map>
#include <vector>

#include "WinTypes.h"

class CMainFrame;
class QComboBox;
class QListWidget;
class QTabWidget;
class ToolBarsPage;

class CustomizeSheet : public QDialog {
    Q_OBJECT
public:
    explicit CustomizeSheet(CMainFrame* frame);

    // The commands a category offers: "File" the File toolbar's commands,
    // "Menu" the commands of the project menu.
    static std::vector<UINT> CategoryCommands(const QString& category);

    QTabWidget* Tabs() const { return m_tabs; }
    ToolBarsPage* ToolBars() const { return m_toolBarsPage; }
    QListWidget* Categories() const { return m_categories; }
    QListWidget* Commands() const { return m_commands; }
    QComboBox* TargetToolBar() const { return m_target; }

    // Adds the selected command to the chosen toolbar (in the working copy).
    void AddSelectedCommand();
    // Puts the default buttons back on the chosen toolbar (working copy).
    void ResetTargetToolBar();
    const std::vector<UINT>& PendingButtons(UINT toolBar) const { return m_buttons.at(toolBar); }

    // Applies the pages to the main window.
    void Apply();

private:
    void ShowCategory(int row);

    CMainFrame* m_frame;
    QTabWidget* m_tabs;
    ToolBarsPage* m_toolBarsPage;
    QListWidget* m_categories;
    QListWidget* m_commands;
    QComboBox* m_target;
    std::map<UINT, std::vector<UINT>> m_buttons;
};
