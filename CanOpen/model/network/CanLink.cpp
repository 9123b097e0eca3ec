/*
 * Lays a link out as one bend: from the tail's point along its row to the head's column, then
 * straight to the head.
 */
#include "CanLink.h"

IMPLEMENT_SERIAL(CanLink, 1 | CRuntimeClass::VERSIONABLE_SCHEMA)

int CanLink::Route(DiagramPort* tail, DiagramPort* head)
{
    if (GetVertexCount() < 2) return 0;
    const DiagramPoint first = tail ? tail->GetLocation() : GetVertices().front();
    const DiagramPoint last = head ? head->GetLocation() : GetVertices().back();
    SetVertex(0, first);
    SetVertex(1, DiagramPoint{last.x, first.y});
    // A shape that still has two vertices grows to three here, and a later Route only moves the
    // three.
    if (GetVertexCount() == 2) {
        AddVertex(last);
    } else {
        SetVertex(2, last);
    }
    return 1;
}
