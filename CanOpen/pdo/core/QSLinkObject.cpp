/*
 * Keeps the partner link symmetric: linking breaks both nodes' old links first, and a destroyed
 * node clears its partner's pointer back.
 */
#include "QSLinkObject.h"

QSLinkObject::~QSLinkObject() { Unlink(); }

void QSLinkObject::Link(QSLinkObject* other)
{
    Unlink();
    if (other == nullptr || other == this) return;
    other->Unlink();
    other->partner = this;
    partner = other;
}

void QSLinkObject::Unlink()
{
    if (partner != nullptr) partner->partner = nullptr;
    partner = nullptr;
}
