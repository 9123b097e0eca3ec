#pragma once
// One text list of a module description file: texts by index, offered as the
// choices of a parameter that refers to the list.
#include <cstdint>
#include <string>

#include "KeyedTable.h"
#include "LintaroApi.h"

class LINTARO_API CParamText {
public:
    using TextTable = KeyedTable<std::uint32_t, std::string>;

    CParamText();
    virtual ~CParamText();

    // The list's number.
    void id(int id);
    int id() const;

    // A later text with the same index replaces the earlier one.
    void SetText(std::uint32_t index, const std::string& text);
    const std::string* GetText(std::uint32_t index) const;
    const TextTable& GetTexts() const;

private:
    TextTable texts_;
    int id_ = 0;
};
