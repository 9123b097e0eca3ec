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
    for (QSBaseObject* c = notify->firstChild; c; c = c->nextSibling)
        if (c->kind == KindNotifyTarget) {
            if (QSINotifyTarget* target = static_cast<QSNotifyTarget*>(c)->target) target->OnNotify(id, object);
        }
    return 0;
}
