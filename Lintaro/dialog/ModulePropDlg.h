#pragma once
// The modal dialog in which the user edits the parameters of one module: one
// grid row per parameter, its name and its value, typed or picked from the
// parameter's text list. OK checks the values against their limits and writes
// them into the module's bytes; Cancel leaves the bytes alone.
#include <QDialog>

#include "ModuleParamEditor.h"

class CModel;
class CModule;
class CPropGridWnd;
class QShowEvent;

class CModulePropDlg : public QDialog {
public:
    CModulePropDlg(CModel* model, CModule* module, QWidget* parent = nullptr);

    CPropGridWnd* GetGrid() const { return grid; }
    int GetRowCount() const { return rowCount; }

    // OK: checks and applies the values; a value outside its limits keeps
    // the dialog open.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // The value cell texts of the editor's rows, in order.
    std::vector<std::string> CellTexts() const;

    CPropGridWnd* grid = nullptr;
    CModel* model;
    CModule* module;
    int rowCount = 0;
    ModuleParamEditor editor;
};
