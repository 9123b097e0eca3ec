#pragma once
// A tree node with one symmetric partner link: when A is linked to B, B's
// partner is A. A node that goes away takes its link with it.
#include "QSBaseObject.h"

class QSLinkObject : public QSBaseObject {
public:
    QSLinkObject() = default;
    ~QSLinkObject() override;

    // Unlinks this node; when other is not null, other drops its own old
    // partner and the two become each other's partner.
    void Link(QSLinkObject* other);
    // Clears the partner's link back to this node, then this node's.
    void Unlink();
    QSLinkObject* GetPartner() const { return partner; }

private:
    QSLinkObject* partner = nullptr;
};
