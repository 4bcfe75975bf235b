#pragma once
// How a change of the server's state ended, as its maker is told: one value with
// exclusive cases, carried by the change's completion (never by a process-wide scope),
// so that a `switch` over it is checked by the compiler and no two of them hold at once.

enum class QMChangeOutcome {
    // The server made it: its answer, or the state its read-back found.
    Made,
    // The server refused it: its envelope's tip is the word.
    Refused,
    // It was not made: it never went out (offline, no host, unsent for want of a login the
    // server takes, a record that could not be written), or its read-back found it not
    // made once its request could no longer arrive.
    NotMade,
    // Nobody can tell yet: its maker was told so ("正在处理中"); its final word follows
    // through the change journal once it is known.
    NotKnown,
    // Its maker no longer holds the app: the caller ends its waiting quietly and shows
    // nothing; the journal keeps the outcome for its maker's return.
    MakerLeft,
};

// Whether `outcome` is a failure its maker is told as one (refused, or not made): not a
// success, nor a change not known yet (he was told so), nor one whose maker left.
constexpr bool QMFailureToTell(QMChangeOutcome outcome)
{
    switch (outcome) {
    case QMChangeOutcome::Refused:
    case QMChangeOutcome::NotMade: return true;
    case QMChangeOutcome::Made:
    case QMChangeOutcome::NotKnown:
    case QMChangeOutcome::MakerLeft: return false;
    }
    return false;
}
