#pragma once
// The Qt side of the dialog-data exchange: binds control ids to the widgets of
// a dialog and runs an exchange over them. On a refused field it gives that
// widget the focus with its text selected (the message was already shown).
//
// Texts go to the widgets decoded for display and come back as the bytes they
// were when the user did not change them, so an untouched Windows-1252 text is
// written back byte for byte; an edited text comes back as UTF-8.
//
// A text limit set by the exchange keeps the user from typing past it, but a
// longer text already stored is shown whole (QLineEdit::setMaxLength would
// cut it silently).
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <string>

#include "DataExchange.h"

class QWidget;

class DataExchangeBinder : public IDialogFields {
public:
    DataExchangeBinder() = default;
    DataExchangeBinder(const DataExchangeBinder&) = delete;
    DataExchangeBinder& operator=(const DataExchangeBinder&) = delete;

    // Binds id to a widget: QLineEdit, QPlainTextEdit, QTextEdit or QLabel
    // (texts), QAbstractButton (checks), QComboBox or QListWidget (selections;
    // an editable QComboBox also exchanges its text).
    void Bind(int id, QWidget* widget);
    QWidget* Widget(int id) const;

    // Runs exchange over the bound widgets. Saving: on a refused field the
    // widget gets the focus and false is returned.
    bool Exchange(bool save, const std::function<void(CDataExchange&)>& exchange);

    std::string GetText(int id) const override;
    void SetText(int id, const std::string& text) override;
    int GetCheck(int id) const override;
    void SetCheck(int id, int state) override;
    int GetCurSel(int id) const override;
    void SetCurSel(int id, int index) override;
    void LimitText(int id, int max) override;

    // Gives the widget of id the focus and selects its whole text.
    void FocusField(int id) const;

private:
    struct Bound {
        QPointer<QWidget> widget;
        std::string bytes;   // last text set, as bytes
        QString shown;       // the same text as shown
        bool hasBytes = false;
    };
    std::map<int, Bound> m_fields;
};
