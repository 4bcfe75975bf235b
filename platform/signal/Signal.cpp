/*
 * Instantiates the JSON signal templates that the header declares extern.
 */
#include "platform/signal/Signal.h"

namespace sig {

template class Subscriber<nlohmann::json>;
template class Signal<nlohmann::json>;

} // namespace sig
