#pragma once
// The pages of the "Project Settings" sheet over one project's network:
// Global (NMT master, baud rate, language), Sync (SYNC producer and its
// times), Output (export options), Logging (the program's log settings) and
// Extra (the project description). Further pages (the navigator's) are added
// by their own code through AddProjectSettingsPage.
#include <functional>

#include "DataExchangeBinder.h"
#include "ProjectSettings.h"
#include "PropertySheet.h"

class CCanOpen3Model;
class CCanOpen4Doc;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A page whose controls are exchanged through the binder.
class CSettingsPage : public CPropertyPage {
    Q_OBJECT
public:
    CSettingsPage(const QString& caption, const QString& description, QWidget* parent = nullptr);
    bool Validate() override;
    void FocusRefusedField() override;
    DataExchangeBinder& Binder() { return m_binder; }

protected:
    // Moves the page's values to its controls (save false) or back.
    virtual void DoDataExchange(CDataExchange& dx) = 0;
    bool UpdateData(bool save);
    QWidget* m_body;  // holds the page's controls under its description

private:
    DataExchangeBinder m_binder;
    int m_refusedField = -1;
};

class CGlobalProperties : public CSettingsPage {
    Q_OBJECT
public:
    explicit CGlobalProperties(CCanOpen3Model* model, QWidget* parent = nullptr);
    void OnInitDialog() override;
    bool OnApply() override;
    projectsettings::GlobalPage& Logic() { return m_logic; }

protected:
    void DoDataExchange(CDataExchange& dx) override { m_logic.DoDataExchange(dx); }

private:
    projectsettings::GlobalPage m_logic;
    QComboBox* m_master;
    QComboBox* m_baud;
    QComboBox* m_language;
};

class CSyncProperties : public CSettingsPage {
    Q_OBJECT
public:
    explicit CSyncProperties(CCanOpen3Model* model, QWidget* parent = nullptr);
    void OnInitDialog() override;
    bool OnApply() override;
    projectsettings::SyncPage& Logic() { return m_logic; }

protected:
    void DoDataExchange(CDataExchange& dx) override { m_logic.DoDataExchange(dx); }

private:
    // After a click: the check box and list as the logic left them, the
    // times when it changed them, the enables.
    void Show(bool times);
    projectsettings::SyncPage m_logic;
    QCheckBox* m_global;
    QComboBox* m_producer;
    QLineEdit* m_period;
    QLineEdit* m_window;
};

class COutputProperties : public CSettingsPage {
    Q_OBJECT
public:
    explicit COutputProperties(CCanOpen3Model* model, QWidget* parent = nullptr);
    void OnInitDialog() override;
    bool OnApply() override;

protected:
    void DoDataExchange(CDataExchange& dx) override { m_logic.DoDataExchange(dx); }

private:
    projectsettings::OutputPage m_logic;
};

class CLogProperties : public CSettingsPage {
    Q_OBJECT
public:
    explicit CLogProperties(QWidget* parent = nullptr);
    void OnInitDialog() override;
    bool OnApply() override;
    QPushButton* BrowseButton() const { return m_browse; }

protected:
    void DoDataExchange(CDataExchange& dx) override { m_logic.DoDataExchange(dx); }

private:
    void ApplyEnableRule();
    projectsettings::LogPage m_logic;
    QCheckBox* m_enable;
    QLabel* m_pathLabel;
    QLineEdit* m_path;
    QPushButton* m_browse;
    QLabel* m_extensionLabel;
    QLineEdit* m_extension;
};

class CExtraProperties : public CSettingsPage {
    Q_OBJECT
public:
    explicit CExtraProperties(CCanOpen3Model* model, QWidget* parent = nullptr);
    void OnInitDialog() override;
    bool OnApply() override;

protected:
    void DoDataExchange(CDataExchange& dx) override { m_logic.DoDataExchange(dx); }

private:
    projectsettings::ExtraPage m_logic;
    QPlainTextEdit* m_description;
};

// A further page of the sheet, made for the project's network each time the
// sheet opens. Pages that fade windows are offered only where windows can
// be made transparent.
using SettingsPageFactory = std::function<CPropertyPage*(CCanOpen3Model* model)>;
void AddProjectSettingsPage(SettingsPageFactory factory, bool needsLayeredWindows);

// "&Project options...": the sheet over doc's network; a change marks the
// project modified.
void RunProjectSettings(CCanOpen4Doc& doc, QWidget* parent);
