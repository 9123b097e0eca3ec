#pragma once
// The rows (transmit side) or columns (receive side) a device shows in the
// PDO connection matrix: its PDOs of one direction, each with the objects it
// maps, and the objects that could still be mapped into one.
#include <map>
#include <string>
#include <vector>

#include "WinTypes.h"

class CObjDictNode;

// One pin: a caption and the dictionary entry it stands for (null for a PDO
// key and for the placeholder of a PDO that maps nothing).
struct PinEntry {
    PinEntry() = default;
    PinEntry(std::string text, CObjDictNode* value) : text(std::move(text)), value(value) {}

    std::string text;
    CObjDictNode* value = nullptr;

    // Pins are ordered by caption alone; PDO captions are "0x" and four
    // upper-case hexadecimal digits, so this is communication-index order.
    bool operator<(const PinEntry& other) const { return text < other.text; }
};

class DevicePins {
public:
    using PdoPinMap = std::map<PinEntry, std::vector<PinEntry>>;

    DevicePins() = default;
    virtual ~DevicePins() = default;

    // Empties both lists; the collapsed mark stays.
    void Clear();

    // One key per PDO of the direction ("0x%04X" of its communication index)
    // with the objects it maps, or one empty pin when it maps none.
    PdoPinMap& GetPdoMap() { return pdoMap; }
    const PdoPinMap& GetPdoMap() const { return pdoMap; }
    // Objects that may be mapped in this direction and are not mapped yet.
    std::vector<PinEntry>& GetMappableList() { return mappable; }
    const std::vector<PinEntry>& GetMappableList() const { return mappable; }

    // Whether the device's rows (or columns) are shown collapsed; kept by the
    // connection matrix.
    BYTE IsCollapsed() const { return collapsed; }
    void SetCollapsed(BYTE value) { collapsed = value; }

private:
    PdoPinMap pdoMap;
    std::vector<PinEntry> mappable;
    BYTE collapsed = 0;
};
