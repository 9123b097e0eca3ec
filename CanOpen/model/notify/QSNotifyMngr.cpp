/*
 * Notification ids are kept as QSNotify children of the manager, and each subscription as a
 * QSNotifyTarget child of its id. Unsubscribe only clears a subscription's target. RemoveEmptied
 * unlinks the cleared ones once no Fire is running, as tracked by m_firing.
 */
#include "QSNotifyMngr.h"

#include <new>

QSNotify* QSNotifyMngr::FindNotify(int id) const
{
    for (QSBaseObject* c = firstChild; c; c = c->nextSibling)
        if (c->kind == KindNotify && static_cast<QSNotify*>(c)->id == id) return static_cast<QSNotify*>(c);
    return nullptr;
}

int QSNotifyMngr::Subscribe(int id, QSINotifyTarget* target)
{
    if (!target) return 0;
    QSNotify* notify = FindNotify(id);
    // Subscribers are appended under the id's node, which is the order Fire calls them in.
    if (!notify) {
        notify = new (std::nothrow) QSNotify(id);
        if (!notify) return 1;
        AppendChild(notify);
    }
    if (auto* entry = new (std::nothrow) QSNotifyTarget(target)) notify->AppendChild(entry);
    return 1;
}

int QSNotifyMngr::Fire(int id, CObject* object)
{
    QSNotify* notify = FindNotify(id);
    if (!notify) return 1;
    // Nested Fires from inside OnNotify raise the count to 2 or more, and only the outermost
    // return to 0 removes emptied subscriptions.
    ++m_firing;
    for (QSBaseObject* c = notify->firstChild; c; c = c->nextSibling)
        if (c->kind == KindNotifyTarget) {
            if (QSINotifyTarget* target = static_cast<QSNotifyTarget*>(c)->target) target->OnNotify(id, object);
        }
    if (--m_firing == 0) RemoveEmptied();
    return 0;
}

int QSNotifyMngr::Unsubscribe(QSINotifyTarget* target)
{
    if (!target) return 0;
    int removed = 0;
    for (QSBaseObject* n = firstChild; n; n = n->nextSibling) {
        if (n->kind != KindNotify) continue;
        for (QSBaseObject* c = n->firstChild; c; c = c->nextSibling)
            if (c->kind == KindNotifyTarget && static_cast<QSNotifyTarget*>(c)->target == target) {
                // Cleared rather than unlinked, so a running Fire's loop still follows valid
                // sibling links.
                static_cast<QSNotifyTarget*>(c)->target = nullptr;
                ++removed;
            }
    }
    if (m_firing == 0) RemoveEmptied();
    return removed;
}

void QSNotifyMngr::RemoveEmptied()
{
    for (QSBaseObject* n = firstChild; n; n = n->nextSibling) {
        if (n->kind != KindNotify) continue;
        for (QSBaseObject* c = n->firstChild; c;) {
            // Read before DeleteTree frees c. Empty QSNotify nodes stay, so Fire keeps returning 0
            // for an id once subscribed.
            QSBaseObject* next = c->nextSibling;
            if (c->kind == KindNotifyTarget && !static_cast<QSNotifyTarget*>(c)->target) c->DeleteTree();
            c = next;
        }
    }
}
