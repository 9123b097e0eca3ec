#pragma once
// One subscription: the target to call (not owned).
#include "QSBaseObject.h"
#include "QSINotifyTarget.h"

class QSNotifyTarget : public QSBaseObject {
public:
    explicit QSNotifyTarget(QSINotifyTarget* t) : target(t) { kind = KindNotifyTarget; }
    ~QSNotifyTarget() override = default;

    QSINotifyTarget* target;
};
