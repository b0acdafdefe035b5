/*
 * Sends what the engine would show in a message box to the debug log and to a per-thread chain of
 * collectors. Each collector becomes its thread's current one when made and hands that place back
 * to the outer one when it goes, so only the innermost collector gets texts. The installed sink
 * logs each message, passes its text on, and answers OK at once.
 */
#include "app/EngineMessageLog.h"

#include <QDebug>

#include "app/EngineText.h"
#include "platform/Messages.h"

namespace {

// One pointer per thread, so a collector never sees messages shown on another thread; it is null
// while no collector stands on this thread.
thread_local EngineMessageCollector* t_pEngineMessageCollector = nullptr;

}  // namespace

void EngineMessageCollector::Keep(const QString& text) {
    EngineMessageCollector* collector = t_pEngineMessageCollector;
    // An empty text is kept too: the user is still told that something was shown.
    if (!collector || collector->m_Texts.contains(text)) return;
    // The text is added only when this thread has a collector and no equal text is kept yet, so
    // each list holds first arrivals in order.
    collector->m_Texts << text;
}

// The collector that stood before is saved, so nested collectors form a chain on this thread.
EngineMessageCollector::EngineMessageCollector() : m_pOuter(t_pEngineMessageCollector) {
    t_pEngineMessageCollector = this;
}

// Hands the thread back to the outer collector, or to none.
EngineMessageCollector::~EngineMessageCollector() { t_pEngineMessageCollector = m_pOuter; }

void InstallEngineMessageLog() {
    SetMessageSink([](const CString& text, const CString& caption, UINT style) {
        const QString shown = FromEngineText(text);
        qDebug().noquote() << QStringLiteral("engine message [%1] (style 0x%2): %3")
                                  .arg(FromEngineText(caption))
                                  .arg(style, 0, 16)
                                  .arg(shown);
        // Handed on after logging, so the text reaches the debug log even when no collector stands
        // on this thread.
        EngineMessageCollector::Keep(shown);
        return int(IDOK);
    });
}
