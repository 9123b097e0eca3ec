/*
 * Empties the device's PDO pin map and its list of mappable objects.
 */
#include "DevicePins.h"

void DevicePins::Clear()
{
    mappable.clear();
    pdoMap.clear();
}
