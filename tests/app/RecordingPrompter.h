#pragma once
// A prompter for the tests: every question is kept (kind, title, text,
// buttons) and answered from a script, first in first out; an unscripted
// message box answers its default button, or OK.
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "app/Prompter.h"

class RecordingPrompter : public Prompter {
public:
    struct Asked {
        QString kind;  // "message" (with the icon), "about", "open", "save", "folder", "scroll", "confirm"
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title, text;
        QMessageBox::StandardButtons buttons;
        QString path, filter, selectedFilter;  // a save dialog's proposal, filters and preselection
    };

    QMessageBox::StandardButton message(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override {
        Ask("message", icon, title, text, buttons);
        if (!buttonAnswers.empty()) {
            const QMessageBox::StandardButton answer = buttonAnswers.front();
            buttonAnswers.pop_front();
            return answer;
        }
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
    }
    void about(QWidget*, const QString& title, const QString& text) override {
        Ask("about", QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    }
    QString openFileName(QWidget*, const QString& caption, const QString&, const QString&) override {
        return PathAnswer("open", caption);
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& path, const QString& filter,
                         QString* selectedFilter) override {
        Ask("save", QMessageBox::NoIcon, caption, QString(), QMessageBox::NoButton, path, filter,
            selectedFilter ? *selectedFilter : QString());
        if (!filterAnswers.empty() && selectedFilter) {
            *selectedFilter = filterAnswers.front();
            filterAnswers.pop_front();
        }
        if (pathAnswers.empty()) return QString();
        const QString answer = pathAnswers.front();
        pathAnswers.pop_front();
        return answer;
    }
    bool scrollText(QWidget*, const QString& title, const QString& text) override {
        Ask("scroll", QMessageBox::NoIcon, title, text, QMessageBox::NoButton);
        if (scrollAnswers.empty()) return true;
        const bool answer = scrollAnswers.front();
        scrollAnswers.pop_front();
        return answer;
    }
    QString existingFolder(QWidget*, const QString& caption, const QString&) override {
        return PathAnswer("folder", caption);
    }
    bool confirmFolder(QWidget*, bool* skipErrors) override {
        Ask("confirm", QMessageBox::NoIcon, QString(), QString(), QMessageBox::NoButton);
        bool accepted = true;
        if (!confirmAnswers.empty()) {
            accepted = confirmAnswers.front();
            confirmAnswers.pop_front();
        }
        if (accepted && skipErrors) *skipErrors = skipErrorsTicked;
        return accepted;
    }

    std::vector<Asked> asked;
    std::deque<QMessageBox::StandardButton> buttonAnswers;
    std::deque<QString> pathAnswers;  // empty: the user cancels
    std::deque<QString> filterAnswers;  // the filter chosen in a save dialog; none: the preselected one
    std::deque<bool> scrollAnswers;     // Continue (true) or Cancel; none: Continue
    std::deque<bool> confirmAnswers;  // the folder confirmation accepted (true); none: accepted
    bool skipErrorsTicked = true;     // "Skip Errors" when the confirmation is accepted
    std::function<void()> onAsk;      // runs inside each question, as a modal loop would

private:
    // Keeps a question and runs the hook; only a save dialog has a path and filters.
    void Ask(const QString& kind, QMessageBox::Icon icon, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons, const QString& path = QString(),
             const QString& filter = QString(), const QString& selectedFilter = QString()) {
        asked.push_back({kind, icon, title, text, buttons, path, filter, selectedFilter});
        if (onAsk) onAsk();
    }
    QString PathAnswer(const char* kind, const QString& caption) {
        Ask(kind, QMessageBox::NoIcon, caption, QString(), QMessageBox::NoButton);
        if (pathAnswers.empty()) return QString();
        const QString answer = pathAnswers.front();
        pathAnswers.pop_front();
        return answer;
    }
};
