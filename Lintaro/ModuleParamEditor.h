#pragma once
// What the module parameter dialog shows and how its OK is carried out, kept
// apart from the widgets: one row per parameter reference of the module (from
// reference number 2 on), the row's name, its value text or its choices, and
// the check and write of the values the user leaves in the cells.
#include <cstdint>
#include <string>
#include <vector>

#include "Parameter.h"

class CModule;

struct ModuleParamRow {
    int ref = 0;              // reference number k; the row is grid row k - 1
    bool defined = false;     // false when the reference names no definition
    std::string name;
    int value = 0;            // the value read from the module's bytes
    bool hasList = false;     // the value is picked from a text list
    std::vector<std::string> choices;         // texts by ascending index
    std::vector<std::uint32_t> choiceIndices;  // their indices
    int selected = -1;        // the choice showing the value, -1 without texts
    std::string text;         // the value formatted by type, for typed rows
};

class ModuleParamEditor {
public:
    explicit ModuleParamEditor(CModule& module);

    // Rows of the grid: one per entry of the module's reference table. The
    // last one stays empty, since reference 1 has no row.
    int GetRowCount() const { return rowCount_; }
    // Rows for references 2 ... rowCount, in order.
    const std::vector<ModuleParamRow>& GetRows() const { return rows_; }

    // Takes the value cell texts, one per row of GetRows (a chosen text for a
    // list row). When a value lies outside its parameter's limits, message
    // holds the text to show, nothing changes and the result is false.
    // Otherwise every row's value is written at its own reference.
    bool Apply(const std::vector<std::string>& cellTexts, std::string& message);

    // "%u" or "%i" of the bits the type uses.
    static std::string FormatValue(MOD_DATA_TYPE type, int value);
    // The limit check of a value: it must fit the type and bit field, be one
    // of the file's allowed values when it lists them, and lie within the
    // file's range when it gives one. Unsigned types compare unsigned.
    static bool WithinLimits(const CParameter& param, std::uint32_t value);

private:
    CModule& module_;
    int rowCount_ = 0;
    std::vector<ModuleParamRow> rows_;
};
