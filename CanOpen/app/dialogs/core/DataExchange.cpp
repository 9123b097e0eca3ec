/*
 * Implements the exchange between a dialog's members and its controls behind IDialogFields,
 * together with the parsers its checks rely on. Each exchange call goes through Begin, which
 * records the field for later rule calls and returns false once any check has failed, so the first
 * failure ends the whole exchange. Failures go through Fail, which shows the message once and
 * keeps the field, message id and text for the caller. Numbers are read by one shared digit
 * scanner, and the message texts get their bounds through a small %1/%2 substitution.
 */
#include "DataExchange.h"

#include <cstdint>

#include "MessageBox.h"
#include "StringTable.h"

namespace {

// The six blanks of isspace in the C locale, tested directly so the result depends neither on the
// locale nor on whether char is signed.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The digits of text between its surrounding blanks, after an optional sign
// when signs are allowed; empty when anything but digits is left.
std::optional<std::uint64_t> ParseDigits(const std::string& text, bool allowSign, bool& negative)
{
    // Example: " -42 " with signs allowed trims to "-42", sets negative and yields 42; a lone "-",
    // "4 2" or "" yield empty.
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    negative = false;
    if (allowSign && begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    if (begin == end) return std::nullopt;
    std::uint64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        // After the clamp the value is at most 0x1FFFFFFFF, so the next multiply stays far below
        // 64 bits, and a clamped result is still above every bound the callers accept.
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Anything past 32 bits is refused; stop before the sum can wrap.
        if (value > 0x1FFFFFFFFull) value = 0x1FFFFFFFFull;
    }
    return value;
}

// The text with "%1" and "%2" replaced.
std::string FormatArgs(const std::string& pattern, const std::string& a1, const std::string& a2 = {})
{
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Only %1 and %2 are replaced. Any other % and a trailing % are copied as they are, and a
        // substituted argument is not scanned again.
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            out += pattern[i + 1] == '1' ? a1 : a2;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace

std::optional<int> ParseDialogInt(const std::string& text)
{
    bool negative = false;
    const auto digits = ParseDigits(text, true, negative);
    if (!digits) return std::nullopt;
    if (negative) {
        // The negative bound is one larger than the positive one: "-2147483648" is accepted and
        // built through a 64-bit negation so no int overflow occurs, while "2147483648" is
        // refused.
        if (*digits > 0x80000000ull) return std::nullopt;
        return static_cast<int>(-static_cast<std::int64_t>(*digits));
    }
    if (*digits > 0x7FFFFFFFull) return std::nullopt;
    return static_cast<int>(*digits);
}

std::optional<UINT> ParseDialogUInt(const std::string& text)
{
    bool negative = false;
    const auto digits = ParseDigits(text, false, negative);
    // No sign is allowed here, so "+5" and "-0" are refused.
    if (!digits || *digits > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<UINT>(*digits);
}

size_t DialogTextLength(const std::string& text)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length; 0 marks a stray continuation byte or a byte of
        // F8 and above, and lead bytes C0 and C1 are refused too. For example "caf\xC3\xA9" counts
        // 4, while a lone \xC3 at the end makes the whole text count as its byte length.
        size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || (len == 2 && b < 0xC2) || i + len > text.size()) return text.size();
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return text.size();
        i += len;
        ++count;
    }
    return count;
}

std::string DialogFieldMap::GetText(int id) const
{
    const auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
}

int DialogFieldMap::GetCheck(int id) const
{
    const auto it = checks.find(id);
    return it == checks.end() ? 0 : it->second;
}

int DialogFieldMap::GetCurSel(int id) const
{
    const auto it = selections.find(id);
    return it == selections.end() ? -1 : it->second;
}

bool CDataExchange::Begin(int id)
{
    // Returning false lets every exchange method bail out before touching either side once a check
    // has failed.
    if (m_failed) return false;
    m_lastField = id;
    return true;
}

void CDataExchange::Fail(UINT messageId, const std::string& text, int style)
{
    // Only the first failure is shown and recorded. The field comes from the last Begin, so a rule
    // called right after an exchange names that field.
    if (m_failed) return;
    AfxMessageBox(text, style);
    m_failed = true;
    m_failedField = m_lastField;
    m_failedMessageId = messageId;
    m_failedMessage = text;
}

void CDataExchange::FailStandard(UINT messageId, const std::string& text)
{
    Fail(messageId, text, MB_OK | MB_ICONEXCLAMATION);
}

void CDataExchange::Text(int id, std::string& value)
{
    if (!Begin(id)) return;
    if (m_bSaveAndValidate)
        value = m_fields.GetText(id);
    else
        m_fields.SetText(id, value);
}

void CDataExchange::Text(int id, int& value)
{
    if (!Begin(id)) return;
    // Loading writes the decimal text and only saving parses; on a parse error value keeps its
    // previous content.
    if (!m_bSaveAndValidate) {
        m_fields.SetText(id, std::to_string(value));
        return;
    }
    if (const auto parsed = ParseDialogInt(m_fields.GetText(id)))
        value = *parsed;
    else
        FailStandard(IDS_DDX_PARSE_INT, LoadStringById(IDS_DDX_PARSE_INT));
}

void CDataExchange::Text(int id, UINT& value)
{
    if (!Begin(id)) return;
    if (!m_bSaveAndValidate) {
        m_fields.SetText(id, std::to_string(value));
        return;
    }
    if (const auto parsed = ParseDialogUInt(m_fields.GetText(id)))
        value = *parsed;
    else
        FailStandard(IDS_DDX_PARSE_INT, LoadStringById(IDS_DDX_PARSE_INT));
}

void CDataExchange::Text(int id, BYTE& value)
{
    if (!Begin(id)) return;
    if (!m_bSaveAndValidate) {
        m_fields.SetText(id, std::to_string(value));
        return;
    }
    const auto parsed = ParseDialogUInt(m_fields.GetText(id));
    // Bytes share the unsigned parser and add the 0..255 bound, so "256" fails with the byte
    // message, not the range message.
    if (parsed && *parsed <= 255)
        value = static_cast<BYTE>(*parsed);
    else
        FailStandard(IDS_DDX_PARSE_BYTE, LoadStringById(IDS_DDX_PARSE_BYTE));
}

void CDataExchange::Check(int id, int& value)
{
    if (!Begin(id)) return;
    if (m_bSaveAndValidate)
        value = m_fields.GetCheck(id);
    else
        m_fields.SetCheck(id, value);
}

void CDataExchange::CBIndex(int id, int& index)
{
    if (!Begin(id)) return;
    if (m_bSaveAndValidate)
        index = m_fields.GetCurSel(id);
    else
        m_fields.SetCurSel(id, index);
}

void CDataExchange::MinMax(int value, int minValue, int maxValue)
{
    // Range rules run only while saving, and an earlier failure skips them, so a value that failed
    // to parse is never range-checked.
    if (m_failed || !m_bSaveAndValidate) return;
    if (value < minValue || value > maxValue)
        FailStandard(IDS_DDX_INT_RANGE, FormatArgs(LoadStringById(IDS_DDX_INT_RANGE), std::to_string(minValue),
                                                   std::to_string(maxValue)));
}

void CDataExchange::MinMax(UINT value, UINT minValue, UINT maxValue)
{
    if (m_failed || !m_bSaveAndValidate) return;
    if (value < minValue || value > maxValue)
        FailStandard(IDS_DDX_INT_RANGE, FormatArgs(LoadStringById(IDS_DDX_INT_RANGE), std::to_string(minValue),
                                                   std::to_string(maxValue)));
}

void CDataExchange::MaxChars(const std::string& value, int maxChars)
{
    if (m_failed) return;
    if (!m_bSaveAndValidate) {
        // While loading, the limit goes to the field exchanged last; before any exchange (-1)
        // nothing is limited.
        if (m_lastField >= 0) m_fields.LimitText(m_lastField, maxChars);
        return;
    }
    // A negative limit acts as zero, so any non-empty text fails; the length is in characters as
    // DialogTextLength counts them.
    if (DialogTextLength(value) > static_cast<size_t>(maxChars < 0 ? 0 : maxChars))
        FailStandard(IDS_DDX_STRING_SIZE,
                     FormatArgs(LoadStringById(IDS_DDX_STRING_SIZE), std::to_string(maxChars)));
}
