/*
 * Drops one reference and deletes the style once none remain.
 */
#include "DiagramStyle.h"

int DiagramStyle::Release()
{
    const int left = --refs_;
    if (left <= 0) delete this;
    return left;
}
