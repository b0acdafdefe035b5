#pragma once
// The engine never opens a window: what it would show in a message box goes
// to the platform's message sink. The program installs this one, which writes
// each message to the debug log from whatever thread the engine runs on and
// answers OK at once, so that the engine never waits on anyone. Where a
// collector stands on the engine's thread, the message's text is kept there
// too, for the user interface to show when the work is done.
#include <QStringList>

void InstallEngineMessageLog();

// Keeps, while it lives, the texts of the messages that the engine shows on
// the thread that made it (as the user interface writes them, each distinct
// text once, an empty one too). One collector per thread at a time: a
// nested one takes the messages until it goes.
class EngineMessageCollector {
public:
    EngineMessageCollector();
    ~EngineMessageCollector();
    EngineMessageCollector(const EngineMessageCollector&) = delete;
    EngineMessageCollector& operator=(const EngineMessageCollector&) = delete;

    // The texts kept so far, in the order they came.
    const QStringList& Texts() const { return m_Texts; }
    // Hands a text to the collector of the calling thread, when there is one.
    static void Keep(const QString& text);

private:
    QStringList m_Texts;
    EngineMessageCollector* m_pOuter;
};
