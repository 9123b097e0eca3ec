/*
 * Stores a text list's number and its index-to-text table; every accessor passes straight through
 * to the table or the field.
 */
#include "ParamText.h"

CParamText::CParamText() = default;
CParamText::~CParamText() = default;

void CParamText::id(int id) { id_ = id; }
int CParamText::id() const { return id_; }

void CParamText::SetText(std::uint32_t index, const std::string& text) { texts_.SetAt(index, text); }
const std::string* CParamText::GetText(std::uint32_t index) const { return texts_.Lookup(index); }
const CParamText::TextTable& CParamText::GetTexts() const { return texts_; }
