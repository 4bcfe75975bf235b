/*
 * Gives the store simulation a fixed list of packages, each an identifier, a title and a price
 * already written as display text.
 */
#include "app/DemoStore.h"

#include "platform/kits/PaymentQueue.h"

void stockDemoStore()
{
    kits::StoreSimulation::setProducts({{"first0", "600青芒币", "¥6"},
                                        {"second1", "3000青芒币", "¥30"},
                                        {"third2", "6800青芒币", "¥68"},
                                        {"forth3", "12800青芒币", "¥128"},
                                        {"fifth4", "19800青芒币", "¥198"},
                                        {"sixth5", "32800青芒币", "¥328"}});
}
