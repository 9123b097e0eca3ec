#pragma once
// What a subscriber of the notification manager implements.
class CObject;

class QSINotifyTarget {
public:
    virtual ~QSINotifyTarget() = default;
    // Called for each fired notification the target subscribed to; object is
    // the notification's argument (for the device notifications, the device).
    virtual int OnNotify(int id, CObject* object) = 0;
};
