/*
 * Makes the link that joins a group to a device, gives it a fresh CanLink shape and marks its own
 * ports as connected.
 */
#include "CanLinkComponent.h"

#include <memory>

#include "CanLink.h"

IMPLEMENT_SERIAL(CanLinkComponent, 1 | CRuntimeClass::VERSIONABLE_SCHEMA)

bool CanLinkComponent::Connect(DiagramPort* tail, DiagramPort* head)
{
    auto shape = std::make_unique<CanLink>();
    // Two vertices are the fewest CanLink::Route lays out; with fewer it returns 0 and leaves the
    // shape unchanged.
    shape->SetVertices({DiagramPoint{0, 0}, DiagramPoint{0, 0}});
    SetShape(std::move(shape));
    return DiagramLink::Connect(tail, head);
}

void CanLinkComponent::OnPortConnected(DiagramPort* port)
{
    if (port != nullptr && (port == GetTailPort() || port == GetHeadPort())) port->SetUnconnected(false);
}
