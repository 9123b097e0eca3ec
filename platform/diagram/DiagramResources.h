#pragma once
// Where the diagram finds the program's symbols and bitmaps. The application
// sets a port backed by its real resources; tests set one that refuses.
#include <string>
#include <vector>

#include "DiagramGeometry.h"
#include "WinTypes.h"

struct DiagramSymbolInfo {
    int width = 64;
    int height = 64;
    // Connection ports relative to the symbol's top-left corner.
    std::vector<DiagramPoint> ports;
};

class IDiagramResources {
public:
    virtual ~IDiagramResources() = default;
    // Fills info and returns true when symbol resource id exists.
    virtual bool LoadSymbol(UINT id, DiagramSymbolInfo& info) = 0;
    virtual bool HasBitmap(UINT id) = 0;
    // Whether an image file can be read as a picture.
    virtual bool CanLoadImageFile(const std::string& path) = 0;
};

// Without a port every symbol loads as a 64 x 64 box with one port at its
// centre, every bitmap exists and an image file loads when it can be opened.
void SetDiagramResources(IDiagramResources* resources);
IDiagramResources& GetDiagramResources();
