#pragma once
// The store stand-in's stock for the demo: the six currency packages the demo server
// lists and credits, by their store product identifiers. The app stocks it at launch;
// an in-process walk of the demo tour stocks it the same way, so that a payment reaches
// the store's own sheet there too.
void stockDemoStore();
