#pragma once
// The diagram link that joins a group to one of its member devices. It only
// shows membership: no CAN data travels over it. The group's port is its
// tail, the device's port its head; its shape is a CanLink.
#include "DiagramLink.h"

class CanLinkComponent : public DiagramLink {
    DECLARE_SERIAL(CanLinkComponent)

public:
    CanLinkComponent() = default;
    ~CanLinkComponent() override = default;

    // Gives the link a new CanLink shape with two vertices at (0, 0), then
    // joins the two ports; the result is the diagram's.
    bool Connect(DiagramPort* tail, DiagramPort* head) override;
    // Marks a port of the link as connected. The link is not laid out here:
    // the device lays out its link itself when it takes it.
    void OnPortConnected(DiagramPort* port) override;
};
