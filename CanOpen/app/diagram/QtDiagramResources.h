#pragma once
// The diagram's symbols and bitmaps, backed by the program's own pictures.
#include "DiagramResources.h"

class QtDiagramResources : public IDiagramResources {
public:
    bool LoadSymbol(UINT id, DiagramSymbolInfo& info) override;
    bool HasBitmap(UINT id) override;
    bool CanLoadImageFile(const std::string& path) override;
};
