#pragma once
// Dialog-data exchange: moves values between a dialog's working members and
// its controls, and on the way out checks them with the program's standard
// messages. Every dialog uses this one helper so that numbers and texts are
// refused the same way everywhere:
//   integers   signed decimal, blanks around allowed, else 61712
//   ranges     61714 "... between %1 and %2." with the bounds in decimal
//   bytes      unsigned decimal 0..255, else 61718
//   texts      61716 "... no more than %1 characters."; a longer stored text
//              is shown whole and refused on the way out, never cut.
// The exchange stops at the first failing field: the message is shown through
// the message-box port, later fields are not taken, and the failing field's id
// is kept so the Qt binder can give it the focus.
//
// Controls are reached by id through IDialogFields: the Qt binder implements
// it over real widgets, and Qt-free dialog logic and its tests use
// DialogFieldMap.
#include <map>
#include <optional>
#include <string>

#include "WinTypes.h"

// The message ids of the standard checks.
constexpr UINT IDS_DDX_PARSE_INT = 61712;
constexpr UINT IDS_DDX_INT_RANGE = 61714;
constexpr UINT IDS_DDX_STRING_SIZE = 61716;
constexpr UINT IDS_DDX_PARSE_BYTE = 61718;

// The controls of a dialog, by control id. Texts are byte strings as the model
// keeps them.
class IDialogFields {
public:
    virtual ~IDialogFields() = default;
    virtual std::string GetText(int id) const = 0;
    virtual void SetText(int id, const std::string& text) = 0;
    // Check boxes: 0 clear, 1 set, 2 indeterminate.
    virtual int GetCheck(int id) const = 0;
    virtual void SetCheck(int id, int state) = 0;
    // Lists and drop-downs: the selected position, -1 for none.
    virtual int GetCurSel(int id) const = 0;
    virtual void SetCurSel(int id, int index) = 0;
    // Keeps the user from typing more than max characters into an edit; a
    // longer text already in it stays whole.
    virtual void LimitText(int /*id*/, int /*max*/) {}
};

// Fields held in plain maps: the controls of Qt-free dialog logic and tests.
// A field never set reads as empty text, clear check and no selection.
class DialogFieldMap : public IDialogFields {
public:
    std::string GetText(int id) const override;
    void SetText(int id, const std::string& text) override { texts[id] = text; }
    int GetCheck(int id) const override;
    void SetCheck(int id, int state) override { checks[id] = state; }
    int GetCurSel(int id) const override;
    void SetCurSel(int id, int index) override { selections[id] = index; }
    void LimitText(int id, int max) override { limits[id] = max; }

    std::map<int, std::string> texts;
    std::map<int, int> checks;
    std::map<int, int> selections;
    std::map<int, int> limits;
};

// The standard reading of an integer field: optional blanks, an optional sign,
// decimal digits, optional blanks and nothing else. Empty for anything else,
// and for a number outside 32 bits.
std::optional<int> ParseDialogInt(const std::string& text);
// The same without a sign: decimal digits with blanks around, 0..0xFFFFFFFF.
std::optional<UINT> ParseDialogUInt(const std::string& text);
// The number of characters the user sees in a stored text: UTF-8 code points
// when the text is valid UTF-8, else one per byte.
size_t DialogTextLength(const std::string& text);

class CDataExchange {
public:
    // save false: members to controls; save true: controls to members, with
    // the checks.
    CDataExchange(IDialogFields& fields, bool save) : m_fields(fields), m_bSaveAndValidate(save) {}

    bool IsSaving() const { return m_bSaveAndValidate; }
    // Whether a check failed; after a failure every later call does nothing.
    bool Failed() const { return m_failed; }
    // The id of the failing field (the one to focus), -1 when none failed.
    int FailedField() const { return m_failed ? m_failedField : -1; }
    // The message id and text that were shown.
    UINT FailedMessageId() const { return m_failedMessageId; }
    const std::string& FailedMessage() const { return m_failedMessage; }

    // Exchanges a text, or a number as its decimal text.
    void Text(int id, std::string& value);
    void Text(int id, int& value);
    void Text(int id, UINT& value);
    void Text(int id, BYTE& value);
    // Exchanges a check box state.
    void Check(int id, int& value);
    // Exchanges the selected position of a list or drop-down (-1: none).
    void CBIndex(int id, int& index);

    // Rules on the value just exchanged: they check only while saving, and
    // name the field exchanged last.
    void MinMax(int value, int minValue, int maxValue);
    void MinMax(UINT value, UINT minValue, UINT maxValue);
    // While loading this also limits typing in the edit (without cutting).
    void MaxChars(const std::string& value, int maxChars);

    // Refuses the field exchanged last with a message of the dialog's own;
    // style as for a message box (the standard checks use the exclamation
    // icon).
    void Fail(UINT messageId, const std::string& text, int style);

private:
    bool Begin(int id);
    void FailStandard(UINT messageId, const std::string& text);

    IDialogFields& m_fields;
    const bool m_bSaveAndValidate;
    int m_lastField = -1;
    bool m_failed = false;
    int m_failedField = -1;
    UINT m_failedMessageId = 0;
    std::string m_failedMessage;
};
