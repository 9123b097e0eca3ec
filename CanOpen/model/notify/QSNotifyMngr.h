#pragma once
// The program-wide publish/subscribe registry: panes and dialogs subscribe
// to notification ids and are called, in subscription order, when one fires.
// Targets are not owned: a subscriber that goes away before the manager
// unsubscribes first (typically in its destructor); the rest are released
// all at once at exit (DeleteChildren, or the manager's destruction).
#include "QSBaseObject.h"
#include "QSINotifyTarget.h"
#include "QSNotify.h"
#include "QSNotifyTarget.h"

class CObject;

// A device became current; the argument is the device.
constexpr int NOTIFY_DEVICE_SELECTED = 100;
// A device is being deleted; the argument is the device.
constexpr int NOTIFY_DEVICE_DELETED = 60;
// Subscribed by the workspace panes but never fired.
constexpr int NOTIFY_UNUSED = 50;

class QSNotifyMngr : public QSBaseObject {
public:
    QSNotifyMngr() { kind = KindNotifyMngr; }
    ~QSNotifyMngr() override = default;

    // Adds target to the subscribers of id. 0 for a null target, else 1.
    // Subscribing twice means being called twice.
    int Subscribe(int id, QSINotifyTarget* target);
    // Calls every subscriber of id in subscription order and returns 0;
    // returns 1 when nobody ever subscribed to id.
    int Fire(int id, CObject* object);
    // Removes every subscription of target, to any id; the target is never
    // called again, also not by a Fire that is running right now (a subscriber
    // may destroy another one while it is being notified). Returns how many
    // subscriptions were removed.
    int Unsubscribe(QSINotifyTarget* target);
    // The node of id, or null.
    QSNotify* FindNotify(int id) const;

private:
    // Subscriptions emptied while a Fire runs are unlinked when it returns,
    // so the running loop never steps onto a freed node.
    void RemoveEmptied();
    int m_firing = 0;
};
