#include "platform/ui/TabBarItem.h"
// The item is plain state; its behaviour lives in TabBar.
