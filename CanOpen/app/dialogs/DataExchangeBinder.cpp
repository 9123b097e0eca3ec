/*
 * Connects the dialog-data exchange's IDialogFields calls to Qt widgets found by control id. Bind
 * records a widget under an id, and each Get/Set looks it up and casts it to the kinds it handles.
 * An unbound id, a destroyed widget (tracked by QPointer) or an unsupported type gives nothing
 * done, or an empty, 0 or -1 result. SetText remembers the bytes and the displayed text, so
 * GetText can return the exact bytes while the user leaves the text alone. Exchange builds a
 * CDataExchange over this binder, runs the callback and, on failure, moves the focus to the
 * refused field.
 */
#include "DataExchangeBinder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QValidator>

#include "DisplayText.h"

namespace {

// Refuses an edit that makes the text longer than the limit, unless the text
// was already longer: the user can shorten a long stored text but not grow it.
class MaxCharsValidator : public QValidator {
public:
    // m_length starts at the edit's current length and follows every textChanged, so validate
    // compares against the last accepted text rather than the one being tested.
    MaxCharsValidator(QLineEdit* edit, int max) : QValidator(edit), m_max(max), m_length(edit->text().size())
    {
        // The edit already holds the new text while it is validated, so the
        // length before the edit is followed here.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_length = text.size(); });
    }
    State validate(QString& input, int&) const override
    {
        // Example with a limit of 10 and a stored text of 14 characters: typing one more gives 15,
        // which is over 10 and over 14, so it is Invalid. Deleting to 13 is under 14, so it is
        // Acceptable, and m_length becomes 13.
        if (input.size() > m_max && input.size() > m_length) return Invalid;
        return Acceptable;
    }

private:
    int m_max;
    qsizetype m_length;
};

// Tries the widget kinds in turn and returns an empty string for any other kind. Buttons give
// their caption and combo boxes their current text.
QString WidgetText(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    return {};
}

void SetWidgetText(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setPlainText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
}

}  // namespace

// Rebinding an id replaces its entry, so any remembered bytes for the old widget are forgotten.
void DataExchangeBinder::Bind(int id, QWidget* widget) { m_fields[id] = Bound{widget, {}, {}, false}; }

QWidget* DataExchangeBinder::Widget(int id) const
{
    const auto it = m_fields.find(id);
    return it == m_fields.end() ? nullptr : it->second.widget.data();
}

// Returns true unless the callback marked a field as failed. A failure only moves the focus,
// because the message was already shown during the exchange.
bool DataExchangeBinder::Exchange(bool save, const std::function<void(CDataExchange&)>& exchange)
{
    CDataExchange dx(*this, save);
    exchange(dx);
    if (!dx.Failed()) return true;
    FocusField(dx.FailedField());
    return false;
}

std::string DataExchangeBinder::GetText(int id) const
{
    const auto it = m_fields.find(id);
    if (it == m_fields.end() || !it->second.widget) return {};
    const QString text = WidgetText(it->second.widget);
    // The stored bytes come back only while the widget still shows exactly what SetText put there.
    // Any other text is converted with toStdString, which gives UTF-8.
    if (it->second.hasBytes && text == it->second.shown) return it->second.bytes;
    return text.toStdString();
}

void DataExchangeBinder::SetText(int id, const std::string& text)
{
    const auto it = m_fields.find(id);
    if (it == m_fields.end() || !it->second.widget) return;
    const QString shown = ToDisplayText(text);
    SetWidgetText(it->second.widget, shown);
    // The original bytes are kept next to the displayed text, so a round trip through
    // ToDisplayText cannot alter an untouched value.
    it->second.bytes = text;
    // Read back what the widget holds, so a widget that normalises the text
    // (line ends in a one-line edit) still counts as unchanged.
    it->second.shown = WidgetText(it->second.widget);
    it->second.hasBytes = true;
}

int DataExchangeBinder::GetCheck(int id) const
{
    auto* w = Widget(id);
    // Check boxes give 2 for partially checked, 1 for checked and 0 otherwise. Other buttons give
    // only 1 or 0, and an unbound id gives 0.
    if (auto* c = qobject_cast<QCheckBox*>(w)) return static_cast<int>(c->checkState()) == Qt::PartiallyChecked ? 2
                                                      : c->isChecked() ? 1 : 0;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? 1 : 0;
    return 0;
}

void DataExchangeBinder::SetCheck(int id, int state)
{
    auto* w = Widget(id);
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        // State 2 makes the box tristate and shows the partial state. Any other nonzero state
        // checks the box, and 0 unchecks it.
        if (state == 2) {
            c->setTristate(true);
            c->setCheckState(Qt::PartiallyChecked);
        } else {
            c->setCheckState(state ? Qt::Checked : Qt::Unchecked);
        }
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setChecked(state != 0);
    }
}

int DataExchangeBinder::GetCurSel(int id) const
{
    auto* w = Widget(id);
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex();
    // A current row the user has deselected counts as no selection, so the result is -1 then as
    // well.
    if (auto* l = qobject_cast<QListWidget*>(w)) return l->currentItem() && l->currentItem()->isSelected() ? l->currentRow() : -1;
    return -1;
}

void DataExchangeBinder::SetCurSel(int id, int index)
{
    auto* w = Widget(id);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        // An index out of range clears the selection. For example, with 3 items an index of 3
        // becomes -1.
        c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
        if (index >= 0 && index < l->count())
            l->setCurrentRow(index);
        else
            l->setCurrentRow(-1);
    }
}

// Only a QLineEdit takes a limit; other widget kinds ignore the call.
void DataExchangeBinder::LimitText(int id, int max)
{
    if (auto* e = qobject_cast<QLineEdit*>(Widget(id))) {
        // One limit per edit: a second exchange replaces the validator.
        if (auto* old = dynamic_cast<const MaxCharsValidator*>(e->validator())) {
            // The edit drops its pointer before the old validator is deleted, then gets a new one
            // with the new limit and the current length.
            e->setValidator(nullptr);
            delete old;
        }
        e->setValidator(new MaxCharsValidator(e, max));
    }
}

void DataExchangeBinder::FocusField(int id) const
{
    QWidget* w = Widget(id);
    if (!w) return;
    // The focus comes first and then the whole text is selected, so the user can type over a
    // refused value at once.
    w->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->selectAll();
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit())
        c->lineEdit()->selectAll();
}
