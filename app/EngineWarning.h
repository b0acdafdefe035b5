#pragma once
// What the user reads of a warning the engine showed while it converted a
// channel. The engine's texts are its own (Japanese, for its developers); the
// window says in its own language, in one sentence, which channel and target
// the warning concerns, what happened and what the user can do. By the time
// the sentence is shown the rows are cleared, so it carries the target's name.
#include <QString>

// A warning the engine showed while it converted a channel.
struct EngineWarning {
    int channel = 0;  // 0..15
    int row = -1;     // the target's row of the algorithm table
    QString target;   // the target's name, as the channel's row showed it
    QString text;     // the engine's own text, in the user interface's characters
};

// The sentence shown for the warning. A warning the program has no words for
// still gets a sentence of its own (never the engine's text).
QString EngineWarningSentence(const EngineWarning& warning);

// The line a folder run's "Error.log" gets: the same sentence, followed, for
// a warning the program has no words for, by the engine's own text for
// reference.
QString EngineWarningLogLine(const EngineWarning& warning);
