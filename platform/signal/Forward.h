#pragma once
// Declarations of the signal layer's types, for headers that only pass them around.

namespace sig {

struct Error;
class Disposable;
class CompositeDisposable;
class ScopedDisposable;
class Scheduler;
template <class T> class Subscriber;
template <class T> class Signal;
template <class T> class Subject;
template <class Input, class T> class Command;

} // namespace sig
