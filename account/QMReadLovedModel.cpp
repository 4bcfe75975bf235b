#include "account/QMReadLovedModel.h"

QMReadLovedModel& QMReadLovedModel::shareInstance()
{
    kMainQueue.check();
    // Never destroyed, so that no exit order can reach a freed holder.
    static auto* instance = new QMReadLovedModel();
    return *instance;
}
