#pragma once
// What the demo puts in place of the device's own services: the store stand-in stocked
// with the six currency packages the demo server lists and credits (by their store
// product identifiers), and the image picker's photo library, the demo's sample
// pictures. The app installs them at launch; an in-process walk of the demo tour
// installs them the same way, so that a payment reaches the store's own sheet and an
// avatar is picked there too.
void installDemoStandIns();
// Puts the stand-ins back as they were before installDemoStandIns (a store that sells
// nothing, a library with no folder).
void removeDemoStandIns();
