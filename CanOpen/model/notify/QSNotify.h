#pragma once
// One notification id in the manager's tree; its children are the
// subscriptions to it.
#include "QSBaseObject.h"

class QSNotify : public QSBaseObject {
public:
    explicit QSNotify(int notifyId) : id(notifyId) { kind = KindNotify; }
    ~QSNotify() override = default;

    int id;
};
