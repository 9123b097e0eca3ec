/*
 * Supplies the single process-wide dialog table, built on first call.
 */
#include "DiagramDialogs.h"

DiagramDialogs& GetDiagramDialogs()
{
    static DiagramDialogs dialogs;
    return dialogs;
}
