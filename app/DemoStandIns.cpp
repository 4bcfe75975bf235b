/*
 * Fills two process-wide settings through static calls, the store simulation's product list and
 * the image picker's photo folder, so nothing has to be kept between installing and removing.
 */
#include "app/DemoStandIns.h"

#include "platform/foundation/Bundle.h"
#include "platform/kits/PaymentQueue.h"
#include "platform/ui/ImagePickerController.h"

void installDemoStandIns()
{
    kits::StoreSimulation::setProducts({{"first0", "600青芒币", "¥6"},
                                        {"second1", "3000青芒币", "¥30"},
                                        {"third2", "6800青芒币", "¥68"},
                                        {"forth3", "12800青芒币", "¥128"},
                                        {"fifth4", "19800青芒币", "¥198"},
                                        {"sixth5", "32800青芒币", "¥328"}});
    ui::ImagePickerController::setPhotoLibraryFolder(ns::Bundle::main().resourcesPath() / "demo" / "photos");
}

void removeDemoStandIns()
{
    // The device's queue and receipt go too: the next walk is a new device.
    kits::StoreSimulation::eraseDevice();
    // An empty path stands for no folder and undoes the one set by installDemoStandIns().
    ui::ImagePickerController::setPhotoLibraryFolder({});
}
