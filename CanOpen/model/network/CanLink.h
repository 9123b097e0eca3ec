#pragma once
// The shape of a group link: a polyline of three points with one bend. The
// line leaves the group's port horizontally and reaches the device's port
// vertically.
#include "DiagramLink.h"

class CanLink : public DiagramLinkShape {
    DECLARE_SERIAL(CanLink)

public:
    CanLink() = default;
    ~CanLink() override = default;

    // Vertex 0 becomes the tail port's location (the current first vertex
    // without a tail port), vertex 1 the bend (x of the last point, y of the
    // first), vertex 2 the head port's location (the current last vertex
    // without a head port); a shape of two vertices gets the third appended.
    // 0 without change when the shape has fewer than two vertices, else 1.
    int Route(DiagramPort* tail, DiagramPort* head) override;
};
