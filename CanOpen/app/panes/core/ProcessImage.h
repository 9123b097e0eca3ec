#pragma once
// The process image of a CANopen manager: where each object mapped into one
// of its PDOs lands in the PLC's input or output area, with the partners and
// their object names, and the text file written from it. Building it reads
// the model only: looking at the image never changes what a project exports.
#include <string>
#include <vector>

#include "WinTypes.h"

class CCanDevice;

struct ProcessImageRow {
    bool hasAddr = false;
    WORD sort = 0;  // the address; 0 for a row without one
    std::string addr, index, nodeIds, name, type, pdoNum, cobId;
};

struct ProcessImage {
    std::vector<ProcessImageRow> inputs;
    std::vector<ProcessImageRow> outputs;
};

// Empty lists for no device or a device without 0x1F81 sub 0.
ProcessImage BuildProcessImage(const CCanDevice* device);
// The text file: "Inputs \n", a line per input row, "\n\nOutputs \n", a line
// per output row; texts written as the bytes they are.
std::string ProcessImageText(const ProcessImage& image);
